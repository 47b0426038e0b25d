#pragma once

#include "options/StoreOptions.h"

#include <QList>
#include <QString>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class WorkstationSettings;

// One option of the options window bound to the control that shows it. The
// window keeps a table of these: loading gives every entry the options read,
// saving lets every entry put its value, so the two walk the same list.

// What the controls are loaded from.
struct OptionSource {
    const StoreOptions& store; // a snapshot
    const WorkstationSettings& settings;
};

// What saving collects. The store's values are written together, in one
// transaction, after the walk; the workstation's settings after them.
struct OptionSink {
    QWidget* owner; // the window, the parent of warnings
    const WorkstationSettings& settings;
    NamedOptionValues named;
    NumberedOptionValues numbered;
    QList<std::function<void()>> afterStore;

    void put(const QString& name, const QString& value) { named.append({name, value}); }
    // A value that cannot be read: the warning is shown and its option is left as it is.
    void refuse(const QString& warning) const;
};

struct OptionBinding {
    QString option; // the option's name, row or settings key
    std::function<void(const OptionSource&)> load;
    std::function<void(OptionSink&)> save;
};

// The usual kinds. A getter is StoreOptions' typed reading, with the option's default.
namespace OptionBind {

using FlagGetter = bool (StoreOptions::*)() const;
using TextGetter = QString (StoreOptions::*)() const;
using IntGetter = int (StoreOptions::*)() const;
using DecimalGetter = double (StoreOptions::*)() const;

// A check box: "-1" / "0".
OptionBinding flag(const QString& name, FlagGetter get, QCheckBox* box);

// An edit holding the text as it is (or without blanks around it).
enum class Blanks { Kept, Trimmed };
OptionBinding text(const QString& name, TextGetter get, QLineEdit* edit, Blanks blanks = Blanks::Kept);

// An edit holding a whole number; a text that is not one is saved as the fallback.
OptionBinding integer(const QString& name, IntGetter get, QLineEdit* edit, int fallback);

// An edit holding a decimal, shown multiplied by the scale ("20" for 0.2 with
// 100). A text that is not a number (or a negative one, when not allowed) is
// refused with the warning.
struct DecimalForm {
    double scale = 1;
    QString warning;
    bool negative = true;
};
OptionBinding decimal(const QString& name, DecimalGetter get, QLineEdit* edit, const DecimalForm& form);

// A memo whose lines are stored separated by "\r\n" (any line break is read).
OptionBinding lines(const QString& name, TextGetter get, QPlainTextEdit* memo);

// Radio buttons whose ids are the stored codes; a code without a button
// checks the first one, and nothing checked is stored as 0.
OptionBinding radio(const QString& name, IntGetter get, QButtonGroup* group);
void setRadioIndex(QButtonGroup* group, int index);

// A rounding row of OPTIONS: the combo box index is the code.
OptionBinding rounding(RoundingRow row, QComboBox* box);

// An option whose reading and writing are its own.
OptionBinding custom(const QString& option, std::function<void(const OptionSource&)> load, std::function<void(OptionSink&)> save);

} // namespace OptionBind
