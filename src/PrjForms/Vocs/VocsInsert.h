#pragma once

#include "widgets/WindowBases.h"

class QFormLayout;
class QPushButton;
class QScrollArea;
class Query;
class TdtmdlDataStoreProto;

// The quick-add dialog: a new row of one table with a few fields, opened where
// a typed name is not found. It frees itself when it closes.
class TfrmVocsInsert : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    TfrmVocsInsert(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmVocsInsert() override;

    QString className() const override { return QStringLiteral("TfrmVocsInsert"); }

    // Opens the dialog for a new row named name. Returns true and the key of
    // the saved row when the user confirmed and the row was saved.
    virtual bool AddByName(const QString& name, int& key);

    // "OK": saves the row; the dialog closes confirmed. A refused save is shown
    // and the dialog stays open for correction.
    void Confirm();

    QScrollArea* scrbxFields = nullptr;
    QWidget* pnlFields = nullptr;
    QFormLayout* fieldsLayout = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    Query* qryRecord = nullptr;

protected:
    // Fills the new row's defaults (the key is set already).
    virtual void PrepareNew() { }
    // Moves the controls' values into the row before it is saved; false stops the save.
    virtual bool BeforePost() { return true; }
    void setTableName(const QString& table) { m_tableName = table; }
    TdtmdlDataStoreProto& dataModule() const { return m_dm; }
    const QString& givenName() const { return m_name; }

private:
    TdtmdlDataStoreProto& m_dm;
    QString m_tableName;
    QString m_name;
    bool m_saved = false;
};
