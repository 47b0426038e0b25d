#pragma once

#include "Doc/Browsers/DBGridSelect.h"
#include "Reports/Report.h"
#include "reports/PartnerGoods.h"
#include "reports/PartnersReport.h"

class QMenu;
class QToolButton;

// The settlement report with the partners of one kind: balances carried
// from the previous report, the period's goods and payments. The first
// report of a kind carries opening balances typed by hand ("Сальдо": correct
// a partner's opening balance, add a partner), which "Пересчитать" keeps.
class TfrmPartnersReport : public TfrmReport {
    Q_OBJECT
public:
    TfrmPartnersReport(TdtmdlDataStoreProto& dm, const reports::PartnersReportKind& kind, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmPartnersReport"); }
    int ReportKind() const override { return m_kind.reportKind; }
    const reports::PartnersReportKind& kind() const { return m_kind; }

    // "Корректировать начальное сальдо" on the current row.
    void CorrectOpeningBalance();
    // "Добавить партнера": a partner picked in the kind's catalog.
    void AddPartner();
    // The pick of "Добавить партнера"; tests put their own in place.
    std::function<bool(int& partnerKey, QString& name)> pickPartner;

    QAction* actSaldo = nullptr;
    QToolButton* btnSaldo = nullptr;
    QMenu* pmnSaldo = nullptr;
    QAction* mnitCorrectSaldo = nullptr;
    QAction* mnitAddPartner = nullptr;

protected:
    bool Build() override;
    void GridShown() override;
    void OpenDocumentUnderCursor() override;

private:
    bool pickFromCatalog(int& partnerKey, QString& name);

    const reports::PartnersReportKind& m_kind;
};

class TfrmIncomeReport : public TfrmPartnersReport {
    Q_OBJECT
public:
    TfrmIncomeReport(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    QString className() const override { return QStringLiteral("TfrmIncomeReport"); }
};

class TfrmIssueReport : public TfrmPartnersReport {
    Q_OBJECT
public:
    TfrmIssueReport(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    QString className() const override { return QStringLiteral("TfrmIssueReport"); }
};

// "Выберите документ": the goods documents or payments behind a partner's
// figure; "Открыть" opens the chosen one (a buyer's payments open nothing).
class TfrmSelectPartnersRepDoc : public TfrmDBGridSelect {
    Q_OBJECT
public:
    TfrmSelectPartnersRepDoc(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmSelectPartnersRepDoc"); }

    static void Execute(TdtmdlDataStoreProto& dm, QWidget* owner, const reports::PartnersReportKind& kind,
                        reports::PartnerCell cell, int partnerKey, const QDate& start, const QDate& end, int storePrice);
};

// "Итоги": the period's sales, their cost and the mark-up; computed once.
class TfrmItogs : public TfrmReport {
    Q_OBJECT
public:
    TfrmItogs(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmItogs"); }
    int ReportKind() const override { return 0; }
    bool IsSaved() const override { return false; }

protected:
    bool Build() override;
};

// The goods received from a supplier or shipped to a buyer in a period, the
// partner picked after the period; computed once.
class TfrmPartnerGoods : public TfrmReport {
    Q_OBJECT
public:
    TfrmPartnerGoods(TdtmdlDataStoreProto& dm, bool buyer, QWidget* owner = nullptr);

    int ReportKind() const override { return 0; }
    bool IsSaved() const override { return false; }
    int partner() const { return m_partner; }

    // The partner pick; tests put their own in place.
    std::function<bool(int& partnerKey, QString& name)> pickPartner;

protected:
    bool AskParameters() override;
    bool Build() override;
    QString SheetName() const override { return QStringLiteral("Отчет"); }

private:
    bool m_buyer;
    int m_partner = 0;
    QString m_partnerName;
};

class TfrmSupplierGoods : public TfrmPartnerGoods {
    Q_OBJECT
public:
    TfrmSupplierGoods(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr) : TfrmPartnerGoods(dm, false, owner) { }
    QString className() const override { return QStringLiteral("TfrmSupplierGoods"); }
};

class TfrmBuyerGoods : public TfrmPartnerGoods {
    Q_OBJECT
public:
    TfrmBuyerGoods(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr) : TfrmPartnerGoods(dm, true, owner) { }
    QString className() const override { return QStringLiteral("TfrmBuyerGoods"); }
};

// Opens a window computed once (a new one each time) for the main window's command.
template <class T>
void OpenComputedReport(TdtmdlDataStoreProto& dm, QWidget* owner)
{
    auto* window = new T(dm, owner);
    if (!window->OpenReport(std::make_unique<TDocInfo>()))
        window->deleteLater();
}
