/*
 * Holds one in-memory SheetBook with a selected sheet and an open flag, and writes it out through
 * SaveSheetBook. NewDocument or OpenDocument must run first, because the cell setters reach the
 * sheet through sheet(), which throws SheetError when nothing is open, and SaveAs checks the same
 * flag. OpenDocument turns a read SheetError into false plus errorText, while the setters and
 * saving throw. SaveSheetBook writes into a hidden temporary file beside the target, renames it
 * over the target only after the writer finishes, and maps errno to a Russian reason.
 */
#include "sheets/Spreadsheet.h"

#include "sheets/SheetFiles.h"
#include "sheets/SheetReader.h"
#include "sheets/SheetTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <sys/stat.h>

namespace sheets {

QString Spreadsheet::fileExtension() const
{
    return m_program == SpreadsheetProgram::Excel ? QStringLiteral(".xlsx") : QStringLiteral(".ods");
}

bool Spreadsheet::NewDocument()
{
    // Replacing the whole book also drops the styles and sheets of any earlier document. One named
    // sheet is made so that index 0 exists.
    m_book = SheetBook{};
    m_book.sheets.emplace_back().name = QStringLiteral("Лист1");
    m_sheet = 0;
    m_open = true;
    m_error.clear();
    return true;
}

bool Spreadsheet::OpenDocument(const QString& fileName)
{
    try {
        // Reading into a local book first leaves the current document untouched when the file
        // fails.
        SheetBook book = ReadSpreadsheetFile(fileName);
        // A file with no sheets still gets one, so that m_sheet 0 stays valid.
        if (book.sheets.empty())
            book.sheets.emplace_back().name = QStringLiteral("Лист1");
        m_book = std::move(book);
        m_sheet = 0;
        m_open = true;
        m_error.clear();
        return true;
    } catch (const SheetError& e) {
        m_error = e.message();
        return false;
    }
}

void Spreadsheet::CloseDocument()
{
    // m_error is kept, so errorText still tells why the last open failed.
    m_book = SheetBook{};
    m_sheet = 0;
    m_open = false;
}

void Spreadsheet::requireOpen()
{
    if (!m_open)
        throw SheetError(SheetMsg::NoDocument);
}

void Spreadsheet::SelectSheet(int index)
{
    requireOpen();
    // The index is clamped to 0..255, then sheets are appended up to it. For example,
    // SelectSheet(3) on a one-sheet book adds Лист2, Лист3 and Лист4 and selects the fourth, since
    // each name is built from the size before that sheet is added.
    index = std::clamp(index, 0, 255);
    while (int(m_book.sheets.size()) <= index)
        m_book.sheets.emplace_back().name = QStringLiteral("Лист%1").arg(m_book.sheets.size() + 1);
    m_sheet = index;
}

Sheet& Spreadsheet::sheet()
{
    requireOpen();
    // While a document is open the index is in range: each opening path sets it to 0 with at least
    // one sheet, and SelectSheet adds sheets up to it.
    return m_book.sheets[std::size_t(m_sheet)];
}

void Spreadsheet::SetSheetName(const QString& name)
{
    sheet().name = ValidSheetName(name);
}

namespace {

void CheckPlace(int row, int column)
{
    // A negative or too-large place throws before any sheet is touched, even when no document is
    // open, because callers check the place before calling sheet().
    if (row < 0 || column < 0 || row >= MaxRows || column >= MaxColumns)
        throw SheetError(SheetMsg::TooManyCells);
}

} // namespace

void Spreadsheet::SetText(int row, int column, const QString& text, int style)
{
    CheckPlace(row, column);
    Cell& c = sheet().at(row, column);
    c.type = Cell::Type::Text;
    c.text = text;
    c.style = style;
}

void Spreadsheet::SetNumber(int row, int column, double value, int style)
{
    CheckPlace(row, column);
    Cell& c = sheet().at(row, column);
    c.type = Cell::Type::Number;
    c.number = value;
    // Clearing the text keeps a number cell from carrying text left over from an earlier SetText.
    c.text.clear();
    c.style = style;
}

void Spreadsheet::SetStyle(int row, int column, int style)
{
    CheckPlace(row, column);
    sheet().at(row, column).style = style;
}

void Spreadsheet::SetColumnWidth(int column, double characters)
{
    CheckPlace(0, column);
    // Only the column is checked against MaxColumns. The width is clamped to 0..255 characters.
    sheet().columnWidths[column] = std::clamp(characters, 0.0, 255.0);
}

void Spreadsheet::SaveAs(const QString& fileName, const RowProgress& progress) const
{
    // The flag is tested directly here because requireOpen is not const.
    if (!m_open)
        throw SheetError(SheetMsg::NoDocument);
    SaveSheetBook(m_book, m_program, fileName, progress);
}

namespace {

// Disk-full and quota share one text, and permission and read-only share another. Any unlisted
// code gets a general disk-write text.
QString ReasonOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Нет места на диске.");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("Нет прав на запись в эту папку.");
    case ENOENT:
    case ENOTDIR:
        return SheetMsg::FolderMissing;
    case EISDIR:
        return QStringLiteral("С таким именем уже есть папка.");
    default:
        return QStringLiteral("Ошибка записи на диск.");
    }
}

} // namespace

