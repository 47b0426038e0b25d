/*
 * Builds Firebird store files for the upgrade tests and reads their schema so stores can be
 * compared. StoreCache makes each version once per process: the oldest from the fixture script,
 * and every later one by copying an older cached file, running the program's steps up to that
 * version on the copy and stamping it. OldStore and CreatedStore each give a test its own file in
 * a temporary folder, and the small helpers each attach, run SQL or read rows as text, then
 * detach. readSchema turns the system tables and starting rows into text lines per aspect, and
 * expectSameSchema checks them line by line against newStoreSchema, which is read once from a
 * freshly created store.
 */
#pragma once

// Stores for the upgrade tests: the oldest store the chain starts from (made by
// the fixture script tests/database/data/STORE_BEFORE_204.sql), stores brought
// by the program's own steps to any version, and the schema of a store as read
// from its system tables, for comparing stores.

#include "core/ValueList.h"
#include "support/ExecStatements.h"
#include "core/Version.h"
#include "database/ScriptRunner.h"
#include "database/StoreCreation.h"
#include "database/Upgrade.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/ProgramRoot.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace upgradetest {

// Stores are opened in SQL dialect 1, unlike the list of stores, which uses dialect 3.
inline fb::ConnectParams storeParams(const QString& path)
{
    fb::ConnectParams p;
    p.database = path;
    p.dialect = 1;
    return p;
}

// Throws std::runtime_error when the file cannot be opened. DecodeScriptText turns the raw bytes
// into the script text.
inline QString fixtureScript()
{
    // The fixture lies beside the test sources.
    const QString path = QStringLiteral(PANTRIX_TESTS_DIR "/database/data/STORE_BEFORE_204.sql");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    return DecodeScriptText(file.readAll());
}

// The print templates shipped with the program.
inline QString templatesFolder()
{
    return QDir(ReadOnlyDataDir()).filePath(QStringLiteral("PrintTemplates"));
}

// The program's steps up to and including the version number.
inline UpgradeChain chainUpTo(qint64 number)
{
    // Keeps the program chain's order and copies only the steps whose number does not exceed the
    // given one.
    UpgradeChain chain;
    for (const UpgradeStep& step : ProgramUpgradeChain().steps()) {
        if (step.number <= number)
            chain.RegisterUpgradeStep(step.version, step.number, step.action);
    }
    return chain;
}

// Runs statements, each committed; throws fb::Error at the first failure.
inline void exec(const fb::ConnectParams& params, const QStringList& statements)
{
    ExecStatements(params, statements, true);
}

// Every row of a query, each value as text (NULL as a null QString, bytes as hex).
inline QList<QStringList> rows(fb::Database& db, const QString& sql)
{
    fb::Transaction tr(db);
    fb::Statement st(tr);
    st.prepare(sql, false);
    st.execute();
    QList<QStringList> result;
    while (st.fetch()) {
        QStringList row;
        for (int i = 0; i < st.columnCount(); ++i) {
            const QVariant v = st.value(i);
            if (v.isNull())
                row.append(QString());
            else if (v.typeId() == QMetaType::QByteArray)
                row.append(QString::fromLatin1(v.toByteArray().toHex()));
            else if (v.typeId() == QMetaType::Double)
                row.append(QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
            else
                row.append(v.toString());
        }
        result.append(row);
    }
    st.closeCursor();
    tr.commit();
    return result;
}

inline QList<QStringList> rows(const fb::ConnectParams& params, const QString& sql)
{
    fb::Database db;
    db.attach(params);
    QList<QStringList> result = rows(db, sql);
    db.detach();
    return result;
}

// Returns the first cell of the first row. An empty result and an SQL NULL both give a null
// QString, so the caller cannot tell them apart.
inline QString scalar(const fb::ConnectParams& params, const QString& sql)
{
    const QList<QStringList> all = rows(params, sql);
    return all.isEmpty() || all.first().isEmpty() ? QString() : all.first().first();
}

inline QString storeVersion(const fb::ConnectParams& params)
{
    fb::Database db;
    db.attach(params);
    const QString version = ReadStoreVersion(db);
    db.detach();
    return version;
}

inline void setStoreOption(const fb::ConnectParams& params, const QString& name, const QString& value)
{
    fb::Database db;
    db.attach(params);
    WriteStoreOption(db, name, value);
    db.detach();
}

// Runs a chain on the store from its own stamp (from 0 when it has none).
inline QStringList upgrade(const fb::ConnectParams& params, const UpgradeChain& chain = ProgramUpgradeChain())
{
    fb::Database db;
    db.attach(params);
    QStringList ran;
    try {
        ran = UpgradeStore(db, templatesFolder(), 0, chain);
    } catch (...) {
        db.detach();
        throw;
    }
    db.detach();
    return ran;
}

// Store files built once per test process, by version ("" = the oldest store).
class StoreCache {
public:
    // Built on first use as a function-local static, so its temporary folder and files last until
    // the process ends.
    static StoreCache& instance()
    {
        static StoreCache cache;
        return cache;
    }

    // A database file of a store at the version: the oldest store brought
    // forward by the program's steps up to it and stamped with it.
    QString file(const QString& version)
    {
        auto it = m_files.find(version);
        if (it != m_files.end())
            return it.value();
        const QString path
            = m_dir.filePath(QStringLiteral("store-%1.fdb").arg(version.isEmpty() ? QStringLiteral("old") : version));
        if (version.isEmpty()) {
            fb::Database db;
            fb::CreateParams create;
            create.dialect = 1;
            create.defaultCharset = QStringLiteral("WIN1251");
            db.create(storeParams(path), create);
            RunScript(db, fixtureScript());
            WriteStoreOption(db, QStringLiteral("StoreCapt"), QStringLiteral("Старый склад"));
            db.detach();
        } else {
            // From the nearest older store already built.
            QString from;
            // Walks the cached versions below the target, replacing the pick with each one not
            // below it. If none is below, the copy starts from the oldest store.
            for (auto f = m_files.begin(); f != m_files.end(); ++f) {
                if (VersionNumber(f.key()) < VersionNumber(version) && VersionNumber(f.key()) >= VersionNumber(from))
                    from = f.key();
            }
            if (!QFile::copy(file(from), path))
                throw std::runtime_error("cannot copy a store");
            // Makes the copy readable and writable by its owner before the upgrade attaches to it.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            // The copy still carries the source's stamp, so the steps run from there up to the
            // target. The target stamp is then written explicitly, because the chain may stop at a
            // step below the target version.
            upgrade(storeParams(path), chainUpTo(VersionNumber(version)));
            setStoreOption(storeParams(path), QStringLiteral("DBVersion"), version);
        }
        m_files.insert(version, path);
        return path;
    }

private:
    StoreCache()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
    }
    // QTemporaryDir removes the folder and every cached file when the cache is destroyed.
    QTemporaryDir m_dir;
    QMap<QString, QString> m_files;
};

