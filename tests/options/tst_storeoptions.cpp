// Named and numbered store options on real stores: every getter's default,
// the lenient reading of values, writing that keeps what others wrote
// meanwhile, the rounding helpers, the workstation settings and the helpers
// built on options.
#include "OptionsTestStore.h"

#include "core/UserError.h"
#include "core/ValueList.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "options/OptionMessages.h"
#include "options/OptionNames.h"
#include "options/OptionValues.h"
#include "options/WorkstationSettings.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Renders a bool as "true" or "false" so that bool getters can share the text-based default table
// with the other getters, and so that a failed EXPECT_EQ prints a readable value.
QString yesNo(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// QString::number gives the shortest form, for example 500 becomes "500" and 0.2 becomes "0.2", so
// numeric getters can be compared against plain text in the tables below.
QString num(double d)
{
    return QString::number(d);
}

// Sets the whole value list of the owner row.
void setStoredList(const NewStore& store, const QString& list)
{
    fb::Database db;
    db.attach(store.params());
    fb::Transaction tr(db);
    fb::Statement st(tr);
    // The owner row is the PARTS row with PRKEY 0, and its ETC column holds the whole option list.
    // The list is replaced wholesale on a separate connection and committed, so a StoreOptions
    // built afterwards reads exactly this text.
    st.prepare("UPDATE PARTS SET ETC=:ETC WHERE PRKEY=0");
    st.setParam("ETC", list);
    st.execute();
    tr.commit();
    db.detach();
}

// One row of the default table: a label for SCOPED_TRACE, a lambda that calls one getter and turns
// its result into text, and the text that getter is expected to give.
struct GetterCase {
    const char* what;
    std::function<QString(const StoreOptions&)> get;
    QString expected; // "@root/x": the program folder + "/x"
};

// Expected values on the fixture's fresh store. Some of them, such as StoreCapt, are values the
// test store holds rather than built-in defaults: the script-only store below gives an empty
// StoreCapt. Getters that take an argument, such as PrintFormEnabled, the Dinger font getters and
// RuUnitCode, are called with one fixed argument each.
QList<GetterCase> defaultCases()
{
    using O = StoreOptions;
    return {
        {"DBVersion", [](const O& o) { return o.DBVersion(); }, "4.45"},
        {"StoreCapt", [](const O& o) { return o.StoreCapt(); }, QStringLiteral("Тестовый склад")},
        {"StoreCurrency", [](const O& o) { return o.StoreCurrency(); }, QStringLiteral("грн.")},
        {"KibitzDelay", [](const O& o) { return num(o.KibitzDelay()); }, "500"},
        {"ReservBackupFlag", [](const O& o) { return yesNo(o.ReservBackupFlag()); }, "true"},
        {"YesterdayBackupFlag", [](const O& o) { return yesNo(o.YesterdayBackupFlag()); }, "true"},
        {"WeekBackupFlag", [](const O& o) { return yesNo(o.WeekBackupFlag()); }, "true"},
        {"VerifyBackupFlag", [](const O& o) { return yesNo(o.VerifyBackupFlag()); }, "true"},
        {"RezFolder", [](const O& o) { return o.RezFolder(); }, ""},
        {"Store_Price", [](const O& o) { return num(o.Store_Price()); }, "0"},
        {"Production_Storehouse", [](const O& o) { return yesNo(o.Production_Storehouse()); }, "false"},
        {"Option.TypeProducedUchPrice", [](const O& o) { return num(o.TypeProducedUchPrice()); }, "1"},
        {"Store_IssueAutoProd", [](const O& o) { return yesNo(o.Store_IssueAutoProd()); }, "true"},
        {"NDS_MUL", [](const O& o) { return num(o.NDS_MUL()); }, "0.2"},
        {"InputIssueNumOnPrint", [](const O& o) { return yesNo(o.InputIssueNumOnPrint()); }, "false"},
        {"Use_Cashier", [](const O& o) { return yesNo(o.Use_Cashier()); }, "false"},
        {"Use_Barcodes", [](const O& o) { return yesNo(o.Use_Barcodes()); }, "false"},
        {"GroupsEnabled", [](const O& o) { return yesNo(o.GroupsEnabled()); }, "true"},
        {"Demand_PeriodPortion", [](const O& o) { return num(o.Demand_PeriodPortion()); }, "0"},
        {"Demand.AutoCreateDocDemandByPrint", [](const O& o) { return yesNo(o.Demand_AutoCreateDocDemandByPrint()); }, "false"},
        {"Demand.AutoCreateDocDemandByExcelCalc", [](const O& o) { return yesNo(o.Demand_AutoCreateDocDemandByExcelCalc()); },
         "false"},
        {"Demand.AutoCreateDocDemandByBuffer", [](const O& o) { return yesNo(o.Demand_AutoCreateDocDemandByBuffer()); }, "true"},
        {"IssueAutoNum", [](const O& o) { return yesNo(o.IssueAutoNum()); }, "true"},
        {"PayIssueAutoNum", [](const O& o) { return yesNo(o.PayIssueAutoNum()); }, "true"},
        {"Option.CheckDublicateNumRashNakl", [](const O& o) { return yesNo(o.CheckDublicateNumRashNakl()); }, "false"},
        {"Print.UseQReports", [](const O& o) { return yesNo(o.Print_UseQReports()); }, "true"},
        {"Print.QReports.AllowToEnterAdditionalSettings",
         [](const O& o) { return yesNo(o.Print_QReports_AllowToEnterAdditionalSettings()); }, "true"},
        {"Print.UseZOMGReports", [](const O& o) { return yesNo(o.Print_UseZOMGReports()); }, "true"},
        {"Print.UseZOMGReports_MOW", [](const O& o) { return yesNo(o.Print_UseZOMGReports_MOW()); }, "true"},
        {"Print.UseZOMGReports_OOW", [](const O& o) { return yesNo(o.Print_UseZOMGReports_OOW()); }, "true"},
        {"Print.Use_ form switch", [](const O& o) { return yesNo(o.PrintFormEnabled("TfrmDocOperDetailIssue", "TqrepIssue")); },
         "true"},
        {"qrepCashier_ru_76_MoveRight", [](const O& o) { return num(o.Cashier_ru_76_MoveRight()); }, "0"},
        {"qrepCashier_ru_76_Width", [](const O& o) { return num(o.Cashier_ru_76_Width()); }, "76"},
        {"qrepCashier_ru_76_Koef", [](const O& o) { return num(o.Cashier_ru_76_Koef()); }, "100"},
        {"Option.PrintRuListEIKod", [](const O& o) { return o.PrintRuListEIKod(); },
         QStringLiteral("шт = 796\rкг = 166\rг = 163\rл = 112")},
        {"Option.PrintRuValutaKod", [](const O& o) { return o.PrintRuValutaKod(); },
         QStringLiteral("код 643 наименование Российский рубль")},
        {"Use_Usluga", [](const O& o) { return yesNo(o.Use_Usluga()); }, "true"},
        {"FixPriceList", [](const O& o) { return num(o.FixPriceList()); }, "0"},
        {"Use_ShowLastUchPriceForRestStore", [](const O& o) { return yesNo(o.Use_ShowLastUchPriceForRestStore()); }, "false"},
        {"Use_ShowLastUchPriceForGoodsFromPost", [](const O& o) { return yesNo(o.Use_ShowLastUchPriceForGoodsFromPost()); },
         "false"},
        {"Use_ShowLastUchPriceForGoodsSell", [](const O& o) { return yesNo(o.Use_ShowLastUchPriceForGoodsSell()); }, "false"},
        {"Use_ShowMediumUchPriceForGoodsSell", [](const O& o) { return yesNo(o.Use_ShowMediumUchPriceForGoodsSell()); }, "false"},
        {"Option.Inventory.ShowCalcKolInPrintForm", [](const O& o) { return yesNo(o.Inventory_ShowCalcKolInPrintForm()); },
         "false"},
        {"Option.Inventory.ShowCalcKolInExcelDoc", [](const O& o) { return yesNo(o.Inventory_ShowCalcKolInExcelDoc()); },
         "false"},
        {"Option.Inventory.UseGoodsCode", [](const O& o) { return yesNo(o.Inventory_UseGoodsCode()); }, "false"},
        {"Option.Inventory.AutoFillKOL", [](const O& o) { return yesNo(o.Inventory_AutoFillKOL()); }, "true"},
        {"StoreClipboardDocsPath", [](const O& o) { return o.StoreClipboardDocsPath(); }, "@root/Clipboard"},
        {"Option.DisableLocalBuffer", [](const O& o) { return yesNo(o.DisableLocalBuffer()); }, "false"},
        {"Option.DisableFTPBuffer", [](const O& o) { return yesNo(o.DisableFTPBuffer()); }, "false"},
        {"Option.DisableFlashBuffer", [](const O& o) { return yesNo(o.DisableFlashBuffer()); }, "false"},
        {"Option.FTPServer", [](const O& o) { return o.FTPServer(); }, ""},
        {"Option.FTPLogin", [](const O& o) { return o.FTPLogin(); }, "ksoft_clpbrd"},
        {"Option.FTPPassword", [](const O& o) { return o.FTPPassword(); }, ""},
        {"Option.BufferUSBFolderName", [](const O& o) { return o.BufferUSBFolderName(); }, "KvarnelUSBClipboard"},
        {"PermitPercNacenForPrihFromBufferImport", [](const O& o) { return yesNo(o.PermitPercNacenForPrihFromBufferImport()); },
         "true"},
        {"PercNacenForPrihFromBufferImport", [](const O& o) { return num(o.PercNacenForPrihFromBufferImport()); }, "0"},
        {"Import_ImportDir", [](const O& o) { return o.Import_ImportDir(); }, "@root/Import"},
        {"Import_RemoveWhenDoneFlag", [](const O& o) { return yesNo(o.Import_RemoveWhenDoneFlag()); }, "true"},
        {"Import.SourceDir", [](const O& o) { return o.Import_SourceDir(); }, ""},
        {"CaptionString", [](const O& o) { return o.CaptionString(); }, ""},
        {"DingerFontName", [](const O& o) { return o.DingerFontName("TqrepKarts"); }, ""},
        {"DingerFontSize", [](const O& o) { return num(o.DingerFontSize("TqrepKarts")); }, "10"},
        {"DingerFontPageOrientation", [](const O& o) { return num(o.DingerFontPageOrientation("TqrepKarts")); }, "0"},
        {"ColumnFmt_Kol", [](const O& o) { return num(o.ColumnFmt_Kol()); }, "1"},
        {"ColumnFmt_Uch", [](const O& o) { return num(o.ColumnFmt_Uch()); }, "3"},
        {"ColumnFmt_Prod", [](const O& o) { return num(o.ColumnFmt_Prod()); }, "1"},
        {"ColumnFmt_Percent", [](const O& o) { return num(o.ColumnFmt_Percent()); }, "1"},
        {"IsHryvniaCurrency", [](const O& o) { return yesNo(o.IsHryvniaCurrency()); }, "true"},
        {"RuUnitCode", [](const O& o) { return o.RuUnitCode(QStringLiteral("кг")); }, "166"},
        {"TarifoPath", [](const O& o) { return o.TarifoPath(); }, ""},
    };
}

// Fixture built on OptionsStoreTest, which supplies the store, the module dm and the program
// folder root used by these tests.
class StoreOptionsTest : public OptionsStoreTest {
protected:
    QString expand(const QString& expected) const
    {
        // Turns the "@root/" marker into a real path. The marker is 6 characters long, so mid(6)
        // keeps the rest; for example "@root/Import" becomes root's path joined with "Import". Any
        // other expected text is returned unchanged.
        return expected.startsWith("@root/") ? QDir(root.path()).filePath(expected.mid(6)) : expected;
    }
};

TEST_F(StoreOptionsTest, EveryGetterGivesItsDefaultOnANewStore)
{
    // A live StoreOptions and a snapshot are both built, and each case is checked against both, so
    // neither way of reading may differ from the other on defaults.
    const StoreOptions live(*dm);
    const StoreOptions snapshot = StoreOptions::Snapshot(*dm);
    for (const GetterCase& c : defaultCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.get(live), expand(c.expected));
        EXPECT_EQ(c.get(snapshot), expand(c.expected));
    }
}

