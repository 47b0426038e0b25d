#pragma once

#include "widgets/WindowBases.h"

#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class TBGauge;

namespace fb {
struct ConnectParams;
class Transaction;
}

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

// Tests: the progress window as soon as it is shown (nullptr: none).
void SetReadProgressHook(std::function<void(TfrmReadProgress&)> hook);
// Tests: milliseconds before the progress window shows (default 300).
void SetReadProgressDelay(int milliseconds);
