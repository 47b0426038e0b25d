#pragma once

#include "widgets/ErrorMessage.h"

#include <QString>

#include <exception>

class QWidget;

// What the cashier window's parts share: the field names of the search list
// and the lines, the goods' name as they show it, and the guard of a step.
namespace cashier {

inline const QString kTvr = QStringLiteral("TVR");
inline const QString kKol = QStringLiteral("KOL");
inline const QString kProd = QStringLiteral("PROD");
inline const QString kFullName = QStringLiteral("FullName");

// The goods' name with its unit: "name, unit" (the name alone without one).
inline QString GoodsName(const QString& name, const QString& unit)
{
    const QString u = unit.trimmed();
    return u.isEmpty() ? name : name + QStringLiteral(", ") + u;
}

// Runs a step of the window; an error is shown and the step ends.
template <class F>
void Guarded(QWidget* owner, F&& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        ShowErrorMessage(owner, e);
    }
}

} // namespace cashier