TEST_F(StoreOptionsTest, GettersOnTheGlobalModuleAndItsAbsence)
{
    // The free functions work without a module argument and read through the global module
    // instance.
    EXPECT_EQ(ReadStoreOption("StoreCapt"), QStringLiteral("Тестовый склад"));
    EXPECT_TRUE(IsHryvniaCurrency());
    EXPECT_EQ(RuUnitCode(QStringLiteral("шт")), "796");
    // Destroying the module is expected to clear the global instance. After that, reading through
    // the free function must throw std::logic_error rather than crash or return a default.
    dm.reset();
    ASSERT_EQ(TdtmdlDataStoreProto::instance(), nullptr);
    EXPECT_THROW(ReadStoreOption("StoreCapt"), std::logic_error);
}

TEST_F(StoreOptionsTest, ImportFolderIsCreatedWhenMissingAndEmptyWhenItCannotBe)
{
    // The folder does not exist yet. The first read of the getter is expected to create it under
    // the program folder and return its path.
    const QString folder = QDir(root.path()).filePath("Import");
    ASSERT_FALSE(QFileInfo(folder).exists());
    EXPECT_EQ(StoreOptions(*dm).Import_ImportDir(), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A file in the way: the folder cannot be made.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // A plain file with the folder's own name stops the folder from being created. In that case
    // the getter is expected to give an empty string instead of throwing.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(StoreOptions(*dm).Import_ImportDir(), QString());

    // A stored folder is taken as it is.
    WriteStoreOption(*dm, OptionName::ImportImportDir, "/srv/import");
    // Only the stored text comes back here; the test does not expect this folder to be created.
    EXPECT_EQ(StoreOptions(*dm).Import_ImportDir(), "/srv/import");
}

TEST_F(StoreOptionsTest, ScriptOnlyStoreGivesEveryDefaultIncludingTheRoundingCodes)
{
    // A store made only from the schema script holds no option values. Every getter must therefore
    // fall back to its default, except StoreCapt, which comes back empty, and numbered option 1,
    // which comes back as empty text. The rounding codes still resolve to 1, 3, 1 and 1, the same
    // values as the ColumnFmt defaults.
    NewStore bare{NewStore::ScriptOnly{}};
    const auto module = openModule(bare.params());
    const StoreOptions o(*module);
    EXPECT_EQ(o.StoreCapt(), QString());
    EXPECT_EQ(o.StoreCurrency(), QStringLiteral("грн."));
    EXPECT_EQ(o.TypeProducedUchPrice(), 1);
    EXPECT_EQ(ReadNumberedOption(*module, 1), QString());
    EXPECT_EQ(o.RoundingCode(RoundingRow::Quantity), 1);
    EXPECT_EQ(o.RoundingCode(RoundingRow::PurchasePrice), 3);
    EXPECT_EQ(o.RoundingCode(RoundingRow::SalePrice), 1);
    EXPECT_EQ(o.RoundingCode(RoundingRow::Percent), 1);
    // A first write into the empty list.
    WriteStoreOption(*module, "StoreCurrency", QStringLiteral("руб."));
    // The stored list started empty, so the write has to create the list from nothing. A fresh
    // StoreOptions must then read the new entry back.
    EXPECT_EQ(StoreOptions(*module).StoreCurrency(), QStringLiteral("руб."));
}

// ---- value forms --------------------------------------------------------

TEST(OptionValues, BooleansAreReadLeniently)
{
    // Only "-1", "0" and "true" or "false" in any letter case, with blanks around them, count as
    // booleans. Anything else, including "1", "-2", "T" and the empty string, does not parse.
    struct Case {
        const char* text;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"-1", true},        {"0", false},         {"True", true},      {"true", true},     {"TRUE", true},
        {"False", false},    {"fAlSe", false},     {" -1 ", true},      {"", std::nullopt}, {"yes", std::nullopt},
        {"1", std::nullopt}, {"-2", std::nullopt}, {"T", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseOptionBool(c.text), c.expected);
        // An unparsed text must yield the caller's default. Both defaults are checked, so the test
        // shows that the fallback really is the given default and not a fixed value.
        EXPECT_EQ(OptionBool(c.text, true), c.expected.value_or(true));
        EXPECT_EQ(OptionBool(c.text, false), c.expected.value_or(false));
    }
}

