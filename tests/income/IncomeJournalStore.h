#pragma once

// A new store with suppliers and incoming documents, opened by a data module,
// for the payment dialogs and the income journal: the clock stands on
// 15.03.2024 and message boxes are answered by a script.
#include "PrjForms/Doc/Money/OperPay.h"
#include "core/Clock.h"
#include "core/Money.h"
#include "support/SupplierStoreTest.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

class IncomeStoreTest : public SupplierStoreTest {
protected:
    // 0: sale prices, 1: purchase prices.
    using SupplierStoreTest::SupplierStoreTest;

    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        SupplierStoreTest::SetUp();
    }

    void TearDown() override
    {
        TfrmOperPay::SetRunner({});
        SupplierStoreTest::TearDown();
    }

    // The payment dialog's runner: fills the date and the amount and clicks OK.
    static TfrmOperPay::Runner fillAndConfirm(const QString& date, const QString& amount)
    {
        return [date, amount](TfrmOperPay& dialog) {
            if (!date.isNull())
                dialog.edtDate->setText(date);
            if (!amount.isNull())
                dialog.edtSum->setText(amount);
            dialog.btnOk->click();
            return dialog.result();
        };
    }
};
