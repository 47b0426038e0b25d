#pragma once

#include "print/forms/Report.h"
#include "trade/StockCards.h"

#include <QList>

// The printed forms of the rests page: the rests of the store and the
// history of one card.

// "Остатки склада": every card that holds something, by goods name and unit,
// whatever the page shows.
class TqrepKarts : public TqrepReport {
public:
    explicit TqrepKarts(TdtmdlDataStoreProto& dm);
    QString className() const override { return QStringLiteral("TqrepKarts"); }
    QString caption() const override { return QStringLiteral("Остатки склада"); }

    void LoadData();
    const QList<trade::RestRow>& rows() const { return m_rows; }

protected:
    void Build() override;

private:
    const trade::RestRow& row() const;

    QList<trade::RestRow> m_rows;
    int m_row = 0;
    QString m_storeCaption, m_fmtKol, m_fmtProd;
};

// "История товара": the lines of one goods item's card in the order they
// were entered, with the stock after each.
class TqrepKartHistory : public TqrepReport {
public:
    explicit TqrepKartHistory(TdtmdlDataStoreProto& dm);
    QString className() const override { return QStringLiteral("TqrepKartHistory"); }
    QString caption() const override { return QStringLiteral("История товара"); }

    // The goods item, its name and the card's quantity as the page shows them.
    void LoadData(int goodsKey, const QString& name, const QString& rest);
    const QList<trade::CardLine>& lines() const { return m_lines; }

protected:
    void Build() override;

private:
    const trade::CardLine& line() const;

    QList<trade::CardLine> m_lines;
    int m_row = 0;
    QString m_name, m_rest, m_fmtKol;
};