TEST(OptionValues, IntegersAndDecimalsAreReadLeniently)
{
    struct IntCase {
        const char* text;
        int expected; // default 500
    };
    // Only a plain signed decimal integer, with blanks around it, is accepted. "12.5", "0x10" and
    // anything else that does not parse fall back to the default 500.
    const IntCase ints[] = {{"250", 250}, {" 40 ", 40}, {"-3", -3}, {"", 500}, {"abc", 500}, {"12.5", 500}, {"0x10", 500}};
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OptionInt(c.text, 500), c.expected);
    }

    // Russian locale (pinned by the test main): "," is the decimal separator.
    struct DecimalCase {
        const char* text;
        double expected; // default 0.2
    };
    // Either "." or "," is taken as the decimal point. A trailing point such as "5.", a second
    // point as in "1.2.3", and an inner blank as in "1 000" each make the whole text fall back to
    // 0.2.
    const DecimalCase decimals[] = {
        {"0.18", 0.18}, {"0,18", 0.18}, {"20", 20},  {"-1.5", -1.5}, {" 76 ", 76},       {"", 0.2},
        {"abc", 0.2},   {"1.2.3", 0.2}, {"5.", 0.2}, {"1 000", 0.2}, {"0.0001", 0.0001},
    };
    for (const DecimalCase& c : decimals) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(OptionDecimal(c.text, 0.2), c.expected);
    }
}