void SaveSheetBook(const SheetBook& book, SpreadsheetProgram program, const QString& fileName, const RowProgress& progress)
{
    const QFileInfo target(fileName);
    // fail always throws, so each call ends the function.
    auto fail = [&](const QString& reason) { throw SheetError(SheetMsg::WriteFailed.arg(fileName, reason)); };
    if (!target.absoluteDir().exists())
        fail(SheetMsg::FolderMissing);
    if (target.isDir())
        fail(ReasonOf(EISDIR));

    QString tmpName;
    {
        // The hidden temporary name sits in the target's own folder, so the final rename stays in
        // that folder. For example, "/d/a.xlsx" gets a name like "/d/.a.xlsx." followed by six
        // random characters.
        QTemporaryFile tmp(target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
        // Auto-removal is off because the file must outlive this block: it is removed by hand on
        // failure and renamed on success.
        tmp.setAutoRemove(false);
        errno = 0;
        if (!tmp.open())
            fail(ReasonOf(errno ? errno : EACCES));
        tmpName = tmp.fileName();
    }
    const QByteArray tmpPath = QFile::encodeName(tmpName);
    // What the caller's progress throws (the user stopped the export) is its
    // own, not a failure of the disk.
    std::exception_ptr stopped;
    RowProgress told;
    // The wrapper records what progress threw before rethrowing it, so the catch below can tell a
    // user's stop from a write failure.
    if (progress)
        told = [&](int done, int total) {
            try {
                progress(done, total);
            } catch (...) {
                stopped = std::current_exception();
                throw;
            }
        };
    try {
        errno = 0;
        if (program == SpreadsheetProgram::Excel)
            files::WriteXlsx(book, tmpName, told);
        else
            files::WriteOds(book, tmpName, told);
    } catch (...) {
        // errno is read first, because std::remove may change it.
        const int e = errno;
        std::remove(tmpPath.constData());
        // A recorded progress exception is rethrown unchanged. Any other failure becomes a
        // SheetError carrying the errno reason.
        if (stopped)
            std::rethrow_exception(stopped);
        fail(ReasonOf(e));
    }
    // The new file gets the usual mode of the user's files, not the temporary file's own.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(tmpPath.constData(), 0666 & ~mask);
    // rename replaces an existing target in one step. On failure the temporary file is removed, so
    // nothing is left beside the target.
    if (std::rename(tmpPath.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        const int e = errno;
        std::remove(tmpPath.constData());
        fail(ReasonOf(e));
    }
}

QString FileNameToURL(const QString& fileName)
{
    QString s;
    s.reserve(fileName.size() + 24);
    for (QChar ch : fileName) {
        if (ch == u' ')
            s += QStringLiteral("%20");
        else if (ch == u'\\')
            s += u'/';
        else if (ch == u'~')
            s += QStringLiteral("%7E");
        else
            s += ch;
    }
    return QStringLiteral("file://localhost/") + s;
}

QString OpenDocumentFilter(const QString& fileName)
{
    // The match is a substring test anywhere in the name, with ".ods" tried first. "a.xls"
    // contains neither, so it gets "MS Excel 97".
    if (fileName.contains(QStringLiteral(".ods")))
        return QStringLiteral("calc8");
    if (fileName.contains(QStringLiteral(".xlsx")))
        return QStringLiteral("MS Excel XML");
    return QStringLiteral("MS Excel 97");
}

} // namespace sheets
