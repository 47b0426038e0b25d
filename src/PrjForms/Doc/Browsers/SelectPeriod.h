#pragma once

#include "widgets/WindowBases.h"

#include <QDate>
#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmSelectPeriod;

// How the period dialog is run modally: by default exec(); tests put a
// runner in place that works the dialog and accepts or rejects it.
namespace SelectPeriodModal {
using Runner = std::function<void(TfrmSelectPeriod& dialog)>;
void SetRunner(Runner runner);
} // namespace SelectPeriodModal

// The period dialog: the group "Период поиска" with "с" and "по" and two date
// edits ("dd.mm.yyyy"), "OK" and "Отмена" (Esc). Enter in a date edit moves
// to the next field. OK needs two dates: a text that is not a date is
// reported and the dialog stays open with what was typed.
class TfrmSelectPeriod : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    explicit TfrmSelectPeriod(QWidget* owner = nullptr);
    ~TfrmSelectPeriod() override;

    QString className() const override { return QStringLiteral("TfrmSelectPeriod"); }

    // Shows the dialog with the caption and the dates; on OK returns true and
    // the dates as typed.
    static bool Execute(QWidget* owner, const QString& caption, QDate& start, QDate& end);

    void setDates(const QDate& start, const QDate& end);
    QDate startDate() const;
    QDate endDate() const;
    // OK: checks both dates, then accepts.
    void TryAccept();

    QGroupBox* grpbxPeriod = nullptr;
    QLabel* lblFrom = nullptr;
    QLabel* lblTo = nullptr;
    QLineEdit* edtStart = nullptr;
    QLineEdit* edtEnd = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