// Booleans are written as "-1" and "0". A decimal's stored form keeps up to 15 significant digits
// and no trailing zeros: 1.0/3 is stored as "0.333333333333333". Its shown form rounds to at most
// 4 decimals, so the same value is shown as "0.3333" and 0.00001 is shown as "0". Binary noise, as
// in 0.07 * 100, which is 7.000000000000001, must still be written as "7", and -0.0 must be
// written as "0".
TEST(OptionValues, WrittenForms)
{
    EXPECT_EQ(OptionBoolText(true), "-1");
    EXPECT_EQ(OptionBoolText(false), "0");
    struct Case {
        double value;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {0.18, "0.18", "0.18"},
        {18.0 / 100, "0.18", "0.18"},
        {76, "76", "76"},
        {0.5, "0.5", "0.5"},
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {-2.25, "-2.25", "-2.25"},
        {0.00001, "0.00001", "0"},
        {0.2 * 100, "20", "20"},
        {0.07 * 100, "7", "7"},
        {16.67 / 100, "0.1667", "0.1667"},
        {1.0 / 3, "0.333333333333333", "0.3333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(OptionDecimalText(c.value), c.stored);
        EXPECT_EQ(OptionDecimalDisplayText(c.value), c.shown);
    }
}

TEST_F(StoreOptionsTest, StoredTextsAreReadLenientlyByTheGetters)
{
    struct Case {
        const char* value;
        QString cashier; // Use_Cashier, default false
        QString groups; // GroupsEnabled, default true
        QString delay; // KibitzDelay, default 500
        QString vat; // NDS_MUL, default 0.2
    };
    // The same text is stored in all four options at once, and each getter reads it its own way.
    // "250" is no boolean, so the two flags keep their defaults, but KibitzDelay reads it as 250.
    // "0.18" is no integer, so KibitzDelay falls back to 500 while NDS_MUL reads 0.18. "True" is
    // no number, so both numeric options keep their defaults.
    const Case cases[] = {
        {"-1", "true", "true", "-1", "-1"},     {"0", "false", "false", "0", "0"},
        {"True", "true", "true", "500", "0.2"}, {"FALSE", "false", "false", "500", "0.2"},
        {"yes", "false", "true", "500", "0.2"}, {"", "false", "true", "500", "0.2"},
        {"250", "false", "true", "250", "250"}, {"0.18", "false", "true", "500", "0.18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A new list is built for each case and replaces the stored one outright, so no value from
        // the previous case can remain.
        QString list;
        for (const QString& name :
             {OptionName::UseCashier, OptionName::GroupsEnabled, OptionName::KibitzDelay, OptionName::NdsMul})
            WriteListValue(list, name, c.value);
        setStoredList(store, list);
        const StoreOptions o(*dm);
        EXPECT_EQ(yesNo(o.Use_Cashier()), c.cashier);
        EXPECT_EQ(yesNo(o.GroupsEnabled()), c.groups);
        EXPECT_EQ(num(o.KibitzDelay()), c.delay);
        EXPECT_EQ(num(o.NDS_MUL()), c.vat);
    }
}

TEST_F(StoreOptionsTest, NamesAreComparedExactly)
{
    // A lower-case name is stored as a separate entry next to the real one. The getter ignores
    // that entry and still gives the default currency, while the raw entry can be read back under
    // its own spelling.
    WriteStoreOption(*dm, "storecurrency", QStringLiteral("руб."));
    EXPECT_EQ(StoreOptions(*dm).StoreCurrency(), QStringLiteral("грн."));
    EXPECT_EQ(stored("storecurrency"), QStringLiteral("руб."));
}

// ---- writing --------------------------------------------------------------

TEST_F(StoreOptionsTest, WritingReplacesTheEntryAtTheEndAndKeepsTheOthers)
{
    // WriteListValue, applied to the same starting list in the same order, gives the text that
    // WriteStoreOption is expected to store. The entry count grows by only one. So one of the two
    // names was already in the list, and its entry was replaced and moved to the end rather than
    // added a second time.
    const QString before = storedList();
    WriteStoreOption(*dm, "Use_Cashier", "-1");
    WriteStoreOption(*dm, "StoreCapt", QStringLiteral("Склад №2"));
    QString expected = before;
    WriteListValue(expected, "Use_Cashier", "-1");
    WriteListValue(expected, "StoreCapt", QStringLiteral("Склад №2"));
    EXPECT_EQ(storedList(), expected);
    EXPECT_EQ(ListEntryCount(storedList()), ListEntryCount(before) + 1);
}

TEST_F(StoreOptionsTest, TwoWritersOfDifferentOptionsKeepBothEntries)
{
    auto other = openModule();
    // Both windows have read the options before either writes.
    const StoreOptions mine = StoreOptions::Snapshot(*dm);
    const StoreOptions theirs = StoreOptions::Snapshot(*other);
    EXPECT_FALSE(mine.Use_Cashier());
    EXPECT_FALSE(theirs.Use_Barcodes());

    WriteStoreOption(*other, OptionName::UseBarcodes, "-1");
    WriteStoreOption(*dm, OptionName::UseCashier, "-1");
    WriteStoreOptions(*other, {{OptionName::StoreCurrency, QStringLiteral("руб.")}, {OptionName::NdsMul, "0.18"}});
    WriteStoreOptions(*dm, {{OptionName::KibitzDelay, "300"}});

    // Each module must see all four changes from both writers, and StoreCapt, which neither writer
    // touched, must keep its value.
    for (TdtmdlDataStoreProto* module : {dm.get(), other.get()}) {
        const StoreOptions o(*module);
        EXPECT_TRUE(o.Use_Cashier());
        EXPECT_TRUE(o.Use_Barcodes());
        EXPECT_EQ(o.StoreCurrency(), QStringLiteral("руб."));
        EXPECT_EQ(o.NDS_MUL(), 0.18);
        EXPECT_EQ(o.KibitzDelay(), 300);
        EXPECT_EQ(o.StoreCapt(), QStringLiteral("Тестовый склад"));
    }
}

// A transaction of another workstation that changed the owner row and has
// not ended yet.
class OwnerRowHolder {
public:
    // Attaches its own connection and updates the owner row in a transaction that stays open, so
    // the row stays locked until commit() or destruction. The current list is read first so that
    // the only change made is Use_Usluga set to "0".
    explicit OwnerRowHolder(const NewStore& store)
    {
        db.attach(store.params());
        tr = std::make_unique<fb::Transaction>(db);
        fb::Statement st(*tr);
        st.prepare("UPDATE PARTS SET ETC=:ETC WHERE PRKEY=0");
        QString list = store.scalar("SELECT ETC FROM PARTS WHERE PRKEY=0");
        WriteListValue(list, "Use_Usluga", "0");
        st.setParam("ETC", list);
        st.execute();
    }
    // The transaction is freed first because it runs on db, and db is detached only after that.
    ~OwnerRowHolder()
    {
        tr.reset();
        db.detach();
    }
    void commit() { tr->commit(); }

    // Each holder has its own connection, separate from the fixture module's.
    fb::Database db;
    // The transaction is held by pointer so it can be created after the attach in the constructor
    // body and ended before the detach.
    std::unique_ptr<fb::Transaction> tr;
};

TEST_F(StoreOptionsTest, ALockedOwnerRowGivesAClearMessageAndChangesNothing)
{
    OwnerRowHolder holder(store);
    // The write below goes through the module's dbMain connection and carries a named and a
    // numbered change together. While the holder keeps the row locked, with these locking settings
    // the call is expected to fail with a UserError carrying the OptionsBusy message.
    const StoreOptionsLocking quick{1, 2};
    try {
        WriteStoreOptions(dm->dbMain, {{OptionName::UseCashier, "-1"}}, {{1, "3"}}, quick);
        FAIL() << "the write went through a locked row";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), OptionMsg::OptionsBusy);
    }
    // After the holder commits, its Use_Usluga "0" is stored, while neither the failed named
    // change nor the failed numbered change appears.
    holder.commit();
    const StoreOptions o(*dm);
    EXPECT_FALSE(o.Use_Cashier());
    EXPECT_FALSE(o.Use_Usluga());
    EXPECT_EQ(ReadNumberedOption(*dm, 1), "1"); // rolled back with the rest
}

