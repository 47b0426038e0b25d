// The last line against errors escaping event handlers: the application
// object shows them through the error-to-message helper and goes on.
#include "core/ScriptedMessages.h"
#include "core/UserError.h"
#include "db/fb/FbError.h"
#include "support/KeyInput.h"
#include "widgets/GuardedApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <stdexcept>

namespace {

// A line edit whose key handler throws for the key F9.
class ThrowingEdit : public QLineEdit {
public:
    std::function<void()> onF9;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F9 && onF9)
            onF9();
        QLineEdit::keyPressEvent(event);
    }
};

TEST(EventGuard, TheTestsRunInTheProgramsGuardedApplication)
{
    EXPECT_NE(qobject_cast<TGuardedApplication*>(QCoreApplication::instance()), nullptr);
}

// Each kind of error thrown from a key handler, a button's slot, a timer and
// an event filter comes out as its message; the keys after it are typed
// into the field as before.
TEST(EventGuard, AnErrorEscapingAHandlerIsShownAndTheNextKeysArrive)
{
    ScriptedMessages messages;
    ScriptedMessages::Install installed{messages};
    ThrowingEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    ProcessAll();
    struct Case {
        const char* name;
        std::function<void()> raise;
        QString shown;
    };
    const QList<Case> cases = {
        {"user error", [] { throw UserError(QStringLiteral("Поле не заполнено.")); }, QStringLiteral("Поле не заполнено.")},
        {"database error", [] { throw fb::Error(QStringLiteral("lock conflict on no wait transaction")); },
         QStringLiteral("lock conflict on no wait transaction")},
        {"overflow", [] { throw std::overflow_error("Money: product out of range"); },
         QStringLiteral("Money: product out of range")},
        {"anything else", [] { throw 42; }, QStringLiteral("Внутренняя ошибка программы: неизвестная ошибка.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        edit.clear();
        edit.onF9 = c.raise;
        // Through the window system's queue, as a user's keys come.
        PostKeys(&edit, QStringLiteral("ab"));
        QCoreApplication::postEvent(edit.windowHandle(), new QKeyEvent(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier));
        PostKeys(&edit, QStringLiteral("cd"));
        ProcessAll();
        EXPECT_EQ(messages.texts(), QStringList{c.shown});
        EXPECT_EQ(edit.text(), QStringLiteral("abcd"));
    }

    messages.clear();
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [] { throw UserError(QStringLiteral("Кнопка отказала.")); });
    QTest::mouseClick(&button, Qt::LeftButton);
    QTimer::singleShot(0, [] { throw UserError(QStringLiteral("Таймер отказал.")); });
    ProcessAll();
    edit.onF9 = nullptr;
    struct Filter : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_X)
                throw UserError(QStringLiteral("Фильтр отказал."));
            return false;
        }
    } filter;
    edit.installEventFilter(&filter);
    edit.clear();
    PostKeys(&edit, QStringLiteral("1x2"));
    ProcessAll();
    EXPECT_EQ(
        messages.texts(),
        (QStringList{QStringLiteral("Кнопка отказала."), QStringLiteral("Таймер отказал."), QStringLiteral("Фильтр отказал.")}));
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
}

} // namespace
