#pragma once

#include "db/fb/Database.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A store database (dialect 1, WIN1251) in a temporary folder, made from a
// small schema: enough tables, generators, an exception and a trigger to test
// the database layer and the datasets.
class TestStore {
public:
    TestStore();
    ~TestStore();

    QString folder() const { return m_dir.path(); }
    QString path() const { return m_path; }
    fb::ConnectParams params() const;

    // Runs statements in a connection of their own, each committed.
    void exec(const QStringList& statements) const;
    // First column of the first row, as text ("" when no row).
    QString scalar(const QString& sql) const;

    // The small schema (also used to create databases through a server).
    static QStringList schema();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Overwrites every index page of the table (its relation id) in the database
// file with garbage past the page headers: damage that a backup never reads
// and the engine's validation finds. Returns how many pages were damaged.
int DamageIndexPages(const QString& databasePath, int relation);