TEST_F(StoreOptionsTest, AWriterWaitingForTheOwnerRowWritesAfterTheOtherCommitsAndKeepsItsEntry)
{
    OwnerRowHolder holder(store);
    // Atomic because the writer thread sets it while the main thread polls it. It also ends the
    // polling early if the writer finishes or fails without ever blocking.
    std::atomic<bool> done{false};
    // Written only by the writer thread and read only after join(), so no lock is needed.
    QString failure;
    // The writer gets its own connection, attached on the main thread before the thread starts.
    fb::Database writerDb;
    writerDb.attach(store.params());
    std::thread writer([&] {
        try {
            WriteStoreOptions(writerDb, {{OptionName::UseCashier, "-1"}}, {}, StoreOptionsLocking{120, 3});
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        done = true;
    });

    // Wait until the writer is blocked on the row, seen in the monitoring
    // tables of a third connection, then let the holder commit.
    fb::Database monitor;
    monitor.attach(store.params());
    bool waiting = false;
    // The poll count bounds the loop, so it stays finite if the locking statement never shows up.
    // The holder then commits anyway, and EXPECT_TRUE(waiting) reports the miss.
    for (int poll = 0; poll < 100000 && !waiting && !done; ++poll) {
        // A fresh transaction is used on every poll because Firebird's monitoring tables are a
        // snapshot taken per transaction. The query counts statements whose text contains WITH
        // LOCK, which the test treats as the writer being blocked.
        fb::Transaction tr(monitor);
        fb::Statement st(tr);
        st.prepare("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE=1 AND MON$SQL_TEXT CONTAINING 'WITH LOCK'");
        st.execute();
        waiting = st.fetch() && st.value(0).toInt() > 0;
        tr.commit();
    }
    monitor.detach();
    // Releasing the row lets the blocked writer continue. The checks below require it to build its
    // list from the committed row, so the holder's Use_Usluga entry survives next to Use_Cashier.
    holder.commit();
    // Joined before failure is read and before writerDb is detached, because the thread still uses
    // both until it ends.
    writer.join();
    writerDb.detach();

    EXPECT_TRUE(waiting);
    EXPECT_EQ(failure, QString());
    const StoreOptions o(*dm);
    EXPECT_TRUE(o.Use_Cashier());
    EXPECT_FALSE(o.Use_Usluga()); // the other workstation's entry
}

TEST_F(StoreOptionsTest, NamedAndNumberedOptionsAreWrittenTogether)
{
    // One call stores a named option in the owner row's list and numbered options as rows of the
    // OPTIONS table, keyed by number in PRKEY with the text in VAL.
    WriteStoreOptions(*dm, {{OptionName::FixPriceList, "1"}}, {{1, "0"}, {2, "2"}, {3, "3"}, {4, "2"}});
    EXPECT_EQ(StoreOptions(*dm).FixPriceList(), 1);
    EXPECT_EQ(store.rows("SELECT PRKEY, VAL FROM OPTIONS ORDER BY PRKEY"),
              (QList<QStringList>{{"1", "0"}, {"2", "2"}, {"3", "3"}, {"4", "2"}}));
    WriteNumberedOption(*dm, 4, "1");
    EXPECT_EQ(ReadNumberedOption(*dm, 4), "1");
    // A number with no row gives empty text.
    EXPECT_EQ(ReadNumberedOption(*dm, 99), QString());
}

TEST_F(StoreOptionsTest, RoundingRowsGiveCodesFormatsAndDecimals)
{
    struct Case {
        const char* stored;
        RoundingRow row;
        int code;
        const char* format;
        int decimals;
    };
    // Codes 0 to 3 map to a format and a decimal count: 0 gives "0.####" with up to 4 decimals, 1
    // gives 2, 2 gives 3, and 3 gives 4. Any other text falls back to the row's default code: 3
    // for PurchasePrice and 1 for the others. For example, "7" on SalePrice becomes code 1 with
    // format "#0.00", and "" on PurchasePrice becomes code 3.
    const Case cases[] = {
        {"0", RoundingRow::Quantity, 0, "0.####", 4},      {"1", RoundingRow::Quantity, 1, "#0.00", 2},
        {"2", RoundingRow::PurchasePrice, 2, "#0.000", 3}, {"3", RoundingRow::PurchasePrice, 3, "#0.0000", 4},
        {"", RoundingRow::PurchasePrice, 3, "#0.0000", 4}, {"7", RoundingRow::SalePrice, 1, "#0.00", 2},
        {"x", RoundingRow::Percent, 1, "#0.00", 2},        {"-1", RoundingRow::Quantity, 1, "#0.00", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The row's enum value is used directly as the key of its numbered option.
        WriteNumberedOption(*dm, int(c.row), c.stored);
        const StoreOptions o(*dm);
        EXPECT_EQ(o.RoundingCode(c.row), c.code);
        EXPECT_EQ(o.DisplayFormat(c.row), c.format);
        EXPECT_EQ(o.Decimals(c.row), c.decimals);
    }
    // One caption per code, in code order from 0 to 3.
    EXPECT_EQ(RoundingCodeCaptions(),
              (QList<QString>{QStringLiteral("\"сколько есть\""), QStringLiteral("всегда 2 знака"),
                              QStringLiteral("всегда 3 знака"), QStringLiteral("всегда 4 знака")}));
}

TEST_F(StoreOptionsTest, ProducedPriceDefaultFollowsTheIssueMarkUpEntry)
{
    // With no stored entry, the default follows Store_IssueAutoProd: true gives 1 and "0" gives 0.
    // A stored value wins over that default. Unparsable text such as "junk" falls back to the same
    // derived default, which is 0 here because Store_IssueAutoProd is still "0".
    EXPECT_EQ(StoreOptions(*dm).TypeProducedUchPrice(), 1);
    WriteStoreOption(*dm, OptionName::StoreIssueAutoProd, "0");
    EXPECT_EQ(StoreOptions(*dm).TypeProducedUchPrice(), 0);
    WriteStoreOption(*dm, OptionName::TypeProducedUchPrice, "1");
    EXPECT_EQ(StoreOptions(*dm).TypeProducedUchPrice(), 1);
    WriteStoreOption(*dm, OptionName::TypeProducedUchPrice, "junk");
    EXPECT_EQ(StoreOptions(*dm).TypeProducedUchPrice(), 0);
}

TEST_F(StoreOptionsTest, FtpDefaultsComeFromTheWorkstationSettings)
{
    // Reopens the module with these workstation settings, so that the three FTP getters draw their
    // defaults from them while the store holds no FTP entries.
    reopenModule(
        {{"FTP", "DefaultServer", "ftp.example.test"}, {"FTP", "DefaultLogin", "trial"}, {"FTP", "DefaultPassword", "secret7"}});
    // Built once and reused after the writes, so a StoreOptions made with the constructor is
    // expected to see later writes instead of keeping what it first read.
    StoreOptions o(*dm);
    EXPECT_EQ(o.FTPServer(), "ftp.example.test");
    EXPECT_EQ(o.FTPLogin(), "trial");
    EXPECT_EQ(o.FTPPassword(), "secret7");
    WriteStoreOptions(
        *dm, {{OptionName::FTPServer, "ftp.shop.test"}, {OptionName::FTPLogin, "shop"}, {OptionName::FTPPassword, "pw"}});
    EXPECT_EQ(o.FTPServer(), "ftp.shop.test");
    EXPECT_EQ(o.FTPLogin(), "shop");
    EXPECT_EQ(o.FTPPassword(), "pw");
    WriteStoreOption(*dm, OptionName::FTPLogin, "");
    // An empty stored login counts as absent, and the workstation default returns.
    EXPECT_EQ(o.FTPLogin(), "trial");
}

TEST_F(StoreOptionsTest, TemplatePrintingNeedsTheOptionAndLibreOffice)
{
    struct Case {
        const char* mow;
        const char* oow;
        bool docx, odt;
        bool expectMow, expectOow;
    };
    // A template flag gives true only when the stored option is on and the check reports its
    // format as available: MOW goes with Docx and OOW with Odt. The _Option getter reports the
    // stored setting alone, so empty text counts as on there, while "0" counts as off.
    const Case cases[] = {
        {"-1", "-1", true, true, true, true}, {"-1", "-1", false, true, false, true}, {"-1", "-1", true, false, true, false},
        {"0", "-1", true, true, false, true}, {"-1", "0", true, true, true, false},   {"", "", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mow) + "/" + c.oow + (c.docx ? " docx" : "") + (c.odt ? " odt" : ""));
        // The replacement check captures the current case by reference, so each pass through the
        // loop answers with its own docx and odt flags.
        SetTemplatePrintingCheck([&c](TemplateFormat f) { return f == TemplateFormat::Docx ? c.docx : c.odt; });
        WriteStoreOptions(*dm, {{OptionName::PrintUseZOMGReportsMOW, c.mow}, {OptionName::PrintUseZOMGReportsOOW, c.oow}});
        const StoreOptions o(*dm);
        EXPECT_EQ(o.Print_UseZOMGReports_MOW(), c.expectMow);
        EXPECT_EQ(o.Print_UseZOMGReports_OOW(), c.expectOow);
        EXPECT_EQ(o.Print_UseZOMGReports_MOW_Option(), QString(c.mow) != "0");
    }
}

// ---- helpers built on options ---------------------------------------------

TEST(StoreOptionHelpers, HryvniaIsRecognisedInAnyCaseWithBlanksAround)
{
    struct Case {
        QString currency;
        bool hryvnia;
    };
    // The currency is expected to be recognised in any letter case, with blanks around it, after a
    // prefix such as "тыс. ", and with or without a trailing point. Letters split by a blank, an
    // empty string, and another currency code are not recognised.
    const Case cases[] = {
        {QStringLiteral("грн."), true}, {QStringLiteral("ГРН"), true},      {QStringLiteral("  Грн  "), true},
        {QStringLiteral("гРн."), true}, {QStringLiteral("тыс. грн"), true}, {QStringLiteral("руб."), false},
        {QStringLiteral(""), false},    {QStringLiteral("гр н"), false},    {QStringLiteral("UAH"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency.toStdString());
        EXPECT_EQ(IsHryvniaCurrencyText(c.currency), c.hryvnia);
    }
}

TEST_F(StoreOptionsTest, HryvniaFollowsTheStoredCurrency)
{
    EXPECT_TRUE(StoreOptions(*dm).IsHryvniaCurrency());
    WriteStoreOption(*dm, OptionName::StoreCurrency, QStringLiteral(" ГРН "));
    EXPECT_TRUE(StoreOptions(*dm).IsHryvniaCurrency());
    WriteStoreOption(*dm, OptionName::StoreCurrency, QStringLiteral("руб."));
    EXPECT_FALSE(StoreOptions(*dm).IsHryvniaCurrency());
}

TEST(StoreOptionHelpers, UnitCodesAreLookedUpLineByLine)
{
    struct Case {
        QString list;
        QString unit;
        QString code;
    };
    const QString def = QStringLiteral("шт = 796\rкг = 166\rг = 163\rл = 112");
    // The list is split into lines at "\r", "\r\n" or "\n", and each line is split at its first
    // "=". Both unit names are trimmed and compared without regard to letter case. The first
    // matching line wins, so "уп = 1\rуп = 2" gives "1". A line without "=" is skipped, and the
    // code keeps the rest of its line after the first "=", for example "006 = x". A unit with no
    // line, an empty unit and an empty list all give "".
    const Case cases[] = {
        {def, QStringLiteral("шт"), "796"},
        {def, QStringLiteral("г"), "163"},
        {def, QStringLiteral(" л "), "112"},
        {def, QStringLiteral("Кг"), "166"},
        {def, QStringLiteral("м"), ""},
        {def, QString(), ""},
        {QStringLiteral("шт=796\r\nуп = 778\r\n"), QStringLiteral("уп"), "778"},
        {QStringLiteral("шт=796\nуп = 778"), QStringLiteral("уп"), "778"},
        {QStringLiteral("уп = 1\rуп = 2"), QStringLiteral("уп"), "1"},
        {QStringLiteral("без кода\rм = 006 = x"), QStringLiteral("м"), "006 = x"},
        {QString(), QStringLiteral("шт"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.list + " / " + c.unit).toStdString());
        EXPECT_EQ(UnitCodeFromList(c.list, c.unit), c.code);
    }
}

TEST_F(StoreOptionsTest, UnitCodesFollowTheStoredList)
{
    // The stored list replaces the default one, so "кг", which only the default list holds, is no
    // longer found.
    WriteStoreOption(*dm, OptionName::PrintRuListEIKod, QStringLiteral("шт = 796\r\nупак = 778"));
    EXPECT_EQ(StoreOptions(*dm).RuUnitCode(QStringLiteral("упак")), "778");
    EXPECT_EQ(StoreOptions(*dm).RuUnitCode(QStringLiteral("кг")), "");
}

// ---- workstation settings -------------------------------------------------

TEST(WorkstationSettingsTest, DefaultsWithoutAFileAndValuesFromOne)
{
    // With no settings file, every getter is expected to give its built-in default.
    const WorkstationSettings none(nullptr);
    EXPECT_EQ(none.bStandalone(), 1);
    EXPECT_EQ(none.bIsMaster(), 0);
    EXPECT_FALSE(none.isMaster());
    EXPECT_EQ(none.NoStartupDialog(), 0);
    EXPECT_EQ(none.LastUser(), -1);
    EXPECT_EQ(none.ColumnsProd(), 1);
    EXPECT_EQ(none.TarifoPath(), QString());
    EXPECT_EQ(none.FtpDefaultServer(), QString());
    EXPECT_EQ(none.FtpDefaultLogin(), "ksoft_clpbrd");
    EXPECT_EQ(none.FtpDefaultPassword(), QString());

    QTemporaryDir dir;
    const QString path = dir.filePath("Pantrix.ini");
    {
        // The values are read back through a second SettingsFile on the same path. So both the
        // direct writes and the WorkstationSettings setters must reach the file by the time the
        // first SettingsFile goes out of scope at the end of the block.
        SettingsFile file(path);
        file.writeString("Status", "bStandalone", "0");
        file.writeString("Status", "bIsMaster", "1");
        file.writeString("Columns", "Prod", "3");
        file.writeString("DB", "MasterDBPath", "192.168.0.5:/srv/pantrix");
        WorkstationSettings ws(&file);
        ws.setTarifoPath("/opt/Tarifo");
        ws.setLastUser(4);
        ws.setNoStartupDialog(1);
    }
    SettingsFile file(path);
    const WorkstationSettings ws(&file);
    EXPECT_TRUE(ws.isMaster());
    EXPECT_EQ(ws.ColumnsProd(), 3);
    EXPECT_EQ(ws.MasterDBPath(), "192.168.0.5:/srv/pantrix");
    EXPECT_EQ(ws.TarifoPath(), "/opt/Tarifo");
    EXPECT_EQ(ws.LastUser(), 4);
    EXPECT_EQ(ws.NoStartupDialog(), 1);
}

TEST(WorkstationSettingsTest, PriceListProgramVersionCheck)
{
    struct Case {
        const char* ini; // nullptr: no Tarifo.ini
        bool sufficient;
        const char* text;
    };
    // CurrVersion is read from the [Version] section of Tarifo.ini in the given folder. It is
    // compared with 2.15 as a number, so "2.2", read as 2.20, and "3.01" pass while "2.14" fails,
    // and "2,15" is accepted too. The text echoes the raw value. Unreadable text fails but is
    // still echoed, while a missing section or a missing file gives false with empty text.
    const Case cases[] = {
        {"[Version]\nCurrVersion=2.15\n", true, "2.15"},
        {"[Version]\nCurrVersion=2.2\n", true, "2.2"},
        {"[Version]\nCurrVersion=3.01\n", true, "3.01"},
        {"[Version]\nCurrVersion=2,15\n", true, "2,15"},
        {"[Version]\nCurrVersion=2.14\n", false, "2.14"},
        {"[Version]\nCurrVersion=1.99\n", false, "1.99"},
        {"[Version]\nCurrVersion=new\n", false, "new"},
        {"[Other]\nCurrVersion=3\n", false, ""},
        {nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "(none)");
        QTemporaryDir dir;
        if (c.ini) {
            QFile f(dir.filePath("Tarifo.ini"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        const TarifoVersion v = CheckTarifoVersion(dir.path());
        EXPECT_EQ(v.sufficient, c.sufficient);
        EXPECT_EQ(v.text, c.text);
    }
    // The minimum version 2.15 is fixed in the message, the installed version is inserted into it,
    // and its lines are separated by "\r".
    EXPECT_EQ(OptionMsg::TarifoVersionTooOld("2.1"),
              QStringLiteral("Для работы требуется программ Tarifo не ниже версии 2.15.\rА у вас установлена версия 2.1\r"
                             "Для продолжения работы скачайте с нашего сайта новую версию программы Tarifo и установите "
                             "ее на этом компьтере"));
}

} // namespace
