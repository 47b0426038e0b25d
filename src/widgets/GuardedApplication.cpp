#include "widgets/GuardedApplication.h"

#include "core/UserError.h"
#include "widgets/ErrorMessage.h"

#include <QWidget>

#include <cstdio>
#include <exception>

namespace {

// The window the message belongs over: the modal window or the active one,
// else the window of the widget that received the event.
QWidget* OwnerFor(QObject* receiver)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (auto* widget = qobject_cast<QWidget*>(receiver))
        return widget->window();
    return nullptr;
}

} // namespace

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) { }

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showEscaped(receiver, e);
    } catch (...) {
        showEscaped(receiver, UserError(QStringLiteral("Внутренняя ошибка программы: неизвестная ошибка.")));
    }
    // The event counts as handled: nobody else gets it half-done.
    return true;
}

void TGuardedApplication::showEscaped(QObject* receiver, const std::exception& error)
{
    ++m_caught;
    // The box itself runs events; an error escaping while it is shown is
    // written to the error output instead of opening boxes over boxes.
    if (m_showing > 0) {
        std::fprintf(stderr, "%s\n", error.what());
        return;
    }
    ++m_showing;
    try {
        ShowErrorMessage(OwnerFor(receiver), error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
    }
    --m_showing;
}
