#pragma once

#include "Vocs/Vocs.h"

class QCheckBox;

// The reasons of money movement (table REASONS) of one kind: the catalog page
// "Типы платежей" (kind 1, money received). A name beginning with "?" hides
// the reason from the money editor's reason box.
class TfrmVocsReasons : public TfrmVocs {
    Q_OBJECT
public:
    TfrmVocsReasons(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmVocsReasons"); }
    QString caption() const override { return QStringLiteral("Типы платежей"); }

    // REASONS.TYP of the rows listed: 1 money received, 2 money paid out.
    int reasonKind() const { return m_kind; }

    QLineEdit* edtReason = nullptr;

protected:
    int FilterLength() const override { return 100; }
    TfrmVocsReasons(TdtmdlDataStoreProto& dm, QWidget* owner, int reasonKind, const QString& nameCaption);

    void BuildSelectSQL() override;
    void SetSelectParams() override;
    void NewRecord() override;
    bool BeforePost() override;
    QList<TGridColumn> GridColumns() const override;

private:
    int m_kind;
    QString m_nameCaption;
};

// "Типы расходов": reasons of money paid out (kind 2) with the box "Затраты"
// (FEXPENCE 1: the expense counts as costs); a new reason counts as costs.
class TfrmVocsReasonsIssue : public TfrmVocsReasons {
    Q_OBJECT
public:
    TfrmVocsReasonsIssue(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmVocsReasonsIssue"); }
    QString caption() const override { return QStringLiteral("Типы расходов"); }

    QCheckBox* chkExpence = nullptr;

protected:
    void NewRecord() override;
    void PrepareRecord() override;

private:
    bool m_loading = false;
};
