#pragma once

#include "Doc/Cashier/CashierLayout.h"
#include "core/Money.h"
#include "core/DocKind.h"
#include "core/ScanCodes.h"
#include "widgets/ScanDetector.h"
#include "widgets/WindowBases.h"

#include <QPointer>

class QLineEdit;
class Query;
class TCashierKeys;
class TCashierSeekList;
class TdtmdlDataStoreProto;

// The cashier window "Окно кассира": goods are sold for cash one receipt
// after another. Every receipt is an outgoing document of the cash buyer -2
// whose lines are written as they are added (the stock moves at once);
// "Оплатить" records the payment, prints the receipt and opens the next one;
// closing the window throws the unpaid receipt away. A paid receipt is never
// touched again by the window: it is corrected or reprinted from the "Чеки"
// journal.
//
// Goods are found in the search list (filtered by name as the user types,
// after the store's typing delay) or scanned: in bar-code mode (F7) the code
// typed into the bar-code field and Enter adds one piece at once; with
// "Use_Barcodes" on, a code scanned into the search filter does the same. A
// scale's weight code adds its weight; a code whose check digit is wrong is
// refused.
//
// The window's widgets are built by TCashierLayout, the search list is
// TCashierSeekList and the keys are TCashierKeys; the window holds the
// receipt: its lines, the entry fields, adding, paying and the receipts left.
class TfrmIssueOperCashier : public TfrmOnTaskBar, public TCashierLayout {
    Q_OBJECT
public:
    TfrmIssueOperCashier(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmIssueOperCashier() override;

    QString className() const override { return QStringLiteral("TfrmIssueOperCashier"); }

    // Opens the window with a new receipt (the main window's command).
    static TfrmIssueOperCashier* Open(TdtmdlDataStoreProto& dm, QWidget* owner);

    // The receipt being rung up; 0 while there is none.
    int receiptKey() const { return m_receiptKey; }
    bool barcodeMode() const { return m_barcodeMode; }
    Money lastReceived() const { return m_received; }

    // Starts a new receipt.
    void NewReceipt();
    // At opening: the receipts this workstation started and never paid or
    // discarded (the program was killed) are offered to go on with or to
    // discard, one by one; then the receipt to go on with, or a new one.
    void TakeUpLeftReceipts();
    // Re-reads the search list for the filter or the scanned code.
    void RefreshSeekList();
    // "Добавить (F5)": the entry fields' goods.
    void AddGoods();
    // "Оплатить (F6)".
    void Pay();
    // "Сканер штрих-кода (F7)".
    void SetBarcodeMode(bool on);
    // "Обнулить".
    void ClearLines();
    // "Удалить наименование".
    void DeleteLine();
    // Enter in the bar-code field (or a code scanned into the filter).
    void AddScanned(const QString& text);
    // The pickers (Insert, Ctrl+Insert, Shift+F5).
    void PickGoods(int which);
    // A code the scanner read wherever the focus was: one piece (or the
    // weight) is sold at once; the filter, the entry fields and the focus
    // stay as they were. Codes read wrong and unknown codes are said; a burst
    // that is no code at all goes to the field it was typed in.
    TScanDetector::Outcome ScanArrived(const TScanDetector::Scan& scan);
    TScanDetector* scanDetector() const { return m_scanDetector; }

    Query* qryLines = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The keys work the entry fields and add scanned codes.
    friend class TCashierKeys;

    void wire();
    void setUp();
    void seekRowChanged();
    void reloadLines();
    // Writes a corrected line (its message shown when refused); false then.
    bool postLine();
    void showTotals(Money stockSum, Money saleSum, int lines);
    void fieldLeft(QLineEdit* edit);
    void fieldLeftUnguarded(QLineEdit* edit);
    // Adds the goods with the quantity and prices given; false when nothing was added.
    bool addLine(int goods, Money quantity, Money stockPrice, Money percent, Money price, bool checkStock);
    void printReceipt(int receiptKey);
    void focusEntry();
    // The ready state after a line was added or refused: the search field
    // (or the code field in bar-code mode) empty and focused, the full list.
    void readyForNext();
    void addScanned(const QString& text);
    QString settingsEntry() const;
    // The open receipt as this workstation's own until it is paid or
    // discarded (kept in the workstation's settings file, per store).
    void setReceipt(int key);
    void forgetReceipt(int key);
    QList<int> rememberedReceipts() const;
    void writeRememberedReceipts(const QList<int>& keys);
    QString receiptsSettingsKey() const;
    QString moneyText(const QString& format, Money value) const;

    TdtmdlDataStoreProto& m_dm;
    TScanDetector* m_scanDetector = nullptr;
    TCashierSeekList* m_seekList = nullptr;
    TCashierKeys* m_keys = nullptr;
    int m_receiptKey = 0;
    int m_storePrice = 0;
    bool m_useBarcodes = false;
    bool m_autoProd = true;
    bool m_barcodeMode = false;
    bool m_postQueued = false;
    bool m_recalculating = false;
    scancode::WeightLayout m_weightLayout;
    Money m_received;
    QString m_quantityFormat;
    QString m_stockFormat;
    QString m_saleFormat;
    QString m_percentFormat;
};
