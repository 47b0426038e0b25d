#pragma once

#include "Vocs/Vocs.h"

// The goods groups catalog (page "Группы товара", table GROUPS).
class TfrmVocsGroups : public TfrmVocs {
    Q_OBJECT
public:
    TfrmVocsGroups(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmVocsGroups"); }
    QString caption() const override { return QStringLiteral("Группы товара"); }

    // Shows the goods of the current group in a list window.
    void ShowGoods();

    QLineEdit* edtName = nullptr;
    QAction* actGoods = nullptr;

protected:
    int FilterLength() const override { return 50; }
    void BuildSelectSQL() override;
    void SetMode(bool browse, bool view, bool edit) override;
    bool BeforePost() override;
    QList<TGridColumn> GridColumns() const override;
};

// Picks the group of the goods row being edited in the groups catalog: the
// group's key goes into LGROUP and its name into the group field. Nothing
// happens while a pick is open already (picking) or the row is not being
// edited; picking is set while the catalog is open.
void PickGoodsGroup(TdtmdlDataStoreProto& dm, QWidget* owner, Query& row, QLineEdit* groupField, bool& picking);
