/*
 * Keeps the fixed table of print forms that document windows offer and answers which forms of one
 * editor class are switched on. Each query walks the whole table in order. It skips headings and
 * rows of other editors and tests each form's boolean switch against a single snapshot of the
 * store options. Captions, count and index lookup therefore share one order, and an index taken
 * from EnabledPrintForms is meant for EnabledPrintFormClass. Each call takes its own snapshot, so
 * a switch changed between two calls can shift the positions.
 */
#include "options/PrintForms.h"

#include "core/UserError.h"
#include "options/OptionMessages.h"
#include "options/OptionNames.h"
#include "options/StoreOptions.h"

QString PrintFormRow::optionName() const
{
    // The same text that StoreOptions::PrintFormEnabled reads, so a row and its switch always
    // agree.
    return OptionName::PrintFormSwitch(editorClass, reportClass);
}

const QList<PrintFormRow>& PrintFormTable()
{
    // A heading has empty editor and report classes, so enabledRows never matches it against an
    // editor.
    constexpr auto S = PrintFormRow::Kind::Section;
    // Some report classes appear under more than one editor: TqrepIncome2 under the income editor
    // and the goods list, and the cashier receipts under two windows. Their switches stay separate
    // because the switch name includes the editor class.
    constexpr auto F = PrintFormRow::Kind::PrintForm;
    // Built once, on the first call. enabledRows hands out pointers into this list, which stay
    // valid because the list is static and never modified.
    static const QList<PrintFormRow> table = {
        {S, QStringLiteral("Приход"), {}, {}},
        {F, QStringLiteral("Приходная накладная"), QStringLiteral("TfrmDocOperDetailIncome"), QStringLiteral("TqrepIncome")},
        {F, QStringLiteral("Ценники"), QStringLiteral("TfrmDocOperDetailIncome"), QStringLiteral("TqrepIncome2")},
        {S, QStringLiteral("Расход"), {}, {}},
        {F, QStringLiteral("Расходная накладная"), QStringLiteral("TfrmDocOperDetailIssue"), QStringLiteral("TqrepIssue")},
        {F, QStringLiteral("Расходная накладная с НДС"), QStringLiteral("TfrmDocOperDetailIssue"),
         QStringLiteral("TqrepIssueNDS")},
        {F, QStringLiteral("Расходная накладная ТОРГ-12 (Россия)"), QStringLiteral("TfrmDocOperDetailIssue"),
         QStringLiteral("TqrepIssue_ru_torg12")},
        {F, QStringLiteral("Транспортная накладная (Россия)"), QStringLiteral("TfrmDocOperDetailIssue"),
         QStringLiteral("TqrepIssue_ru_TN")},
        {F, QStringLiteral("Счет-фактура (Россия)"), QStringLiteral("TfrmDocOperDetailIssue"),
         QStringLiteral("TqrepIssue_ru_schetfactura")},
        {F, QStringLiteral("Универсальный передаточный документ, статус 1 (Россия)"), QStringLiteral("TfrmDocOperDetailIssue"),
         QStringLiteral("TqrepIssue_ru_upd1")},
        {F, QStringLiteral("Универсальный передаточный документ, статус 2 (Россия)"), QStringLiteral("TfrmDocOperDetailIssue"),
         QStringLiteral("TqrepIssue_ru_upd2")},
        {F, QStringLiteral("Счет на оплату (Россия)"), QStringLiteral("TfrmDocOperDetailIssue"),
         QStringLiteral("TqrepIssue_ru_schetnaoplatu")},
        {F, QStringLiteral("Расходная накладная (Украина)"), QStringLiteral("TfrmDocOperDetailIssue"),
         QStringLiteral("TqrepIssue_ua")},
        {F, QStringLiteral("Расходная накладная с НДС (Украина)"), QStringLiteral("TfrmDocOperDetailIssue"),
         QStringLiteral("TqrepIssueNDS_ua")},
        {F, QStringLiteral("Расходная товарно-транспортная накладная (Украина)"), QStringLiteral("TfrmDocOperDetailIssue"),
         QStringLiteral("TqrepIssue_ua_TTN")},
        {F, QStringLiteral("Счет-фактура (Украина)"), QStringLiteral("TfrmDocOperDetailIssue"),
         QStringLiteral("TqrepIssue_ua_schetfactura")},
        {F, QStringLiteral("Налоговая накладная (Украина)"), QStringLiteral("TfrmDocOperDetailIssue"),
         QStringLiteral("TqrepIssue_ua_TAX")},
        {S, QStringLiteral("Чеки"), {}, {}},
        {F, QStringLiteral("Товарный чек (Россия)"), QStringLiteral("TfrmDocOperDetailCheque"),
         QStringLiteral("TqrepCashier_ru")},
        {F, QStringLiteral("Товарный чек для принтера чеков"), QStringLiteral("TfrmDocOperDetailCheque"),
         QStringLiteral("TqrepCashier_ru_76")},
        {F, QStringLiteral("Товарный чек (Украина)"), QStringLiteral("TfrmDocOperDetailCheque"),
         QStringLiteral("TqrepCashier_ua")},
        {S, QStringLiteral("Окно кассира"), {}, {}},
        {F, QStringLiteral("Товарный чек (Россия)"), QStringLiteral("TfrmIssueOperCashier"), QStringLiteral("TqrepCashier_ru")},
        {F, QStringLiteral("Товарный чек для принтера чеков"), QStringLiteral("TfrmIssueOperCashier"),
         QStringLiteral("TqrepCashier_ru_76")},
        {F, QStringLiteral("Товарный чек (Украина)"), QStringLiteral("TfrmIssueOperCashier"), QStringLiteral("TqrepCashier_ua")},
        {S, QStringLiteral("Остатки склада"), {}, {}},
        {F, QStringLiteral("Остатки склада"), QStringLiteral("TfrmKartBrowser"), QStringLiteral("TqrepKarts")},
        {F, QStringLiteral("Печать карточки"), QStringLiteral("TfrmKartBrowser2"), QStringLiteral("TqrepKartHistory")},
        {S, QStringLiteral("Заказ"), {}, {}},
        {F, QStringLiteral("Заказ"), QStringLiteral("TfrmDemandPane"), QStringLiteral("TqrepDemand")},
        {S, QStringLiteral("Заявка"), {}, {}},
        {F, QStringLiteral("Заявка"), QStringLiteral("TfrmDocOrder"), QStringLiteral("TqrepOrder")},
        {S, QStringLiteral("Производство"), {}, {}},
        {F, QStringLiteral("Списание сырья на производство"), QStringLiteral("TfrmDocProduced"),
         QStringLiteral("TqrepProduction_WriteOffOfGoods")},
        {F, QStringLiteral("Произведено"), QStringLiteral("TfrmDocProduced"), QStringLiteral("TqrepProduction_AdmissionAfter")},
        {S, QStringLiteral("Справочник товара"), {}, {}},
        {F, QStringLiteral("Ценники"), QStringLiteral("TfrmVocsTvr"), QStringLiteral("TqrepIncome2")},
        {S, QStringLiteral("Переучет"), {}, {}},
        {F, QStringLiteral("Список товара для переучета"), QStringLiteral("TfrmDocInventory"),
         QStringLiteral("TqrepInventoryList")},
    };
    return table;
}

