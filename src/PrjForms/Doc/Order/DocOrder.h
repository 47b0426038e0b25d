#pragma once

#include "Doc/Editor/DocOperDetailGoods.h"
#include "core/DocKind.h"
#include "core/Money.h"

class QMenu;
namespace trade {
struct ImportedLine;
}

// The customer request ("Заявка", OPER.TYP 9): a buyer and the goods asked
// for, with the quantity asked (KOL), the quantity delivered so far by
// outgoing documents (KOL2, never changed here) and the price offered. It
// moves no stock. A request is in work (INT1 1) or postponed (0) and can be
// put into the archive for good (INT2 1); each line is open (INT1 1) until it
// is closed with F3, and only open lines of requests in work are delivered.
//
// New lines take the base price (UCH) from the combined price list, else the
// stock price, and then the buyer's last discount (mark-up in a
// purchase-price store) on the goods when "Store_IssueAutoProd" is on.
class TfrmDocOrder : public TfrmDocOperDetailGoods {
    Q_OBJECT
public:
    TfrmDocOrder(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocOrder() override;

    QString className() const override { return QStringLiteral("TfrmDocOrder"); }

    void InitEditor() override;
    void ConfigureQueries() override;
    void InitNewHeader() override;
    void ApplyMode() override;
    void SetEditable(bool on) override;
    void UpdateTitle() override;
    void ApplyLineFormats(TfrmDetail& frame) override;
    void GoodsPicked(TfrmDetail_DETAIL& frame) override;
    TfrmVocsInsert* PartnerCatalogClass() override;
    int PartnerKind() const override { return 2; }

    // "Отложить" / "Продолжить".
    void TogglePostponed();
    // "В архив" (asks first).
    void PutIntoArchive();
    // "Закрыть / открыть позицию" (F3).
    void ToggleLineOpen();
    // "Импортировать из файла Microsoft Excel или OpenOffice.org Calc".
    void ImportFromSpreadsheet();
    // Appends the imported lines (goods key -1: skipped); with importPrice the
    // offered prices are the file's, else those of the price list.
    void AddImportedLines(const QList<trade::ImportedLine>& lines, bool importPrice);

    // The base price from the combined price list, else the stock price.
    void PriceFromList(int goods);
    // The buyer's last discount or mark-up on the goods ("Store_IssueAutoProd").
    void ApplyBuyerDiscount(int goods);

    // The request's buyer (LPART), 0 without one.
    int buyer() const;
    // INT1 and INT2 of the header.
    bool inWork() const;
    bool archived() const;

    // The line grid's columns as designed: name with unit, unit (hidden),
    // "Заявил", "Получил", base price, its sum, percent, offered price, its sum.
    static QList<struct TGridColumn> LineColumns(bool purchasePrices);

    QAction* actPostpone = nullptr; // "Отложить" / "Продолжить"
    QAction* actArchive = nullptr; // "В архив"
    QAction* mnitToggleLine = nullptr; // "Закрыть / открыть позицию" (F3)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRequestTotals(TfrmDetail& frame);
    void SetRequestColumns(TfrmDetail& frame);
    bool lineClosed(int row) const;
};

// The program's upgrade step 4.25 resets every user's layout of the request
// editor's line grid to this design (SetRequestEditorLayout).
void RegisterRequestLayoutReset();
// Writes the design layout of the request editor's line grid into a settings text.
void WriteRequestLineLayout(QString& settings);
