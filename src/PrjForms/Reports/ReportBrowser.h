#pragma once

#include "Doc/Browsers/DocBrowser.h"

// The journal of the saved reports of one kind over the shared period,
// newest first. "Новый" opens the kind's report window on a new report,
// "Открыть" (Enter, double click) on the current one; the window refreshes
// the journal on its report when it closes.
class TfrmReportBrowser : public TfrmDocBrowser {
    Q_OBJECT
public:
    TfrmReportBrowser(TdtmdlDataStoreProto& dm, int reportKind, const QString& reportWindowClass, QWidget* owner = nullptr);
    ~TfrmReportBrowser() override;

    QString className() const override { return QStringLiteral("TfrmReportBrowser"); }

    int reportKind() const { return m_kind; }
    void BuildQuery() override;

protected:
    // Columns a kind adds to the statement (after O.SUM2), each with its ",".
    virtual QString ExtraColumns() const { return QString(); }
    // The grid shows "Дата", "Конечная дата" and the day, month (by its name)
    // and year of the first day, worked out by the server.
    void ShowMonthColumns();
    // Shows these fields as money ("#0.00") whenever the statement opens.
    void ShowAsMoney(const QStringList& fields);

private:
    int m_kind;
    bool m_monthColumns = false;
};

// "Товарные отчёты": the goods reports with their balance and totals.
class TfrmGoodsReportBrowser : public TfrmReportBrowser {
    Q_OBJECT
public:
    TfrmGoodsReportBrowser(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmGoodsReportBrowser"); }
    QString caption() const override { return QStringLiteral("Товарные отчёты"); }

protected:
    QString ExtraColumns() const override;
};

// "Оборотно-сальдовые ведомости": the turnover sheets with the day, month
// and year they start.
class TfrmOborotBrowser : public TfrmReportBrowser {
    Q_OBJECT
public:
    TfrmOborotBrowser(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmOborotBrowser"); }
    QString caption() const override { return QStringLiteral("Оборотно-сальдовые ведомости"); }

protected:
    // The same journal for another monthly report kind.
    TfrmOborotBrowser(TdtmdlDataStoreProto& dm, int reportKind, const QString& reportWindowClass, QWidget* owner);
};

// "Отчёты по поставщикам": the supplier settlement reports.
class TfrmIncomeReportBrowser : public TfrmReportBrowser {
    Q_OBJECT
public:
    TfrmIncomeReportBrowser(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmIncomeReportBrowser"); }
    QString caption() const override { return QStringLiteral("Отчёты по поставщикам"); }
};

// "Отчёты по покупателям": the buyer settlement reports.
class TfrmIssueReportBrowser : public TfrmReportBrowser {
    Q_OBJECT
public:
    TfrmIssueReportBrowser(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmIssueReportBrowser"); }
    QString caption() const override { return QStringLiteral("Отчёты по покупателям"); }
};
