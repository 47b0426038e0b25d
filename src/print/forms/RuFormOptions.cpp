/*
 * Dialogs that edit a printed form's extra parameters, which are stored as entries of the value
 * list in the ETC column of the document's partner card. Each subclass constructor adds its fields
 * with addLine, addMemo, addCheck and addGroup, and each field is registered under its list key.
 * LoadData then fills the fields from the partner row and records what it loaded. Execute shows
 * the dialog, and accept saves through SaveData only the entries whose value changed. Fields must
 * exist before LoadData, which reads only registered keys, and Prefill runs last so it sees the
 * loaded text.
 */
#include "print/forms/RuFormOptions.h"

#include "core/UserError.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "widgets/ErrorMessage.h"
#include "widgets/FormKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Holds the runner given to SetRunner; it is empty until then, so Execute falls back to exec(). As
// a function-local static it is built on first use, whichever of SetRunner and Execute comes
// first.
TfrmOptions_Issue_ru::Runner& RunnerHook()
{
    static TfrmOptions_Issue_ru::Runner runner;
    return runner;
}

// The message handed to WriteRowListValues for the case where the partner card is being changed on
// another workstation at save time.
const QString PartnerBusy = QStringLiteral(
    "Не удалось сохранить параметры печатной формы: карточку фирмы в это же время изменяют на другом рабочем месте.\r"
    "Повторите сохранение немного позже.");

QLabel* Hint(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

} // namespace

