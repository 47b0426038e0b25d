#pragma once

#include "Pick/GoodsSel.h"

// The six goods selection dialogs. Each is opened through its class-level
// Execute with the caller window, the caption, a quantity limit and the
// automatic-quantity flag; it returns whether goods were chosen and fills the
// value list (see TfrmGoodsSel).

// Goods in stock by name (issue rule).
class TfrmOperDetailCtgStoreBaseExpGoodsSel : public TfrmGoodsSelList {
    Q_OBJECT
public:
    TfrmOperDetailCtgStoreBaseExpGoodsSel(TdtmdlDataStoreProto& dm, QWidget* owner);
    QString className() const override { return QStringLiteral("TfrmOperDetailCtgStoreBaseExpGoodsSel"); }

    static bool Execute(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& caption, Money limit, bool autoQuantity,
                        QString& values);

protected:
    QStringList SelectSQL() const override;
    QList<TGridColumn> GridColumns() const override;
    bool TakeQuantity(const GoodsRow& row, Money& quantity) override { return IssueQuantity(row, quantity); }
    bool ReturnsMinus() const override { return true; }
};

// Goods in stock by code (issue rule).
class TfrmOperDetailCtgStoreBaseExpGoodsSelByCode : public TfrmOperDetailCtgStoreBaseExpGoodsSel {
    Q_OBJECT
public:
    using TfrmOperDetailCtgStoreBaseExpGoodsSel::TfrmOperDetailCtgStoreBaseExpGoodsSel;
    QString className() const override { return QStringLiteral("TfrmOperDetailCtgStoreBaseExpGoodsSelByCode"); }

    static bool Execute(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& caption, Money limit, bool autoQuantity,
                        QString& values);

protected:
    QStringList SelectSQL() const override;
    bool ChoosesByCode() const override { return true; }
};

// Services that have a stock card, by name; the quantity is asked with 1
// proposed, and a Cancel keeps 1.
class TfrmOperDetailCtgStoreBaseExpGoodsSelUTM : public TfrmGoodsSelList {
    Q_OBJECT
public:
    TfrmOperDetailCtgStoreBaseExpGoodsSelUTM(TdtmdlDataStoreProto& dm, QWidget* owner);
    QString className() const override { return QStringLiteral("TfrmOperDetailCtgStoreBaseExpGoodsSelUTM"); }

    static bool Execute(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& caption, Money limit, bool autoQuantity,
                        QString& values);

protected:
    QStringList SelectSQL() const override;
    QList<TGridColumn> GridColumns() const override;
    bool TakeQuantity(const GoodsRow& row, Money& quantity) override;
};

// Goods in stock in a tree of groups (issue rule); goods nodes read
// name + four blanks + stock quantity.
class TfrmOperDetailCtgStoreBaseExpGoodsSelFromGroup : public TfrmGoodsSelTree {
    Q_OBJECT
public:
    TfrmOperDetailCtgStoreBaseExpGoodsSelFromGroup(TdtmdlDataStoreProto& dm, QWidget* owner);
    QString className() const override { return QStringLiteral("TfrmOperDetailCtgStoreBaseExpGoodsSelFromGroup"); }

    static bool Execute(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& caption, Money limit, bool autoQuantity,
                        QString& values);

protected:
    QStringList SelectSQL() const override;
    QString NodeText(Query& query) const override;
    GoodsRow QueryRow(Query& query) const override;
    bool TakeQuantity(const GoodsRow& row, Money& quantity) override { return IssueQuantity(row, quantity); }
    bool ReturnsMinus() const override { return true; }
};

// The whole catalog by code (income rule).
class TfrmOperDetailCtgStoreBaseComeGoodsSelByCode : public TfrmGoodsSelList {
    Q_OBJECT
public:
    TfrmOperDetailCtgStoreBaseComeGoodsSelByCode(TdtmdlDataStoreProto& dm, QWidget* owner);
    QString className() const override { return QStringLiteral("TfrmOperDetailCtgStoreBaseComeGoodsSelByCode"); }

    static bool Execute(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& caption, Money limit, bool autoQuantity,
                        QString& values);

protected:
    QStringList SelectSQL() const override;
    QList<TGridColumn> GridColumns() const override;
    bool ChoosesByCode() const override { return true; }
    bool TakeQuantity(const GoodsRow&, Money& quantity) override { return IncomeQuantity(quantity); }
};

// The whole catalog in a tree of groups (income rule).
class TfrmOperDetailCtgStoreBaseComeGoodsSelFromGroup : public TfrmGoodsSelTree {
    Q_OBJECT
public:
    TfrmOperDetailCtgStoreBaseComeGoodsSelFromGroup(TdtmdlDataStoreProto& dm, QWidget* owner);
    QString className() const override { return QStringLiteral("TfrmOperDetailCtgStoreBaseComeGoodsSelFromGroup"); }

    static bool Execute(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& caption, Money limit, bool autoQuantity,
                        QString& values);

protected:
    QStringList SelectSQL() const override;
    bool TakeQuantity(const GoodsRow&, Money& quantity) override { return IncomeQuantity(quantity); }
};
