#pragma once

#include "Pick/Kibitz.h"

#include <QList>
#include <QString>

#include <utility>

class QTreeWidget;

// A picking panel with a one-column list (liviSelect, no headers; the column
// is the list's width minus 20). Up, Down, Page Up and Page Down in the search
// edit move in the list; a click on an item accepts. The list is loaded once
// (OpenList) and filled again from what was loaded whenever the filter
// changes (FillList).
class TfrmKibitzList : public TfrmKibitz {
    Q_OBJECT
public:
    TfrmKibitzList(TdtmdlDataStoreProto& dm, QWidget* owner);
    ~TfrmKibitzList() override;

    QString className() const override { return QStringLiteral("TfrmKibitzList"); }

    // Texts of the listed items, in order.
    QStringList listedTexts() const;
    // The current item; -1 when none.
    int currentItem() const;

    QTreeWidget* liviSelect = nullptr;

protected:
    void PlacePanel(int width, int height, const QString& text, int top, int left) override;
    void FilterChanged() override;
    void AcceptPanel() override;
    void AfterOpenList() override { FillList(); }
    void SizeListColumn() override;
    bool FilterKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Fills the list from the loaded items and the filter text.
    virtual void FillList() = 0;
    // Items of the list: text and key.
    void clearItems();
    void addItem(const QString& text, int key);
    void setCurrentItem(int index);
    int itemKey(int index) const;
    QString itemText(int index) const;
};

// Partners of one kind (PARTS.TYP) without hidden ones. The list starts with
// "Все фирмы" (key −1), followed by every partner whose name contains the
// filter text, letter case aside; the first partner is selected when there is
// one, else "Все фирмы".
class TfrmKibitzListPart : public TfrmKibitzList {
    Q_OBJECT
public:
    TfrmKibitzListPart(TdtmdlDataStoreProto& dm, QWidget* owner, int partnerKind);

    QString className() const override { return QStringLiteral("TfrmKibitzListPart"); }

    // Key of the chosen partner; −1 for "Все фирмы" (and when nothing is chosen).
    int ChosenKey() const;
    // Name of the chosen partner; "Все фирмы" for −1.
    QString ChosenName() const;
    int partnerKind() const { return m_kind; }

    static QString allPartnersText() { return QStringLiteral("Все фирмы"); }

protected:
    void OpenList() override;
    void FillList() override;

private:
    int m_kind;
    QList<std::pair<int, QString>> m_partners; // key, name
};
