#pragma once

#include "widgets/WindowBases.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class TBGauge;

namespace fb {
struct ConnectParams;
class Transaction;
} // namespace fb

// The progress window of a long read: a text, the gauge and "Отмена".
class TfrmReadProgress : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    explicit TfrmReadProgress(QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmReadProgress"); }

    QLabel* lblText = nullptr;
    TBGauge* gauge = nullptr;
    QPushButton* btnCancel = nullptr;

    // Closes the window when the read is over, without asking to cancel it.
    void finish();

signals:
    void cancelRequested();

protected:
    void reject() override;

private:
    bool m_finished = false;
};

// Reports a read's progress: done steps of total. It throws when the user
// has cancelled, so the read stops at its next step.
using ReadStep = std::function<void(int done, int total)>;
using ReadWork = std::function<void(fb::Transaction& tr, const ReadStep& step)>;

// Runs work on a connection of its own, in a thread of its own, in one
// read-only snapshot transaction (every statement sees the same moment),
// while the window's events go on. When it takes longer than a moment the
// progress window shows over the owner with the caption, and "Отмена" (or
// Esc) stops the statement under way. Returns false when cancelled; an error
// of the work comes out as it was thrown.
bool RunBackgroundRead(QWidget* owner, const fb::ConnectParams& params, const QString& caption, const ReadWork& work);

// Long work that stays on the window's thread (it fills a document from the
// window's data, writes through the store's own connection), done in steps:
// rows of a file written, lines of an import. Once the work has taken longer
// than a moment the same progress window shows over the owner with the
// caption, its gauge and "Отмена"; from then on the window's events go
// through between steps, at most every 50 ms, so that the gauge moves and
// "Отмена" (or Esc) is heard, while the progress window keeps the other
// windows from the user's input. The step after "Отмена" throws
// OperationCancelled with the text given; the work stops there and leaves
// things as its own rules say (the text tells which).
class TStepProgress {
public:
    TStepProgress(QWidget* owner, const QString& caption, const QString& cancelledText);
    ~TStepProgress();
    TStepProgress(const TStepProgress&) = delete;
    TStepProgress& operator=(const TStepProgress&) = delete;

    // done of total steps of the whole work.
    void step(qint64 done, qint64 total);
    // The steps of one part of work done in parts one after another (a
    // document filled, then written): part index of count, each an equal
    // share of the gauge.
    std::function<void(int done, int total)> part(int index, int count);
    // Closes the progress window (also when the object goes).
    void finish();

    bool cancelled() const { return m_cancelled; }
    // Work that the program's end itself does (the exit backups) goes on when
    // the system asks the program to end; any other stops at its next step.
    void goOnAtSystemEnd() { m_goesOnAtSystemEnd = true; }
    // The progress window while it is shown; nullptr before (and after).
    TfrmReadProgress* window() const;

private:
    void show();

    QWidget* m_owner;
    QString m_caption;
    QString m_cancelledText;
    QPointer<TfrmReadProgress> m_window;
    QElapsedTimer m_started;
    QElapsedTimer m_events;
    bool m_cancelled = false;
    bool m_finished = false;
    bool m_goesOnAtSystemEnd = false;
};

// Tests: the progress window as soon as it is shown (nullptr: none).
void SetReadProgressHook(std::function<void(TfrmReadProgress&)> hook);
// Tests: milliseconds before the progress window shows (default 300), for
// the reads and the steps alike.
void SetReadProgressDelay(int milliseconds);
