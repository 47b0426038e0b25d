#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class StoreOptions;

// The simple print forms that document windows offer. Headings group the
// forms by window; each form row names the editor class that offers it and
// the report class that prints it. A form is switched on and off by the
// boolean option OptionName::PrintFormSwitch(editor, report), default on.
struct PrintFormRow {
    enum class Kind { Section, PrintForm };
    Kind kind;
    QString caption;
    QString editorClass; // empty for a heading
    QString reportClass; // empty for a heading

    bool isSection() const { return kind == Kind::Section; }
    QString optionName() const;
};

// The 37 rows in their fixed order.
const QList<PrintFormRow>& PrintFormTable();

// Captions of the switched-on forms of the editor class, in table order.
// None: UserError(OptionMsg::NoPrintForms).
QStringList EnabledPrintForms(const StoreOptions& options, const QString& editorClass);
void EnabledPrintForms(const StoreOptions& options, const QString& editorClass, QStringList& list);
// Number of switched-on forms of the editor class.
int EnabledPrintFormCount(const StoreOptions& options, const QString& editorClass);
// Report class of the index-th (from 0) switched-on form of the editor class;
// empty when there is no such form.
QString EnabledPrintFormClass(const StoreOptions& options, const QString& editorClass, int index);

// The same on the global data module.
void EnabledPrintForms(const QString& editorClass, QStringList& list);
int EnabledPrintFormCount(const QString& editorClass);
QString EnabledPrintFormClass(const QString& editorClass, int index);
