#pragma once

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QTextBrowser;

// The program's help: HTML topics in the help folder, opened by context
// number in the help window, and short popup texts by context number.
//
// The folder holds:
//   Topics.txt   lines "number=topic file" (0 is the contents; '#' starts a comment);
//   Context.txt  the popup texts: a line ".topic <number>" followed by the
//                text lines of that number, up to the next ".topic" line;
//   the topics themselves (index.html is the contents).

// The program folder's "help" when it is there, else the one shipped with the program.
QString HelpFolder();

// The topic file of a context number; the contents for 0 and for a number
// without a topic of its own. May carry an anchor ("options.html#ftp").
QString HelpTopicPath(const QString& folder, int context);

// The popup text of a context number: its lines joined with blanks, blank
// lines kept as line breaks; empty when the number has no text.
QString ContextPopupText(const QString& folder, int context);

// Shows the popup text of a context number at a point on the screen (by
// default the mouse position), moved left and up as far as needed to lie
// fully on the screen, above other windows. It closes on the next click or key.
// Returns whether a popup appeared.
bool ShowContextPopup(int context, const QPoint& at = QCursor::pos());
// The popup shown now, or null.
QLabel* ContextPopup();
void CloseContextPopup();

// The help context test of a window: every control with a help context, one
// line each: two blanks per nesting level below the window, the control's
// name, two blanks and the number. With showPopups each control's popup is
// shown on the way.
QString HelpContextList(QWidget* window, bool showPopups);

// The help window: a topic of the help folder by context number.
class TfrmHelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit TfrmHelpViewer(QWidget* owner = nullptr);
    ~TfrmHelpViewer() override;

    // Opens the help window (the open one when there is one) at a context
    // number, above the owner's window.
    static TfrmHelpViewer* ShowHelp(QWidget* owner, int context);
    // The help window open now, or null.
    static TfrmHelpViewer* current();

    void showContext(int context);
    QTextBrowser* browser() const { return m_browser; }
    // The topic file shown (with its anchor).
    QString topic() const { return m_topic; }

private:
    QTextBrowser* m_browser;
    QString m_topic;
};

// The application's event hook, installed once for the whole program:
//  - the mouse wheel over a grid or a list that has the focus becomes the Up
//    (wheel turned up) or Down arrow key, one key per wheel step, so the
//    current row moves like with the arrow keys;
//  - the what's-this mode: the help cursor until the next click, which shows
//    the popup of the control under the mouse (a disabled one too) or of the
//    nearest control around it that has a help context; a key released other
//    than F1 or Shift ends the mode;
//  - help requests of the what's-this kind are answered with the popup of the
//    control's help context.
class TAppEventHook : public QObject {
    Q_OBJECT
public:
    // The hook of the application, installed on first use.
    static TAppEventHook& instance();

    void enterWhatsThisMode();
    void leaveWhatsThisMode();
    bool inWhatsThisMode() const { return m_whatsThis; }

    // The help context the mode uses for a control: its own, else that of
    // the nearest control around it that has one.
    static int ContextFor(const QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TAppEventHook(QObject* parent);

    bool m_whatsThis = false;
    int m_wheelRest = 0;
};