namespace {

// The switched-on form rows of the editor class, in table order.
QList<const PrintFormRow*> enabledRows(const StoreOptions& options, const QString& editorClass)
{
    // One reading of the value list for every switch.
    const StoreOptions snapshot = options.snapshot();
    QList<const PrintFormRow*> rows;
    for (const PrintFormRow& row : PrintFormTable()) {
        // snapshot() on an options object that is already a snapshot copies it without reading
        // again, so a caller's own snapshot is honoured.
        if (!row.isSection() && row.editorClass == editorClass && snapshot.PrintFormEnabled(row.editorClass, row.reportClass))
            rows << &row;
    }
    return rows;
}

} // namespace

void EnabledPrintForms(const StoreOptions& options, const QString& editorClass, QStringList& list)
{
    // Cleared first, so when the exception is thrown the list is empty rather than holding an
    // earlier call's captions.
    list.clear();
    for (const PrintFormRow* row : enabledRows(options, editorClass))
        list << row->caption;
    // With both income switches set to "0", the list stays empty and the user gets the
    // NoPrintForms message. An editor class that is not in the table ends the same way.
    if (list.isEmpty())
        throw UserError(OptionMsg::NoPrintForms);
}

QStringList EnabledPrintForms(const StoreOptions& options, const QString& editorClass)
{
    QStringList list;
    EnabledPrintForms(options, editorClass, list);
    return list;
}

int EnabledPrintFormCount(const StoreOptions& options, const QString& editorClass)
{
    // Unlike EnabledPrintForms, no switched-on forms gives 0 with no exception.
    return int(enabledRows(options, editorClass).size());
}

QString EnabledPrintFormClass(const StoreOptions& options, const QString& editorClass, int index)
{
    const QList<const PrintFormRow*> rows = enabledRows(options, editorClass);
    // For the income editor with both forms on, index 1 gives "TqrepIncome2". With "TqrepIncome"
    // switched off, index 0 gives "TqrepIncome2" and index 1 gives an empty string.
    if (index < 0 || index >= rows.size())
        return QString();
    return rows[index]->reportClass;
}

void EnabledPrintForms(const QString& editorClass, QStringList& list)
{
    // StoreOptions() binds to the global data module and throws std::logic_error when there is
    // none, before the table is walked.
    EnabledPrintForms(StoreOptions(), editorClass, list);
}

int EnabledPrintFormCount(const QString& editorClass)
{
    return EnabledPrintFormCount(StoreOptions(), editorClass);
}

QString EnabledPrintFormClass(const QString& editorClass, int index)
{
    return EnabledPrintFormClass(StoreOptions(), editorClass, index);
}
