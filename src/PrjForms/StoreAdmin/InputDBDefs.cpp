/*
 * Builds the dialog that asks for a new store's caption and for the folder its database is to be
 * kept in. The caption field is capped at the length the master list holds. The folder can be
 * typed, or picked through m_picker, which starts as the system's directory dialog and can be
 * swapped; a picked folder loses its trailing separators. An event filter on both fields turns
 * Enter into a move to "OK", so the dialog is only accepted from that button. storeCaption and
 * folder read the fields back once the dialog has ended.
 */
#include "StoreAdmin/InputDBDefs.h"

#include "db/MasterDatabase.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Strips every trailing '/' or '\' but stops at one character, so a bare "/" survives as it is;
// for example "D:/Stores//" becomes "D:/Stores".
QString withoutTrailingSeparator(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QString systemFolderPicker(QWidget* parent, const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

} // namespace

// The picker member starts as the system dialog; setFolderPicker can replace it at any time before
// chooseFolder runs.
TfrmInputDBDefs::TfrmInputDBDefs(const QString& caption, const QString& folder, QWidget* parent)
    : QDialog(parent), m_picker(systemFolderPicker)
{
    setObjectName(QStringLiteral("frmInputDBDefs"));
    setWindowTitle(QStringLiteral("Создание нового склада"));

    auto* captionLabel = new QLabel(QStringLiteral("Название нового склада:"), this);
    m_caption = new QLineEdit(caption, this);
    m_caption->setObjectName(QStringLiteral("edtCaption"));
    // No longer than the master list holds.
    m_caption->setMaxLength(MasterDatabase::CaptionMaxLength);
    captionLabel->setBuddy(m_caption);

    auto* folderLabel = new QLabel(QStringLiteral("Папка для хранения базы данных:"), this);
    m_folder = new QLineEdit(folder, this);
    m_folder->setObjectName(QStringLiteral("edtFolder"));
    folderLabel->setBuddy(m_folder);
    m_choose = new QPushButton(QStringLiteral("Выбрать..."), this);
    m_choose->setObjectName(QStringLiteral("btnChoose"));
    // Not auto-default, so Enter while "Выбрать..." has focus does not open the picker again.
    m_choose->setAutoDefault(false);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setAutoDefault(false);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_choose);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(captionLabel);
    layout->addWidget(m_caption);
    layout->addSpacing(6);
    layout->addWidget(folderLabel);
    layout->addLayout(folderRow);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    // Fixed width of 420, with only the height the layout asks for.
    resize(420, sizeHint().height());

    // Enter in a field only moves to "OK"; Enter on "OK" accepts.
    m_caption->installEventFilter(this);
    m_folder->installEventFilter(this);

    connect(m_choose, &QPushButton::clicked, this, &TfrmInputDBDefs::chooseFolder);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmInputDBDefs::storeCaption() const
{
    return m_caption->text();
}

QString TfrmInputDBDefs::folder() const
{
    return m_folder->text();
}

void TfrmInputDBDefs::chooseFolder()
{
    // The picker opens at whatever the folder field holds now; an empty result counts as cancelled
    // and leaves the field untouched.
    const QString chosen = m_picker(this, QStringLiteral("Выберите папку для хранения базы данных"), m_folder->text());
    if (!chosen.isEmpty())
        m_folder->setText(withoutTrailingSeparator(chosen));
}

bool TfrmInputDBDefs::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the two text fields are intercepted; every other event goes on to
    // QDialog's own filter.
    if ((watched == m_caption || watched == m_folder) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true swallows the key, so QDialog never sees this Enter as an accept;
            // focus moves to "OK" instead.
            m_ok->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
