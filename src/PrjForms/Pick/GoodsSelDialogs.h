#pragma once

#include "Pick/GoodsSel.h"

// The six goods selection dialogs. Each is opened through its class-level
// Execute with the caller window, the caption, a quantity limit and the
// automatic-quantity flag; it returns whether goods were chosen and fills the
// value list (see TfrmGoodsSel).

// What every selection dialog adds to its kind (Base: TfrmGoodsSelList,
// TfrmGoodsSelTree or another dialog): the class-level Execute that runs a
// Dialog, and the class name its settings are kept under, which is the
// dialog's own C++ class name.
template <class Dialog, class Base>
class TGoodsSelDialog : public Base {
public:
    using Base::Base;
    QString className() const override { return QString::fromLatin1(Dialog::staticMetaObject.className()); }

    static bool Execute(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& caption, Money limit, bool autoQuantity,
                        QString& values)
    {
        return Base::template ExecuteDialog<Dialog>(dm, owner, caption, limit, autoQuantity, values);
    }
};

// Goods in stock by name (issue rule).
class TfrmOperDetailCtgStoreBaseExpGoodsSel : public TGoodsSelDialog<TfrmOperDetailCtgStoreBaseExpGoodsSel, TfrmGoodsSelList> {
    Q_OBJECT
public:
    using TGoodsSelDialog::TGoodsSelDialog;

protected:
    QStringList SelectSQL() const override;
    QList<TGridColumn> GridColumns() const override;
    bool TakeQuantity(const GoodsRow& row, Money& quantity) override { return IssueQuantity(row, quantity); }
    bool ReturnsMinus() const override { return true; }
};

// Goods in stock by code (issue rule).
class TfrmOperDetailCtgStoreBaseExpGoodsSelByCode
    : public TGoodsSelDialog<TfrmOperDetailCtgStoreBaseExpGoodsSelByCode, TfrmOperDetailCtgStoreBaseExpGoodsSel> {
    Q_OBJECT
public:
    using TGoodsSelDialog::TGoodsSelDialog;

protected:
    QStringList SelectSQL() const override;
    bool ChoosesByCode() const override { return true; }
};

// Services that have a stock card, by name; the quantity is asked with 1
// proposed, and a Cancel keeps 1.
class TfrmOperDetailCtgStoreBaseExpGoodsSelUTM
    : public TGoodsSelDialog<TfrmOperDetailCtgStoreBaseExpGoodsSelUTM, TfrmGoodsSelList> {
    Q_OBJECT
public:
    using TGoodsSelDialog::TGoodsSelDialog;

protected:
    QStringList SelectSQL() const override;
    QList<TGridColumn> GridColumns() const override;
    bool TakeQuantity(const GoodsRow& row, Money& quantity) override;
};

// Goods in stock in a tree of groups (issue rule); goods nodes read
// name + four blanks + stock quantity.
class TfrmOperDetailCtgStoreBaseExpGoodsSelFromGroup
    : public TGoodsSelDialog<TfrmOperDetailCtgStoreBaseExpGoodsSelFromGroup, TfrmGoodsSelTree> {
    Q_OBJECT
public:
    using TGoodsSelDialog::TGoodsSelDialog;

protected:
    QStringList SelectSQL() const override;
    QString NodeText(Query& query) const override;
    GoodsRow QueryRow(Query& query) const override;
    bool TakeQuantity(const GoodsRow& row, Money& quantity) override { return IssueQuantity(row, quantity); }
    bool ReturnsMinus() const override { return true; }
};

// The whole catalog by code (income rule).
class TfrmOperDetailCtgStoreBaseComeGoodsSelByCode
    : public TGoodsSelDialog<TfrmOperDetailCtgStoreBaseComeGoodsSelByCode, TfrmGoodsSelList> {
    Q_OBJECT
public:
    using TGoodsSelDialog::TGoodsSelDialog;

protected:
    QStringList SelectSQL() const override;
    QList<TGridColumn> GridColumns() const override;
    bool ChoosesByCode() const override { return true; }
    bool TakeQuantity(const GoodsRow&, Money& quantity) override { return IncomeQuantity(quantity); }
};

// The whole catalog in a tree of groups (income rule).
class TfrmOperDetailCtgStoreBaseComeGoodsSelFromGroup
    : public TGoodsSelDialog<TfrmOperDetailCtgStoreBaseComeGoodsSelFromGroup, TfrmGoodsSelTree> {
    Q_OBJECT
public:
    TfrmOperDetailCtgStoreBaseComeGoodsSelFromGroup(TdtmdlDataStoreProto& dm, QWidget* owner);

protected:
    QStringList SelectSQL() const override;
    bool TakeQuantity(const GoodsRow&, Money& quantity) override { return IncomeQuantity(quantity); }
};
