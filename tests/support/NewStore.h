#pragma once

#include "db/fb/Database.h"
#include "db/fb/FbError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

// A store database in a temporary folder, made by the program's creation
// script "SQL_NEWDB" and then given what the program writes right after the
// script: the named options in PARTS row 0 ("StoreCapt", "DBVersion" = "4.45",
// "DBRevision",
// "Store_Price", and "Production_Storehouse" for a production store) and the
// rounding codes of OPTIONS rows 1 to 4.
//
// The script runs once per test process (the price kind does not concern it):
// every store starts as a copy of the database it built.
class NewStore {
public:
    // priceKind: 0 = sale prices, 1 = purchase prices, -1 = production store.
    // rounding: the values of OPTIONS rows 1 to 4.
    explicit NewStore(int priceKind = 0,
                      const QStringList& rounding
                      = {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1")});

    // Only what the script itself leaves behind, without the program's writes.
    struct ScriptOnly { };
    explicit NewStore(ScriptOnly);

    ~NewStore();
    NewStore(const NewStore&) = delete;
    NewStore& operator=(const NewStore&) = delete;

    QString folder() const { return m_dir.path(); }
    QString path() const { return m_path; }
    fb::ConnectParams params() const;

    // Runs statements in a connection of their own, each committed; stops at
    // the first failure with fb::Error (that statement is rolled back).
    void exec(const QStringList& statements) const;
    void exec(const QString& statement) const { exec(QStringList{statement}); }
    // Enough goods (1,000), incoming documents (1,000) and lines (5,000),
    // with the indexes' statistics, for the engine to weigh its indexes as it
    // does on a real store: for tests that read a statement's plan.
    void fillForPlans() const;
    // First column of the first row as text ("" when there is no row).
    QString scalar(const QString& sql) const;
    // Every row, each value as text: numbers in their shortest exact form
    // ("2.35", "12"), dates as ISO text, NULL as a null QString.
    QList<QStringList> rows(const QString& sql) const;
    // The rows of several queries read in one transaction.
    QList<QList<QStringList>> rows(const QStringList& queries) const;

    // The error of one statement that must fail (it is rolled back); throws
    // std::logic_error when the statement succeeds.
    fb::Error failure(const QString& sql) const;
    // Every row of every table of the store, table by table in key order: what
    // a refused statement must leave exactly as it was.
    QList<QStringList> snapshot() const;

private:
    void copyTemplate();

    QTemporaryDir m_dir;
    QString m_path;
};

// A value of a result row as NewStore::rows writes it.
QString NewStoreValueText(const QVariant& value);
