#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TdtmdlDataStoreProto;

// The templates of the store (PRINTFORMS): listing, adding, renaming,
// deleting and replacing a template's file. Each operation runs in a
// transaction of its own and throws UserError (a Russian refusal) or
// fb::Error.
namespace templates {

struct PrintTemplateRow {
    int key = 0;
    QString name;
    QString ext;
};

// The extensions a program takes: Word (1) "doc", "docx", "rtf"; Writer (2) "odt".
QStringList ProgramExtensions(int programKind);
// Throws UserError unless the file's extension is one of the program's.
void CheckProgramFile(int programKind, const QString& fileName);

// Templates of a document kind for the program, by name.
QList<PrintTemplateRow> ListPrintTemplates(TdtmdlDataStoreProto& dm, int documentKind, int programKind);
// The template's file as stored.
QByteArray ReadPrintTemplateData(TdtmdlDataStoreProto& dm, int key);
// A new template from a file's bytes; returns its key. The name is trimmed,
// must not be empty and must fit the column; the extension must be one of the
// program's; the file must be within the template bounds.
int AddPrintTemplate(TdtmdlDataStoreProto& dm, int documentKind, int programKind, const QString& name, const QByteArray& data,
                     const QString& extension);
void RenamePrintTemplate(TdtmdlDataStoreProto& dm, int key, const QString& name);
void DeletePrintTemplate(TdtmdlDataStoreProto& dm, int key);
void StorePrintTemplateData(TdtmdlDataStoreProto& dm, int key, const QByteArray& data);

} // namespace templates
