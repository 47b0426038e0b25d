#pragma once

#include "Doc/Editor/DocOperDetailGoods.h"
#include "core/DocKind.h"
#include "Doc/Issue/IssueSheet.h"
#include "core/Money.h"

#include <memory>

class QGroupBox;
class QLineEdit;

// The outgoing goods document ("Расход", OPER.TYP 2): a buyer, the date, a
// comment and lines that lower the stock. UCH is the stock price of the goods
// when they go out (never typed), PROD the release price and PERC the
// difference: a discount in a sale-price store, a mark-up in a
// purchase-price store. In a purchase-price store goods that may not go
// negative are issued receipt by receipt, each line at its receipt's price.
class TfrmDocOperDetailIssue : public TfrmDocOperDetailGoods {
    Q_OBJECT
public:
    TfrmDocOperDetailIssue(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocOperDetailIssue() override;

    QString className() const override { return QStringLiteral("TfrmDocOperDetailIssue"); }

    void InitEditor() override;
    void ShowHeader() override;
    void BeforeSave() override;
    void SetEditable(bool on) override;
    // The number after the newest numbered outgoing document ("IssueAutoNum").
    void InitNewHeader() override;
    bool NumbersNewDocuments() override;
    void Correct() override;
    // A new document's delivered quantities are kept with "Сохранить" and
    // taken back when it is closed without it.
    void DiscardUnsaved() override;
    TfrmVocsInsert* PartnerCatalogClass() override;
    int PartnerKind() const override { return 2; }
    // The buyers, never the cash buyer of receipts (-2).
    void LoadPartners() override;
    void ApplyLineFormats(TfrmDetail& frame) override;
    void GoodsPicked(TfrmDetail_DETAIL& frame) override;
    void EnableAddCommands() override;

    virtual void ShowDocumentTotals(TfrmDetail& frame);
    virtual bool ChooseGoodsByName(QString& values);
    virtual bool ChooseGoodsByCode(QString& values);
    virtual bool ChooseGoodsFromGroup(QString& values);
    virtual bool ChooseService(QString& values);
    // "Из заявок": the buyer's open request lines, as far as the stock goes.
    virtual void ShipFromRequests();

    // The price of the current new line, whose UCH is the stock price: the
    // buyer's last discount or mark-up on the goods ("Store_IssueAutoProd"),
    // else the catalog price of an article with a costing, else none.
    void ApplyAutoDiscount(int goods);
    // Issues the quantity receipt by receipt (purchase-price store), one line
    // per receipt at its purchase price, all at one release price; returns
    // what is left to issue.
    Money SplitByReceipts(int goods, Money quantity);
    // Adds goods through one of the choosing operations ("Добавить" menu).
    void AddGoods(bool (TfrmDocOperDetailIssue::*choose)(QString&));
    // "Добавить услугу".
    void AddService();
    // "Экспортировать в Excel-документ".
    void ExportToSpreadsheet();
    // The document as the spreadsheet and the exchange files show it.
    IssueSheetData CollectSheetData();
    // Sends the document to the buyer through the exchange buffer (0 folder, 1 FTP, 2 USB).
    void ExportToExchange(int transport);
    // The buffer items are enabled when the buyer has an export identifier
    // or the user may open the options.
    void EnableExchangeExport();

    QAction* mnitAddService = nullptr;
    QAction* actShipRequests = nullptr; // "Из заявок"
    QAction* actExport = nullptr;
    QMenu* ppmnExport = nullptr;
    QAction* mnitExportSpreadsheet = nullptr;
    QAction* mnitExportLocal = nullptr;
    QAction* mnitExportFtp = nullptr;
    QAction* mnitExportFlash = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Appends a line without the picking panel: the goods at the stock card's
    // price (or the given UCH) and the quantity; the caller sets the price.
    void AppendIssueLine(int goods, Money quantity, const Money* stockPrice = nullptr);
    // Writes the new line; false when the database refused it (the frame has
    // shown why) and the line was dropped.
    bool WriteNewLine();
    int partner() const;

    // The delivered quantities of a new document's shipped requests, until
    // the document is saved or discarded.
    std::unique_ptr<fb::Transaction> m_newDeliveries;
};