// A store of its own in a temporary folder (or at a given path), copied from
// the cache.
class OldStore {
public:
    // version: "" for the oldest store, else a version of the chain.
    explicit OldStore(const QString& version, const QString& path = QString())
    {
        // Without a path the file goes in the object's own temporary folder. A given path lies
        // outside m_dir, so that file is not removed with the object.
        m_path = path.isEmpty() ? m_dir.filePath(QStringLiteral("store.fdb")) : path;
        // QFile::copy does not overwrite an existing file, so any earlier file at the path is
        // removed first.
        QFile::remove(m_path);
        if (!QFile::copy(StoreCache::instance().file(version), m_path))
            throw std::runtime_error("cannot copy a store");
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    QString path() const { return m_path; }
    fb::ConnectParams params() const { return storeParams(m_path); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// A store made as the program makes a new one (creation script, named
// options, rounding codes, templates).
class CreatedStore {
public:
    // The reference a fully upgraded store is compared with, built through InitializeNewStore for
    // a store of the SalePrices kind.
    CreatedStore()
    {
        m_path = m_dir.filePath(QStringLiteral("new.fdb"));
        fb::Database db;
        fb::CreateParams create;
        create.dialect = 1;
        create.defaultCharset = QStringLiteral("WIN1251");
        db.create(storeParams(m_path), create);
        InitializeNewStore(db, QStringLiteral("Новый склад"), StoreKind::SalePrices, templatesFolder());
        db.detach();
    }
    QString path() const { return m_path; }
    fb::ConnectParams params() const { return storeParams(m_path); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// ---------------------------------------------------------------- schema

// Source text with every run of blanks and line breaks made one blank.
inline QString normalizedSource(const QString& text)
{
    // Compiled once and shared by every call.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
}

// The schema of a store, aspect by aspect, each a list of text lines.
struct Schema {
    QMap<QString, QStringList> aspects;
};

// Writes a null cell as "<null>" so it differs from an empty string, and joins the cells with " |
// ".
inline QStringList lines(const QList<QStringList>& table)
{
    QStringList out;
    for (const QStringList& r : table) {
        QStringList cells;
        for (const QString& c : r)
            cells.append(c.isNull() ? QStringLiteral("<null>") : c);
        out.append(cells.join(QStringLiteral(" | ")));
    }
    return out;
}

// A field's type as stored: type, sub type, scale, length, characters,
// precision, character set, collation, segment length.
inline QString fieldTypeColumns(const QString& f)
{
    // QString::arg fills every %1, so the one alias prefixes all nine columns.
    return QStringLiteral("%1.RDB$FIELD_TYPE, %1.RDB$FIELD_SUB_TYPE, %1.RDB$FIELD_SCALE, %1.RDB$FIELD_LENGTH,"
                          " %1.RDB$CHARACTER_LENGTH, %1.RDB$FIELD_PRECISION, %1.RDB$CHARACTER_SET_ID,"
                          " %1.RDB$COLLATION_ID, %1.RDB$SEGMENT_LENGTH")
        .arg(f);
}

// Every aspect is sorted by name, key or position, so two stores built in different orders still
// compare line by line. Type names that begin with RDB$ are shown as 'own type', because such
// generated names can differ between two stores.
inline Schema readSchema(const fb::ConnectParams& params)
{
    fb::Database db;
    db.attach(params);
    Schema s;
    s.aspects[QStringLiteral("columns")]
        = lines(rows(db,
                     QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), %1,"
                                    " COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0),"
                                    " TRIM(COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE, '')),"
                                    " IIF(RF.RDB$FIELD_SOURCE STARTING WITH 'RDB$', 'own type', RF.RDB$FIELD_SOURCE)"
                                    " FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
                                    " JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME"
                                    " WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"
                                    " ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION")
                         .arg(fieldTypeColumns(QStringLiteral("F")))));
    s.aspects[QStringLiteral("tables")] = lines(
        rows(db,
             QStringLiteral(
                 "SELECT TRIM(RDB$RELATION_NAME), COALESCE(RDB$RELATION_TYPE, 0), IIF(RDB$VIEW_BLR IS NULL, 'table', 'view')"
                 " FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")));
    s.aspects[QStringLiteral("constraints")] = lines(
        rows(db,
             QStringLiteral("SELECT TRIM(C.RDB$RELATION_NAME), TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$CONSTRAINT_TYPE),"
                            " TRIM(C.RDB$INDEX_NAME)"
                            " FROM RDB$RELATION_CONSTRAINTS C JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = C.RDB$RELATION_NAME"
                            " WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND C.RDB$CONSTRAINT_TYPE <> 'NOT NULL'"
                            " ORDER BY 1, 2")));
    s.aspects[QStringLiteral("indexes")] = lines(
        rows(db,
             QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0),"
                            " COALESCE(I.RDB$INDEX_TYPE, 0), COALESCE(I.RDB$INDEX_INACTIVE, 0), I.RDB$SEGMENT_COUNT,"
                            " (SELECT LIST(TRIM(S.RDB$FIELD_NAME), ',') FROM (SELECT S2.RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS S2"
                            "   WHERE S2.RDB$INDEX_NAME = I.RDB$INDEX_NAME ORDER BY S2.RDB$FIELD_POSITION) S)"
                            " FROM RDB$INDICES I JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = I.RDB$RELATION_NAME"
                            " WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")));
    {
        QStringList generators;
        for (const QStringList& g : rows(db,
                                         QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME), RDB$GENERATOR_INCREMENT"
                                                        " FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
                                                        " ORDER BY 1")))
            generators.append(g[0] + QStringLiteral(" step ") + g[1] + QStringLiteral(" at ")
                              + rows(db, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(g[0])).value(0).value(0));
        s.aspects[QStringLiteral("generators")] = generators;
    }
    s.aspects[QStringLiteral("exceptions")]
        = lines(rows(db,
                     QStringLiteral("SELECT TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE FROM RDB$EXCEPTIONS"
                                    " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")));
    {
        QStringList procedures;
        for (const QStringList& p : rows(db,
                                         QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME), COALESCE(RDB$PROCEDURE_TYPE, 0),"
                                                        " RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES"
                                                        " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))) {
            // Each procedure gives a header line, one indented line per parameter ordered by kind
            // and number, and then its source with whitespace collapsed.
            procedures.append(p[0] + QStringLiteral(" kind ") + p[1]);
            procedures.append(lines(
                rows(db,
                     QStringLiteral("SELECT '  ' || TRIM(A.RDB$PARAMETER_NAME), A.RDB$PARAMETER_TYPE, A.RDB$PARAMETER_NUMBER, %1"
                                    " FROM RDB$PROCEDURE_PARAMETERS A JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = A.RDB$FIELD_SOURCE"
                                    " WHERE A.RDB$PROCEDURE_NAME = '%2' ORDER BY A.RDB$PARAMETER_TYPE, A.RDB$PARAMETER_NUMBER")
                         .arg(fieldTypeColumns(QStringLiteral("F")), p[0]))));
            procedures.append(QStringLiteral("  ") + normalizedSource(p[2]));
        }
        s.aspects[QStringLiteral("procedures")] = procedures;
    }
    {
        QStringList triggers;
        for (const QStringList& t : rows(db,
                                         QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME),"
                                                        " RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE,"
                                                        " COALESCE(RDB$TRIGGER_INACTIVE, 0), RDB$TRIGGER_SOURCE"
                                                        " FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
                                                        " ORDER BY 1"))) {
            // The first five columns form the header line, and the source follows on its own line
            // with whitespace collapsed, so layout differences do not count.
            triggers.append(QStringList(t.mid(0, 5)).join(QStringLiteral(" | ")));
            triggers.append(QStringLiteral("  ") + normalizedSource(t[5]));
        }
        s.aspects[QStringLiteral("triggers")] = triggers;
    }
    // The rows a store starts with (the owner's named options apart).
    s.aspects[QStringLiteral("rows")]
        = lines(rows(
              db,
              QStringLiteral("SELECT 'PARTS', PRKEY, TYP, LNAM, CITY, TEL, FDIR, IIF(PRKEY = 0, 'options', ETC), INCITY, INBANK,"
                             " MFO, RS, ID, INDN, ADDRESS, NUMS, BUFFERID, KORS, KPP, EBUFFERID FROM PARTS ORDER BY PRKEY")))
        + lines(rows(db, QStringLiteral("SELECT 'USERS', PRKEY, LNAM, PASSW, ISADMIN, DATA1, DATA2 FROM USERS ORDER BY PRKEY")))
        + lines(rows(db, QStringLiteral("SELECT 'REASONS', PRKEY, TYP, REASON, CANDELETE, FEXPENCE FROM REASONS ORDER BY PRKEY")))
        + lines(rows(db, QStringLiteral("SELECT 'GROUPS', PRKEY, LNAM FROM GROUPS ORDER BY PRKEY")))
        + lines(rows(db, QStringLiteral("SELECT 'OPTIONS', PRKEY, VAL FROM OPTIONS ORDER BY PRKEY")));
    {
        QStringList templates;
        // DATA arrives as hex from rows. It is decoded back to bytes and hashed with SHA-1, so
        // each template's contents compare as one short line.
        for (const QStringList& t : rows(db,
                                         QStringLiteral("SELECT PRKEY, LTYP, NAME, EXT, DATA"
                                                        " FROM PRINTFORMS ORDER BY PRKEY")))
            templates.append(
                QStringList{QStringLiteral("PRINTFORMS"), t[0], t[1], t[2], t[3],
                            QString::fromLatin1(
                                QCryptographicHash::hash(QByteArray::fromHex(t[4].toLatin1()), QCryptographicHash::Sha1).toHex())}
                    .join(QStringLiteral(" | ")));
        s.aspects[QStringLiteral("templates")] = templates;
    }
    // Nothing else: the other tables hold no rows.
    s.aspects[QStringLiteral("counts")] = lines(
        rows(db,
             QStringLiteral("SELECT (SELECT COUNT(*) FROM OPER), (SELECT COUNT(*) FROM DETAIL), (SELECT COUNT(*) FROM KARTS),"
                            " (SELECT COUNT(*) FROM TVR), (SELECT COUNT(*) FROM HISTORY), (SELECT COUNT(*) FROM CALC_DETAIL),"
                            " (SELECT COUNT(*) FROM IMPTVR), (SELECT COUNT(*) FROM PRICES) FROM RDB$DATABASE")));
    db.detach();
    return s;
}

