/*
 * Shows the enabled print forms for one key as radio buttons and runs a callback from the caller
 * that prints the checked form, with or without preview. setKey fills the buttons from the stored
 * options; each button's group id is its position, so itemIndex and chosenClass refer to the same
 * list entry. ArrangeList then checks a button and lays the list out in columns that fit the
 * screen. The Execute variants store the callback and caller before showing the dialog, and Print
 * and ExecuteDirect call that callback. PrintStandardForms and PrintReportForms wrap report
 * classes into printers and run the one whose class matches the choice.
 */
#include "print/forms/SelectPrintType.h"

#include "core/UserError.h"
#include "options/PrintForms.h"
#include "options/StoreOptions.h"
#include "print/forms/Forms.h"
#include "widgets/ErrorMessage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

TfrmSelectPrintType::FormChoice& FormChoiceHook()
{
    static TfrmSelectPrintType::FormChoice choice;
    return choice;
}

TfrmSelectPrintType::Runner& RunnerHook()
{
    static TfrmSelectPrintType::Runner runner;
    return runner;
}

constexpr int RowPitch = 17;

} // namespace

TfrmSelectPrintType::TfrmSelectPrintType(TdtmdlDataStoreProto& dm, QWidget* owner) : QDialog(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmSelectPrintType"));
    setWindowTitle(QStringLiteral("Выберите режим печати"));
    m_group = new QGroupBox(QStringLiteral(" Перечень печатных форм "), this);
    m_grid = new QGridLayout(m_group);
    m_grid->setVerticalSpacing(2);
    m_radio = new QButtonGroup(this);
    m_noPreview = new QCheckBox(QStringLiteral("Печать без предварительного просмотра"), this);
    m_noPreview->setChecked(true);
    m_noPreview->installEventFilter(this);
    m_print = new QPushButton(QStringLiteral("Печать"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_change = new QPushButton(QStringLiteral("Изменить перечень"), this);
    m_print->setDefault(true);
    // The change button appears only when a FormChoice hook is set; ExecuteFixed hides it in any
    // case.
    m_change->setVisible(bool(FormChoiceHook()));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_change);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group, 1);
    layout->addWidget(m_noPreview);
    layout->addLayout(buttons);

    connect(m_print, &QPushButton::clicked, this, &TfrmSelectPrintType::Print);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_change, &QPushButton::clicked, this, &TfrmSelectPrintType::ChangeList);
}

void TfrmSelectPrintType::SetFormChoice(FormChoice choice)
{
    FormChoiceHook() = std::move(choice);
}

void TfrmSelectPrintType::SetRunner(Runner runner)
{
    RunnerHook() = std::move(runner);
}

void TfrmSelectPrintType::setKey(const QString& key)
{
    m_key = key;
    fill();
}

void TfrmSelectPrintType::fill()
{
    // Old buttons leave the group before they are deleted, so ids for the new buttons start again
    // at 0.
    for (QRadioButton* b : m_buttons) {
        m_radio->removeButton(b);
        delete b;
    }
    m_buttons.clear();
    const QStringList forms = EnabledPrintForms(StoreOptions::Snapshot(m_dm), m_key); // throws when none
    for (const QString& caption : forms) {
        auto* b = new QRadioButton(caption, m_group);
        b->installEventFilter(this);
        // The id equals the position in m_buttons; chosenClass relies on this through itemIndex.
        m_radio->addButton(b, int(m_buttons.size()));
        m_buttons << b;
    }
}

void TfrmSelectPrintType::ArrangeList(int index)
{
    // value() returns null for an index out of range, so then no button is checked.
    if (QRadioButton* b = m_buttons.value(index))
        b->setChecked(true);
    const int n = int(m_buttons.size());
    const QScreen* screen = this->screen();
    // 768 is used when the dialog has no screen yet.
    const int screenHeight = screen ? screen->availableGeometry().height() : 768;
    const int usable = screenHeight - 200;
    int perColumn = n;
    // E.g. on a 768-pixel screen usable is 568; 40 forms need 680, so perColumn is 568 / 17 = 33,
    // and buttons 33 to 39 form a second column.
    if (RowPitch * n > usable)
        perColumn = std::max(1, usable / RowPitch);
    for (int i = 0; i < n; ++i) {
        m_grid->removeWidget(m_buttons[i]);
        m_grid->addWidget(m_buttons[i], i % perColumn, i / perColumn);
    }
    // The row just below the buttons takes all the stretch, which keeps the buttons at the top.
    for (int r = 0; r <= perColumn; ++r)
        m_grid->setRowStretch(r, r == perColumn ? 1 : 0);
    // Several columns maximize the window; one column sizes it to the list, e.g. 10 forms give 17
    // * 10 + 160 = 330 pixels, and centres it.
    if (perColumn < n) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        resize(std::max(width(), 420), RowPitch * n + 160);
        if (screen)
            move(screen->availableGeometry().center() - rect().center());
    }
}

