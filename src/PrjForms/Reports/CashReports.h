#pragma once

#include "Reports/Report.h"
#include "core/DocKind.h"
#include "Reports/ReportBrowser.h"

// "Отчет по кассе" (OPER.TYP 101): money in and out of the period by day and
// reason with the cash at the end of every day. The first report asks for
// the cash it starts from; each later one starts from the previous report's
// end, which is saved in SUM2. A day's amount lists its money documents.
class TfrmMovementReport : public TfrmReport {
    Q_OBJECT
public:
    TfrmMovementReport(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmMovementReport"); }
    int ReportKind() const override { return DocKind::CashReport; }

protected:
    bool Build() override;
    void WriteRow(reports::SavedReport& row) override;
    void OpenDocumentUnderCursor() override;
    void AfterLoad() override;

private:
    // The cash the report starts from: asked for the first report (a saved
    // one offers its own again when recalculated).
    Money m_startBalance;
};

// "Отчеты по кассе": the cash reports with the cash at their end.
class TfrmMovementReportBrowser : public TfrmReportBrowser {
    Q_OBJECT
public:
    TfrmMovementReportBrowser(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmMovementReportBrowser"); }
    QString caption() const override { return QStringLiteral("Отчеты по кассе"); }
};

// "Анализ хоз. деятельности" (OPER.TYP 103): the nine figures of the period;
// saved with the net income in SUM1. No cell opens anything.
class TfrmAnalysisOfEconomicActivityReport : public TfrmReport {
    Q_OBJECT
public:
    TfrmAnalysisOfEconomicActivityReport(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmAnalysisOfEconomicActivityReport"); }
    int ReportKind() const override { return DocKind::ActivityAnalysis; }

protected:
    bool Build() override;
    void WriteRow(reports::SavedReport& row) override;
};

// "Анализ хозяйственной деятельности": the analyses with their net income.
class TfrmDocsBrowserAnalysisOfEconomicActivity : public TfrmReportBrowser {
    Q_OBJECT
public:
    TfrmDocsBrowserAnalysisOfEconomicActivity(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmDocsBrowserAnalysisOfEconomicActivity"); }
    QString caption() const override { return QStringLiteral("Анализ хозяйственной деятельности"); }
};

// "Реализация услуг" (OPER.TYP 12): the services sold in the period by group;
// a service's cell lists its outgoing documents.
class TfrmRealizUslugReport : public TfrmReport {
    Q_OBJECT
public:
    TfrmRealizUslugReport(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmRealizUslugReport"); }
    int ReportKind() const override { return DocKind::ServicesReport; }

protected:
    bool Build() override;
    void OpenDocumentUnderCursor() override;
};

// "Реализация услуг": the services reports with the day, month and year they start.
class TfrmRealizUslugBrowser : public TfrmOborotBrowser {
    Q_OBJECT
public:
    TfrmRealizUslugBrowser(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmRealizUslugBrowser"); }
    QString caption() const override { return QStringLiteral("Реализация услуг"); }
};
