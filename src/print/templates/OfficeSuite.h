#pragma once

#include "print/templates/TemplateDocument.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace templates {

// LibreOffice with its word processor, when it is installed: "soffice" or
// "libreoffice" on the PATH, beside Writer's library; empty otherwise. It is never required: without it a filled document is
// opened with the desktop's program and a .doc template cannot be used.
QString OfficeProgram();
// Replaces the look-up (tests); an empty function restores it.
void SetOfficeProgramLookup(std::function<QString()> lookup);

// Converts a file with LibreOffice without its windows ("pdf", "docx") into
// outFolder and returns the new file. The program runs with a profile of its
// own in the program's folder, never through a shell. Throws TemplateError.
QString ConvertWithOffice(const QString& file, const QString& format, const QString& outFolder);
// Prints a file on the default printer with LibreOffice and waits until it
// has been sent. Throws TemplateError.
void PrintWithOffice(const QString& file);
// Whether the computer has a printer to print on (LibreOffice, asked to print
// with none, says nothing and prints nothing).
bool HasPrinter();
// Replaces the look-up (tests); an empty function restores it.
void SetPrinterLookup(std::function<bool()> lookup);

// The folder the program writes filled documents to: "PrintedDocuments" in
// the program's folder.
QString FilledDocumentsFolder();
// Writes a filled document to a new file of its own in that folder and
// returns its path. The name is "~", the template's name reduced to letters,
// digits, blanks, "-" and "_", a unique part and the format's extension: a
// name from the store never leads outside the folder. Files of earlier prints
// older than a week are removed first. Throws TemplateError.
QString WriteFilledDocument(const QByteArray& bytes, const QString& templateName, DocumentFormat format);

// Opens a file with the desktop's default program for its kind (no shell).
// Throws TemplateError when nothing could be started.
void OpenWithDesktop(const QString& file);
// Replaces the desktop (tests): the function gets each file to open.
void SetDesktopOpener(std::function<void(const QString&)> opener);

} // namespace templates
