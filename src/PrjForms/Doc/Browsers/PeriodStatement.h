#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A journal's statement over the shared period, written so that the server
// reads the period's documents through the date index's range: the dated
// documents in the journal's order, then, when the journal lists them, the
// documents without a date as a second part of the same statement. One
// condition "in the period or without a date" would leave the server no
// range: it would walk the date index from the newest document of all.
struct PeriodStatement {
    // The select list with FROM and its joins: "SELECT O.PRKEY,... FROM OPER O".
    QStringList select;
    // The journal's conditions besides the period: "WHERE ..." first, then "and ...".
    QStringList where;
    // The date column and the period's parameters.
    QString date = QStringLiteral("O.DAT1");
    QString start = QStringLiteral(":SDAT");
    QString end = QStringLiteral(":EDAT");
    // The order of the dated documents (newest first), and the same order
    // reversed, for reading the journal from its end.
    QString order = QStringLiteral("O.DAT1 DESC");
    QString reverseOrder = QStringLiteral("O.DAT1");
    // The plans of the ordered dated part, each walking an index over the
    // period's range (empty: the engine's choice). With them the first rows
    // come without sorting the period, and documents of one date come in the
    // index's order, as they did when the journal's one condition left the
    // engine no other way than the date index.
    QString plan;
    QString reversePlan;
    // The columns of the order whose equal values the reverse walk gives in
    // the index's order (Query::reverseTies).
    QStringList ties;
    // The documents without a date follow the dated ones.
    bool undated = false;
    // With two kinds of documents (the outgoing journal's goods documents
    // and buyer prepayments): the kind listed over the period ("O.TYP=" and
    // the parameter written by the statement, not by the journal's
    // conditions) and the kind listed whatever its date. Documents of the
    // second kind newer than the period come before it, the older ones after
    // it and the undated ones last, each part in the journal's order; those
    // parts walk the index on (TYP, DAT1, PRKEY), and the totals sum each
    // kind apart, so that every part reads its own kind's range only.
    QString kind;
    QString anyDateKind;
    // The plan of the totals' parts over the period (empty: the engine's
    // choice).
    QString periodPartsPlan;

    // For a journal of one kind (its conditions fix O.TYP) or of one partner
    // (they fix O.LPART): down the index on (TYP, DAT1, PRKEY) or (LPART,
    // DAT1, PRKEY) over the period, newest first and documents of one date
    // newest key first, so that a kind or partner the store has few or none
    // of is not looked for among all the period's documents; the totals read
    // the same range; from the end, those documents of the period sorted.
    void walkKindIndex();
    void walkPartnerIndex();

    // The journal's statement.
    QStringList statement() const;
    // The same rows in the opposite order.
    QStringList reverse() const;
    // Statements whose rows together are the journal's rows, without their
    // order: what the totals sum.
    QList<QStringList> parts() const;

private:
    void walkIndexOf(const QString& column, const QString& index);
    QStringList datedPart() const;
    QStringList undatedPart() const;
    QString periodCondition() const;
    QStringList ofKind(const QString& kindParameter, const QString& dateCondition) const;
    // The parts outside the period, newest first: before and after the
    // period's part, and last.
    QStringList newerPart() const;
    QStringList olderPart() const;
    QStringList anyUndatedPart() const;
};

// The statement with the directions of its trailing "ORDER BY" line reversed
// (NULLs, first in an ascending order and last in a descending one, change
// ends with it); empty when its last line is not an ORDER BY.
QStringList ReversedOrderStatement(const QStringList& sql);