TfrmOptions_Issue_ru::TfrmOptions_Issue_ru(TdtmdlDataStoreProto& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setWindowTitle(QStringLiteral("Настройка параметров печатной формы"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QLabel(QStringLiteral("Параметры печатной формы"), this);
    QFont f = top->font();
    f.setBold(true);
    top->setFont(f);
    layout->addWidget(top);
    // Tight rows: the transport waybill's eleven fields with their hints
    // stay within a 1366 × 768 screen, title bar and task bar included.
    layout->setSpacing(4);
    // Column 0 holds captions and column 1 the fields, stretched to take the spare width; the add
    // methods append rows at rowCount().
    m_grid = new QGridLayout;
    m_grid->setColumnStretch(1, 1);
    m_grid->setVerticalSpacing(2);
    layout->addLayout(m_grid, 1);
    m_ok = new QPushButton(QStringLiteral("ОК"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TfrmOptions_Issue_ru::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    new TFormKeys(this, m_ok, m_cancel);
    // A height of 0 leaves the height to the layout's minimum; showEvent grows it for wrapped
    // hints.
    resize(640, 0);
}

void TfrmOptions_Issue_ru::SetRunner(Runner runner)
{
    // Static for all dialogs of this kind: one runner replaces exec() for every later Execute
    // until it is reset.
    RunnerHook() = std::move(runner);
}

void TfrmOptions_Issue_ru::addGroup(const QString& caption)
{
    auto* label = new QLabel(caption, this);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    m_grid->addWidget(label, m_grid->rowCount(), 0, 1, 2);
}

QLineEdit* TfrmOptions_Issue_ru::addLine(const QString& key, const QString& caption, const QString& hint)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(key);
    // rowCount() is one past the last used row. A hint takes row + 1, so the next field lands at
    // row + 2.
    const int row = m_grid->rowCount();
    m_grid->addWidget(new QLabel(caption, this), row, 0);
    m_grid->addWidget(edit, row, 1);
    if (!hint.isEmpty())
        m_grid->addWidget(Hint(hint, this), row + 1, 1);
    m_entries.append({key, edit, {}});
    return edit;
}

QPlainTextEdit* TfrmOptions_Issue_ru::addMemo(const QString& key, const QString& caption, const QString& note)
{
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(key);
    // With this set, the Tab that eventFilter sends moves focus instead of inserting a tab
    // character.
    memo->setTabChangesFocus(true);
    // Three text lines plus 12 px for the frame and margins.
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 3 + 12);
    // Routes this field's key presses through the dialog's eventFilter, which turns Enter into
    // Tab.
    memo->installEventFilter(this);
    const int row = m_grid->rowCount();
    m_grid->addWidget(new QLabel(caption, this), row, 0, Qt::AlignTop);
    m_grid->addWidget(memo, row, 1);
    if (!note.isEmpty())
        m_grid->addWidget(Hint(note, this), row + 1, 1);
    m_entries.append({key, memo, {}});
    return memo;
}

QCheckBox* TfrmOptions_Issue_ru::addCheck(const QString& key, const QString& caption)
{
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(key);
    m_grid->addWidget(box, m_grid->rowCount(), 0, 1, 2);
    m_entries.append({key, box, {}});
    return box;
}

bool TfrmOptions_Issue_ru::eventFilter(QObject* watched, QEvent* event)
{
    // In a multi-line field Enter moves on, as in the other fields, and puts
    // no line break in the text.
    if (event->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Enter is taken, from the main keyboard or the keypad (the keypad flag is
        // masked out); Shift+Enter or Ctrl+Enter still reach the editor.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The synthesized Tab goes to the editor itself, which passes focus on because
            // tab-changes-focus is set; returning true keeps the Enter away from the editor.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(watched, &tab);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmOptions_Issue_ru::showEvent(QShowEvent* event)
{
    // The minimum height of a layout leaves out the extra lines of its
    // word-wrapped labels: the height they take at this width is asked for.
    if (layout() && layout()->hasHeightForWidth()) {
        const int needed = layout()->totalHeightForWidth(width());
        // The dialog only grows here; a taller size set before showing is kept.
        if (needed > height())
            resize(width(), needed);
    }
    QDialog::showEvent(event);
}

QWidget* TfrmOptions_Issue_ru::fieldOf(const QString& key) const
{
    // The first entry with the key wins. An unknown key gives nullptr, so value() returns an empty
    // string and setValue() does nothing.
    for (const Entry& e : m_entries)
        if (e.key == key)
            return e.widget;
    return nullptr;
}

QString TfrmOptions_Issue_ru::value(const QString& key) const
{
    QWidget* w = fieldOf(key);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        return memo->toPlainText();
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return box->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    return {};
}

void TfrmOptions_Issue_ru::setValue(const QString& key, const QString& text)
{
    QWidget* w = fieldOf(key);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        memo->setPlainText(text);
    else if (auto* box = qobject_cast<QCheckBox*>(w))
        box->setChecked(text == u"Y");
}

void TfrmOptions_Issue_ru::LoadData(int operKey)
{
    TPrivateQuery q(m_dm);
    // The partner is the card in the document's LPART column; its ETC holds the value list.
    q->sql = QStringList{QStringLiteral("SELECT P.PRKEY,P.ETC FROM OPER O, PARTS P WHERE O.PRKEY=:PRKEY AND P.PRKEY=O.LPART")};
    q->setParam(QStringLiteral("PRKEY"), operKey);
    q->open();
    QString list;
    // -1 marks a document with no partner row. All fields then load empty, boxes unchecked, and
    // SaveData writes nothing.
    m_partner = -1;
    if (!q->eof()) {
        m_partner = q->field(QStringLiteral("PRKEY")).asInteger();
        list = q->field(QStringLiteral("ETC")).asString();
    }
    q.free();
    for (Entry& e : m_entries) {
        // e.loaded keeps the stored text so SaveData can tell edits from untouched fields. For a
        // box it is replaced below by its Y/N reading: an absent entry loads as "", shows
        // unchecked and then compares equal to "N", so it is not written back.
        e.loaded = ReadListValue(list, e.key);
        setValue(e.key, e.loaded);
        // A check box stands for "Y" or "N"; an absent entry reads as "N".
        if (qobject_cast<QCheckBox*>(e.widget))
            e.loaded = value(e.key);
    }
    // Runs after loaded is recorded, so any text Prefill puts in differs from loaded and is saved
    // on OK even if the user never touches it.
    Prefill();
}

void TfrmOptions_Issue_ru::SaveData()
{
    // Only what the user changed goes back, merged into the list as it is
    // stored now: the entries of other dialogs, and those another
    // workstation wrote meanwhile, stay.
    NamedOptionValues changed;
    for (const Entry& e : m_entries) {
        // Each field is compared as text with what LoadData stored, including the Y/N form of
        // check boxes.
        const QString v = value(e.key);
        if (v != e.loaded)
            changed.append({e.key, v});
    }
    // Nothing is written when there is no partner or no field differs; accept still closes the
    // dialog as accepted.
    if (m_partner < 0 || changed.isEmpty())
        return;
    WriteRowListValues(m_dm.dbMain, ValueListRows::Partners, {m_partner}, changed, PartnerBusy);
    // Reached only after a successful write. The saved values become the new baseline, so a later
    // Execute of the same dialog compares against what is stored now.
    for (Entry& e : m_entries)
        e.loaded = value(e.key);
}

void TfrmOptions_Issue_ru::accept()
{
    try {
        SaveData();
    } catch (const std::exception& e) {
        // The typed values stay; "ОК" may be pressed again.
        ShowErrorMessage(this, e);
        return;
    }
    // Reached only when the save succeeded or had nothing to write.
    QDialog::accept();
}

bool TfrmOptions_Issue_ru::Execute()
{
    // Focus goes to the first field added, before the modal loop starts.
    if (QWidget* first = m_entries.isEmpty() ? nullptr : m_entries.first().widget)
        first->setFocus();
    // A runner set by tests replaces the modal exec(), and its int result is read as a dialog
    // code.
    const int result = RunnerHook() ? RunnerHook()(*this) : exec();
    return result == QDialog::Accepted;
}

// --- TORG-12 -------------------------------------------------------------

TfrmOptions_Issue_ru_torg12::TfrmOptions_Issue_ru_torg12(TdtmdlDataStoreProto& dm, QWidget* parent)
    : TfrmOptions_Issue_ru(dm, parent)
{
    setObjectName(QStringLiteral("frmOptions_Issue_ru_torg12"));
    addMemo(QStringLiteral("qrepIssue_ru_torg12_Platelchik"), QStringLiteral("Плательщик:"),
            QStringLiteral("Если плательщик не указан, он берется из данных грузополучателя"));
    addLine(QStringLiteral("qrepIssue_ru_torg12_Osnovanie"), QStringLiteral("Основание:"));
    addGroup(QStringLiteral("Отпуск разрешил:"));
    addLine(QStringLiteral("qrepIssue_ru_torg12_OtpuskRazreshil_Dolz1"), QStringLiteral("(должность)"));
    addLine(QStringLiteral("qrepIssue_ru_torg12_Razreshil_FIO1"), QStringLiteral("(расшифровка подписи)"));
    addLine(QStringLiteral("qrepIssue_ru_torg12_OtpuskRazreshil_Dolz2"), QStringLiteral("(должность)"));
    addLine(QStringLiteral("qrepIssue_ru_torg12_Razreshil_FIO2"), QStringLiteral("(расшифровка подписи)"));
    addGroup(QStringLiteral("Отпуск произвел:"));
    addLine(QStringLiteral("qrepIssue_ru_torg12_OtpuskProizvel_Dolz1"), QStringLiteral("(должность)"));
    addLine(QStringLiteral("qrepIssue_ru_torg12_Proizvel_FIO1"), QStringLiteral("(расшифровка подписи)"));
}

// --- VAT invoice ---------------------------------------------------------

TfrmOptions_Issue_ru_schetfactura::TfrmOptions_Issue_ru_schetfactura(TdtmdlDataStoreProto& dm, QWidget* parent)
    : TfrmOptions_Issue_ru(dm, parent)
{
    setObjectName(QStringLiteral("frmOptions_Issue_ru_schetfactura"));
    addMemo(QStringLiteral("qrepIssue_ru_schetfactura_AdressPlatelchika"), QStringLiteral("Адрес покупателя (плательщика):"),
            QStringLiteral("Если поле не заполнено, берутся данные грузополучателя"));
    addLine(QStringLiteral("qrepIssue_ru_schetfactura_Director_FIO"),
            QStringLiteral("Руководитель организации или иное уполномоченное лицо"));
    addLine(QStringLiteral("qrepIssue_ru_schetfactura_GlavBuh_FIO"),
            QStringLiteral("Главный бухгалтер или иное уполномоченное лицо"));
}

// --- Transport waybill ---------------------------------------------------

TfrmOptions_Issue_ru_TN::TfrmOptions_Issue_ru_TN(TdtmdlDataStoreProto& dm, QWidget* parent) : TfrmOptions_Issue_ru(dm, parent)
{
    setObjectName(QStringLiteral("frmOptions_Issue_ru_TN"));
    // The constructor adds eleven fields, the case the tight spacing in the base constructor is
    // sized for.
    addLine(QStringLiteral("qrepIssue_ru_TN_NameGruz"), QStringLiteral("Наименование груза"));
    addCheck(QStringLiteral("qrepIssue_ru_TN_Poluch_IndPred"),
             QStringLiteral("Грузополучатель - это физическое лицо (индивидуальный предпринимаетль)"));
    addGroup(QStringLiteral("Сопроводительные документы на груз"));
    // An empty caption leaves column 0 blank; the hint under the field says what goes in it.
    addLine(QStringLiteral("qrepIssue_ru_TN_DocsForGruz"), QString(),
            QStringLiteral("перечень прилагаемых к транспортной накладной документов, предусмотренных ст. 11 Устава"));
    addLine(QStringLiteral("qrepIssue_ru_TN_CertifForGruz"), QString(),
            QStringLiteral("перечень прилагаемых к грузу сертификатов, паспортов качества, удостоверений и других документов"));
    addGroup(QStringLiteral("Прием груза"));
    addLine(QStringLiteral("qrepIssue_ru_TN_Otpustil_Dolz"), QStringLiteral("(должность)"));
    addLine(QStringLiteral("qrepIssue_ru_TN_Otpustil_FIO"), QStringLiteral("(расшифровка подписи)"),
            QStringLiteral("должность, расшифровка подписи грузоотправителя (уполномоченного лица))"));
    addLine(QStringLiteral("qrepIssue_ru_TN_Voditel_FIO"), QString(),
            QStringLiteral("расшифровка подписи водителя, принявшего груз для перевозки"));
    addGroup(QStringLiteral("Перевозчик"));
    addLine(QStringLiteral("qrepIssue_ru_TN_Perevozchik1"), QString(),
            QStringLiteral("наименование и адрес места нахождения, номер телефона – для юридического лица"));
    addLine(QStringLiteral("qrepIssue_ru_TN_Perevozchik2"), QString(),
            QStringLiteral("фамилия, имя, отчество, данные о средствах связи (при их наличии) водителя (водителей)"));
    addGroup(QStringLiteral("Транспортное средство"));
    addLine(QStringLiteral("qrepIssue_ru_TN_TranspSred1"), QString(),
            QStringLiteral("количество, тип, марка, грузоподъемность в тоннах, вместимость в кубических метрах"));
    addLine(QStringLiteral("qrepIssue_ru_TN_TranspSred2"), QString(), QStringLiteral("регистрационные номера"));
}

void TfrmOptions_Issue_ru_TN::Prefill()
{
    // Placeholder texts go only into fields that are blank after trimming, so stored text is kept.
    // Whitespace-only text counts as blank and is replaced.
    if (value(QStringLiteral("qrepIssue_ru_TN_NameGruz")).trimmed().isEmpty())
        setValue(QStringLiteral("qrepIssue_ru_TN_NameGruz"), QStringLiteral("по накладной ТОРГ-12 №..."));
    if (value(QStringLiteral("qrepIssue_ru_TN_DocsForGruz")).trimmed().isEmpty())
        setValue(QStringLiteral("qrepIssue_ru_TN_DocsForGruz"), QStringLiteral("Накладная ТОРГ-12 №..."));
}