// ---------------------------------------------------------------- comparing

inline void expectSameSchema(const Schema& actual, const Schema& expected)
{
    // The key lists are compared first, so an aspect present only in the actual schema is caught
    // here. A missing aspect then reads as an empty list and fails the size check.
    EXPECT_EQ(actual.aspects.keys(), expected.aspects.keys());
    for (auto it = expected.aspects.begin(); it != expected.aspects.end(); ++it) {
        const QStringList a = actual.aspects.value(it.key());
        const QStringList& e = it.value();
        EXPECT_EQ(a.size(), e.size()) << it.key().toStdString();
        for (int i = 0; i < qMin(a.size(), e.size()); ++i) {
            // Only the first differing line of each aspect is reported, with both texts, and the
            // rest of that aspect is skipped.
            if (a[i] != e[i]) {
                ADD_FAILURE() << it.key().toStdString() << " differ at line " << i << ":\n  upgraded: " << a[i].toStdString()
                              << "\n  new:      " << e[i].toStdString();
                break;
            }
        }
    }
}

// The schema of a store made by the program now; made once.
inline const Schema& newStoreSchema()
{
    // The static initializer runs once, even with several callers. The created store's folder is
    // removed when the lambda returns, while the schema read from it is kept.
    static const Schema schema = [] {
        CreatedStore created;
        return readSchema(created.params());
    }();
    return schema;
}

} // namespace upgradetest
