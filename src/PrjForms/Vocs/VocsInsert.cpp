/*
 * Provides the base quick-add dialog that inserts one row into the table given by setTableName.
 * AddByName opens the query, appends a row with a fresh key from NextKey, lets PrepareNew fill in
 * defaults, runs the dialog modally and reports the saved key. Confirm is the OK path: BeforePost
 * moves the controls into the row, PostAndCommit writes it, and only then is the dialog accepted.
 * Cancelling or closing drops the row's edits, and every path out of AddByName frees the dialog
 * with deleteLater.
 */
#include "Vocs/VocsInsert.h"

#include "Vocs/Vocs.h"

#include "core/Messages.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "widgets/ErrorMessage.h"
#include "widgets/FormKeys.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TfrmVocsInsert::TfrmVocsInsert(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmFormUseWndParent(owner), m_dm(dm)
{
    auto* layout = new QVBoxLayout(this);
    scrbxFields = new QScrollArea(this);
    scrbxFields->setWidgetResizable(true);
    pnlFields = new QWidget;
    fieldsLayout = new QFormLayout(pnlFields);
    // setWidget hands pnlFields to the scroll area, which becomes its parent.
    scrbxFields->setWidget(pnlFields);
    layout->addWidget(scrbxFields, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("* Обязательные для заполнения поля"), this));
    bottom->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
    qryRecord = new Query(dm.dbMain, this);
    new TFormKeys(this, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Every way of rejecting the dialog, whether Cancel or closing the window, drops the unsaved
    // row.
    connect(this, &QDialog::rejected, this, [this] {
        if (qryRecord->isEditing())
            qryRecord->cancel();
    });
}

TfrmVocsInsert::~TfrmVocsInsert()
{
    // Errors are swallowed because a destructor must not throw. A transaction that is still
    // running is committed after the row is closed.
    try {
        if (qryRecord->isEditing())
            qryRecord->cancel();
        qryRecord->close();
        if (qryRecord->transaction().isActive())
            qryRecord->transaction().commit();
    } catch (...) {
    }
}

bool TfrmVocsInsert::AddByName(const QString& name, int& key)
{
    m_name = name;
    m_saved = false;
    key = 0;
    try {
        // The table name is checked before it is pasted into the SQL text.
        RequireIdentifier(m_tableName);
        qryRecord->sql = QStringList{QStringLiteral("SELECT * FROM %1 WHERE PRKEY=:PRKEY").arg(m_tableName)};
        // The key -1 only gives the query the table's columns; the new row itself comes from
        // insert() below.
        qryRecord->setParam(QStringLiteral("PRKEY"), -1);
        qryRecord->transaction().startIfNeeded();
        qryRecord->open();
        qryRecord->insert();
        qryRecord->field(QStringLiteral("PRKEY")).setValue(m_dm.NextKey(m_tableName));
        PrepareNew();
    } catch (const fb::Error& e) {
        ShowErrorMessage(parentWidget(), e);
        deleteLater();
        return false;
    }
    VocsModal::Run(*this);
    const bool saved = m_saved;
    // The key is read back from the posted row. When the row was not saved, a row still in edit
    // mode is cancelled.
    if (saved)
        key = int(qryRecord->field(QStringLiteral("PRKEY")).asInteger());
    else if (qryRecord->isEditing())
        qryRecord->cancel();
    deleteLater();
    return saved;
}

void TfrmVocsInsert::Confirm()
{
    try {
        // A false result from BeforePost leaves the dialog as it is; the hook has already shown
        // its own message or closed the dialog itself.
        if (!BeforePost())
            return;
        PostAndCommit(*qryRecord);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
        return;
    }
    // m_saved is set before accept() so that AddByName sees it once the modal run ends.
    m_saved = true;
    accept();
}
