#pragma once

#include "core/Money.h"
#include "widgets/WindowBases.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The change dialog: the receipt's total ("Сумма чека"), the money received
// ("Получено", prefilled with the total) and the change to give back
// ("Сдача"), recomputed as the received text changes. "Оплата" confirms,
// "Отмена" and Escape cancel; Enter moves to the next control.
class TfrmChange : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    TfrmChange(QWidget* owner, const QString& caption, Money total);
    ~TfrmChange() override;

    QString className() const override { return QStringLiteral("TfrmChange"); }

    // The received amount as typed (0 when unreadable) and the change to give.
    Money received() const;
    Money change() const;
    // Why the received amount cannot be taken (negative, or beyond what the
    // store keeps); empty when it can.
    QString refusal() const;

    QLineEdit* edtReceived = nullptr;
    QLabel* lblTotal = nullptr;
    QLabel* lblChange = nullptr;
    QPushButton* btnPay = nullptr;
    QPushButton* btnCancel = nullptr;

    // Tests drive the dialog through a runner in place of exec().
    using Runner = std::function<int(TfrmChange&)>;
    static void SetRunner(Runner runner);
    int run();

    // "Оплата" with an amount that cannot be taken says why and stays open.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showChange();

    Money m_total;
};

// Shows the change dialog for the total; true on "Оплата", with the amount
// received and the change (received − total). An amount that cannot be
// taken is refused with its message: false then, nothing is paid.
bool ShowChangeDialog(QWidget* owner, const QString& caption, Money total, Money& received, Money& change);