int TfrmSelectPrintType::run()
{
    if (RunnerHook())
        return RunnerHook()(*this);
    return exec();
}

int TfrmSelectPrintType::Execute(int index, Callback callback, QWidget* caller)
{
    m_callback = std::move(callback);
    m_caller = caller;
    ArrangeList(index);
    return run();
}

int TfrmSelectPrintType::ExecuteFixed(int index, Callback callback, QWidget* caller)
{
    m_change->setVisible(false);
    return Execute(index, std::move(callback), caller);
}

void TfrmSelectPrintType::ExecuteDirect(Callback callback, QWidget* caller)
{
    m_callback = std::move(callback);
    m_caller = caller;
    ArrangeList(0);
    // No dialog is shown: the callback runs once with the first form checked.
    if (m_callback)
        m_callback(m_caller, *this);
}

int TfrmSelectPrintType::itemIndex() const
{
    // -1 when no button is checked.
    return m_radio->checkedId();
}

bool TfrmSelectPrintType::withoutPreview() const
{
    return m_noPreview->isChecked();
}

QString TfrmSelectPrintType::chosenClass() const
{
    return EnabledPrintFormClass(StoreOptions::Snapshot(m_dm), m_key, itemIndex());
}

void TfrmSelectPrintType::Print()
{
    try {
        if (m_callback)
            m_callback(m_caller, *this);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
    // With several forms the dialog stays open after printing, so more can be printed; with one
    // form it closes, even after an error.
    if (m_buttons.size() == 1)
        accept();
}

void TfrmSelectPrintType::ChangeList()
{
    try {
        // A hook that returns false means the list was not changed, and the buttons stay as they
        // are.
        if (!FormChoiceHook() || !FormChoiceHook()(this, m_dm))
            return;
        fill();
        ArrangeList(0);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

bool TfrmSelectPrintType::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_noPreview) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down) {
                focusNextChild();
                return true;
            }
            // The apostrophe key is swallowed on the checkbox.
            if (key->text() == QStringLiteral("'"))
                return true;
        } else if (m_buttons.contains(static_cast<QRadioButton*>(watched))
                   && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter on a form clicks Печать, taking the same path as the button.
            m_print->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PrintStandardForms(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& key, const TDocInfoOper& request,
                        const QStringList& accepted)
{
    PrintedForms printed;
    // Every accepted class gets the same request.
    for (const QString& reportClass : accepted)
        printed.append({reportClass, request});
    PrintStandardForms(dm, owner, key, printed);
}

void PrintStandardForms(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& key, const PrintedForms& printed)
{
    FormPrinters printers;
    for (const auto& [reportClass, request] : printed) {
        printers.append({reportClass, [&dm, reportClass, request](bool direct) {
                             // The form is created anew on each call of the printer.
                             std::unique_ptr<TqrepOper> form = CreateDocumentForm(reportClass, dm);
                             if (!form)
                                 throw UserError(QStringLiteral("Печатная форма не найдена"));
                             form->PrintDocument(request, direct);
                         }});
    }
    PrintReportForms(dm, owner, key, printers);
}

void PrintReportForms(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& key, const FormPrinters& printers)
{
    try {
        TfrmSelectPrintType dialog(dm, owner);
        dialog.setKey(key);
        dialog.ExecuteFirst(
            [printers](QWidget*, TfrmSelectPrintType& d) {
                const QString reportClass = d.chosenClass();
                // The first printer whose class string equals the chosen class prints; no match
                // throws.
                for (const auto& [accepted, print] : printers) {
                    if (accepted == reportClass) {
                        print(d.withoutPreview());
                        return;
                    }
                }
                throw UserError(QStringLiteral("Печатная форма не найдена"));
            },
            owner);
    } catch (const std::exception& e) {
        // Errors from setKey, such as no enabled forms, and from the dialog itself are shown to
        // the owner rather than thrown.
        ShowErrorMessage(owner, e);
    }
}
