#pragma once

#include "issue/IssueEditorTestSupport.h"

#include "Doc/Cashier/Change.h"
#include "Doc/Cashier/IssueOperCashier.h"
#include "print/forms/Report.h"
#include "print/forms/SelectPrintType.h"
#include "support/KeyInput.h"

#include <QLabel>
#include <QPushButton>

// The outgoing editor's store (milk 101: 7 in stock at 12.00, bread 102: 20
// at 4.00, outgoing document "7") with bar codes: milk 4006381333931, bread
// 96385074, and cheese 104 sold by weight (scale code 12345), 10 kg at 500.00.
// The change dialog and the print-mode dialog are answered by the test.
class CashierTest : public IssueEditorTest {
protected:
    explicit CashierTest(int priceKind = 0) : IssueEditorTest(priceKind) { }

    void SetUp() override
    {
        IssueEditorTest::SetUp();
        store.exec({QStringLiteral("UPDATE TVR SET BARCODE='4006381333931' WHERE PRKEY=101"),
                    QStringLiteral("UPDATE TVR SET BARCODE='96385074' WHERE PRKEY=102"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS,BARCODE) "
                                   "VALUES (104,'Сыр','кг',0,0,0,0,0,'12345')"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (502,500,104,10,500,0,500)")});
        WriteStoreOption(*dm, "Use_Barcodes", "-1");
        TfrmChange::SetRunner([this](TfrmChange& dialog) {
            changeTotal = dialog.lblTotal->text();
            if (!receivedText.isEmpty()) {
                dialog.edtReceived->selectAll();
                TypeText(dialog.edtReceived, receivedText);
            }
            changeShown = dialog.lblChange->text();
            return payAnswer;
        });
        TfrmSelectPrintType::SetRunner([](TfrmSelectPrintType& d) {
            d.printButton()->click();
            return 0;
        });
        TqrepReport::SetOutput([this](TqrepReport& report, bool) {
            printed << report.className() + QLatin1Char(' ') + static_cast<TqrepOper&>(report).oper(QStringLiteral("PRKEY"));
            if (onPrint)
                onPrint();
        });
    }

    void TearDown() override
    {
        TfrmChange::SetRunner({});
        TfrmSelectPrintType::SetRunner({});
        TqrepReport::SetOutput({});
        IssueEditorTest::TearDown();
    }

    // Leaves only this receipt form of the cashier window switched on (none for an empty name).
    void useOnlyReceiptForm(const QString& form)
    {
        for (const char* f : {"TqrepCashier_ru", "TqrepCashier_ua", "TqrepCashier_ru_76"})
            WriteStoreOption(*dm, QStringLiteral("Print.Use_TfrmIssueOperCashier_") + QString::fromUtf8(f),
                             form == QLatin1String(f) ? "-1" : "0");
    }

    TfrmIssueOperCashier* openCashier()
    {
        auto* window = TfrmIssueOperCashier::Open(*dm, nullptr);
        window->resize(1366, 768);
        doctest::FocusInto(window->edtFilter);
        return window;
    }

    // Scans codes in bar-code mode: each one followed by Enter.
    static void scan(TfrmIssueOperCashier* window, const QStringList& codes)
    {
        for (const QString& code : codes) {
            QTest::keyClicks(window->edtBarcode, code);
            QTest::keyClick(window->edtBarcode, Qt::Key_Return);
        }
    }

    // The lines of a document as "TVR KOL UCH PERC PROD".
    QStringList receiptLines(int key) const { return lines(key); }
    // The lines of a document as "TVR KOL".
    QStringList goodsLines(int key) const { return lines(key, QStringLiteral("TVR, KOL")); }

    QString count(const QString& sql) const { return store.scalar(sql); }

    // The cash buyer's receipts as "NUM SPROD SUM1".
    QStringList receipts() const
    {
        QStringList result;
        for (const QStringList& row :
             store.rows(QStringLiteral("SELECT NUM, SPROD, SUM1 FROM OPER WHERE TYP=2 AND LPART=-2 ORDER BY PRKEY")))
            result << row.join(' ');
        return result;
    }

    QString receivedText;
    int payAnswer = QDialog::Accepted;
    QString changeTotal;
    QString changeShown;
    QStringList printed;
    std::function<void()> onPrint;
};
