/*
 * Reads and writes print templates in the PRINTFORMS table through TPrivateQuery, binding every
 * value as a parameter. Names and files are checked before any statement runs: checkedName trims
 * and bounds the name, checkData refuses empty or oversized bytes, and CheckProgramFile matches
 * the extension against the program's list. Program kind 1 gives Word's extensions and kind 2
 * Writer's; any other kind has none, so CheckProgramFile refuses every file for it. Each function
 * frees its query before returning.
 */
#include "print/templates/PrintFormStore.h"

#include "core/TypedText.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "print/templates/TemplatePackage.h"
#include "print/templates/TemplateTexts.h"

#include <QFileInfo>

namespace templates {

namespace {

// The longest name in characters, checked after trimming and also passed to CheckTypedText.
constexpr int NameLength = 100;

// A name of blanks only counts as empty, and "  A  " is stored as "A"; the length is measured
// without the surrounding blanks.
QString checkedName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw UserError(TemplateMsg::NameEmpty);
    if (trimmed.size() > NameLength)
        throw UserError(TemplateMsg::NameTooLong);
    CheckTypedText(trimmed, NameLength);
    return trimmed;
}

// The bound is the one TemplateDocument applies by default. The message shows it in whole
// megabytes, since the shift by 20 drops any remainder.
void checkData(const QByteArray& data)
{
    if (data.isEmpty())
        throw UserError(TemplateMsg::EmptyTemplate);
    if (data.size() > DefaultPackageLimits().maxFileBytes)
        throw UserError(TemplateMsg::TooLarge.arg(int(DefaultPackageLimits().maxFileBytes >> 20)));
}

} // namespace

QStringList ProgramExtensions(int programKind)
{
    if (programKind == 1)
        return {QStringLiteral("doc"), QStringLiteral("rtf"), QStringLiteral("docx")};
    if (programKind == 2)
        return {QStringLiteral("odt")};
    return {};
}

void CheckProgramFile(int programKind, const QString& fileName)
{
    // The suffix is trimmed and lowercased, so "Form.DOCX" passes for Word; a name without a dot
    // has an empty suffix and is refused. The message lists the allowed ones as ".doc, .rtf,
    // .docx".
    const QString ext = QFileInfo(fileName).suffix().trimmed().toLower();
    const QStringList allowed = ProgramExtensions(programKind);
    if (!allowed.contains(ext))
        throw UserError(TemplateMsg::WrongProgramFile.arg(QFileInfo(fileName).fileName(),
                                                          QStringLiteral(".") + allowed.join(QStringLiteral(", ."))));
}

QList<PrintTemplateRow> ListPrintTemplates(TdtmdlDataStoreProto& dm, int documentKind, int programKind)
{
    TPrivateQuery q(dm);
    q->sql = {QStringLiteral("SELECT P.PRKEY, P.NAME, P.EXT"), QStringLiteral("FROM PRINTFORMS P"),
              QStringLiteral("WHERE P.LTYP=:TYP")};
    // The extensions come from the program's own list, never from input.
    if (programKind == 1)
        q->sql << QStringLiteral("AND P.EXT IN ('doc','rtf','docx')");
    else
        q->sql << QStringLiteral("AND P.EXT IN ('odt')");
    q->sql << QStringLiteral("ORDER BY P.NAME");
    q->setParam(QStringLiteral("TYP"), documentKind);
    q->open();
    QList<PrintTemplateRow> rows;
    // The extension is trimmed on reading; the name is returned as stored.
    for (q->first(); !q->eof(); q->next())
        rows.append({int(q->field(QStringLiteral("PRKEY")).asInteger()), q->field(QStringLiteral("NAME")).asString(),
                     q->field(QStringLiteral("EXT")).asString().trimmed()});
    q.free();
    return rows;
}

QByteArray ReadPrintTemplateData(TdtmdlDataStoreProto& dm, int key)
{
    TPrivateQuery q(dm);
    q->sql = {QStringLiteral("SELECT P.DATA FROM PRINTFORMS P WHERE P.PRKEY=:PRKEY")};
    q->setParam(QStringLiteral("PRKEY"), key);
    q->open();
    // An unknown key gives an empty array rather than an error; a stored template is never empty,
    // because checkData refuses empty files.
    const QByteArray data = q->isEmpty() ? QByteArray() : q->field(QStringLiteral("DATA")).asBytes();
    q.free();
    return data;
}

int AddPrintTemplate(TdtmdlDataStoreProto& dm, int documentKind, int programKind, const QString& name, const QByteArray& data,
                     const QString& extension)
{
    const QString checked = checkedName(name);
    const QString ext = extension.trimmed().toLower();
    // The extension is checked by wrapping it in a file name, so it goes through the same trimming
    // and lowercasing, and it is stored lowercased.
    CheckProgramFile(programKind, QStringLiteral("template.") + ext);
    checkData(data);
    // All checks run before this, so a refused template never reaches NextKey.
    const int key = dm.NextKey(QStringLiteral("PRINTFORMS"));
    TPrivateQuery q(dm);
    q->sql = {QStringLiteral("INSERT INTO PRINTFORMS(PRKEY,LTYP,NAME,DATA,EXT)"),
              QStringLiteral("VALUES(:PRKEY,:LTYP,:NAME,:DATA,:EXT)")};
    q->setParam(QStringLiteral("PRKEY"), key);
    q->setParam(QStringLiteral("LTYP"), documentKind);
    q->setParam(QStringLiteral("NAME"), checked);
    q->setParam(QStringLiteral("DATA"), data);
    q->setParam(QStringLiteral("EXT"), ext);
    q->execSql();
    q.free();
    return key;
}

void RenamePrintTemplate(TdtmdlDataStoreProto& dm, int key, const QString& name)
{
    const QString checked = checkedName(name);
    TPrivateQuery q(dm);
    q->sql = {QStringLiteral("UPDATE PRINTFORMS SET NAME=:NAME WHERE PRKEY=:PRKEY")};
    q->setParam(QStringLiteral("NAME"), checked);
    q->setParam(QStringLiteral("PRKEY"), key);
    q->execSql();
    q.free();
}

void DeletePrintTemplate(TdtmdlDataStoreProto& dm, int key)
{
    TPrivateQuery q(dm);
    q->sql = {QStringLiteral("DELETE FROM PRINTFORMS WHERE PRKEY=:PRKEY")};
    q->setParam(QStringLiteral("PRKEY"), key);
    q->execSql();
    q.free();
}

void StorePrintTemplateData(TdtmdlDataStoreProto& dm, int key, const QByteArray& data)
{
    // Only the bytes are checked and replaced; the row's name and extension stay as they are.
    checkData(data);
    TPrivateQuery q(dm);
    q->sql = {QStringLiteral("UPDATE PRINTFORMS SET DATA=:DATA WHERE PRKEY=:PRKEY")};
    q->setParam(QStringLiteral("DATA"), data);
    q->setParam(QStringLiteral("PRKEY"), key);
    q->execSql();
    q.free();
}

} // namespace templates
