// What the catalogs refuse to write: a row in use is never deleted, and a
// name the database cannot hold is never saved.
#include "VocsTestStore.h"

#include "PrjForms/Vocs/VocsGroups.h"
#include "PrjForms/Vocs/VocsInsertTvr.h"
#include "PrjForms/Vocs/VocsPartners.h"
#include "PrjForms/Vocs/VocsReasons.h"
#include "core/MessageTexts.h"

#include <QApplication>
#include <QFocusEvent>
#include "PrjForms/Vocs/VocsTvr.h"

namespace {

template <class Page>
TfrmVocs* makePage(TdtmdlDataStoreProto& dm)
{
    return new Page(dm);
}

// A row of a catalog that its page must not delete.
struct RefusedDelete {
    const char* name;
    TfrmVocs* (*page)(TdtmdlDataStoreProto&);
    QStringList statements; // make the row and what uses it
    const char* row; // as the page lists it
    const char* table;
    int key;
    const char* message;
};

const RefusedDelete refusedDeletes[] = {
    {"GoodsInDocumentLines",
     makePage<TfrmVocsTvr>,
     {"INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (2,'Хлеб белый','шт',0,0,0)",
      "INSERT INTO OPER (PRKEY,TYP) VALUES (500,1)", "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL) VALUES (500,500,2,1)"},
     "Хлеб белый",
     "TVR",
     2,
     "Товар используется в документах!"},
    {"PartnerInDocuments",
     makePage<TfrmVocsIncome>,
     {"INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY) VALUES (101,1,'Молокозавод','Киев')",
      "INSERT INTO OPER (PRKEY,TYP,LPART) VALUES (500,1,101)"},
     "Молокозавод",
     "PARTS",
     101,
     "Фирма используется в документах!"},
    {"GroupWithGoods",
     makePage<TfrmVocsGroups>,
     {"INSERT INTO GROUPS (PRKEY,LNAM) VALUES (10,'Напитки')", "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP) VALUES (1,'Сок','л',10)"},
     "Напитки",
     "GROUPS",
     10,
     "В группе содрежатся товары!"},
    {"DefaultGroup", makePage<TfrmVocsGroups>, {}, "По умолчанию", "GROUPS", 0, "Нельзя удалить группу по умолчанию!"},
};

class RefusedDeleteTest : public VocsStoreTest, public ::testing::WithParamInterface<RefusedDelete> { };

// Confirmed, the deletion is refused with the reason; the row stays listed
// and unchanged, and the page is back on the list.
TEST_P(RefusedDeleteTest, RowIsKeptAndTheReasonShown)
{
    const RefusedDelete& c = GetParam();
    if (!c.statements.isEmpty())
        store.exec(c.statements);
    const QString rowSql = QStringLiteral("SELECT * FROM %1 WHERE PRKEY=%2").arg(c.table).arg(c.key);
    const QList<QStringList> before = store.rows(rowSql);
    ASSERT_EQ(before.size(), 1);
    std::unique_ptr<TfrmVocs> page(c.page(*dm));
    showPage(*page);
    ASSERT_TRUE(moveToName(*page, QString::fromUtf8(c.row)));
    page->actOpen->trigger();
    messages.answer(MessageService::Yes);
    page->actDelete->trigger();
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].caption, "Удаление");
    EXPECT_EQ(messages.shown[0].text, "Вы уверенны, что хотите удалить запись?");
    EXPECT_EQ(messages.shown[1].text, QString::fromUtf8(c.message));
    EXPECT_FALSE(page->onEditPage());
    EXPECT_EQ(store.rows(rowSql), before);
    EXPECT_TRUE(listedNames(*page).contains(QString::fromUtf8(c.row)));
}

INSTANTIATE_TEST_SUITE_P(Catalogs, RefusedDeleteTest, ::testing::ValuesIn(refusedDeletes),
                         [](const ::testing::TestParamInfo<RefusedDelete>& info) { return std::string(info.param.name); });

class RefusedInsertTest : public VocsStoreTest { };

// A name with a character code page 1251 cannot hold is refused before it
// reaches the database: the dialog says so in Russian, keeps what was typed
// and stays open; nothing is created. Corrected, the same dialog saves the row.
TEST_F(RefusedInsertTest, RefusedSaveShowsDatabaseMessageAndKeepsInput)
{
    const QString before = store.scalar("SELECT COUNT(*) FROM TVR");
    const QString typed = QStringLiteral("Чай \u6F22");
    auto* dialog = new TfrmVocsInsertTvr(*dm);
    bool stayedOpen = false;
    QString kept;
    QString countAfterRefusal;
    VocsModal::SetRunner([&](QWidget&) {
        ReplaceText(dialog->edtName, typed);
        TypeText(dialog->edtEI, "уп");
        dialog->btnOK->click();
        stayedOpen = dialog->isVisible();
        kept = dialog->edtName->text() + "|" + dialog->edtEI->text();
        countAfterRefusal = store.scalar("SELECT COUNT(*) FROM TVR");
        ReplaceText(dialog->edtName, "Чай чёрный");
        dialog->btnOK->click();
    });
    int key = 0;
    EXPECT_TRUE(dialog->AddByName("Чай", key));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kept, typed + "|уп");
    EXPECT_EQ(countAfterRefusal, before);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error);
    EXPECT_EQ(messages.shown[0].text, Msg::TextCharacterRefused.arg(QStringLiteral("\u6F22")));
    EXPECT_EQ(store.rows(QStringLiteral("SELECT LNAM,EI FROM TVR WHERE PRKEY=%1").arg(key)),
              (QList<QStringList>{{"Чай чёрный", "уп"}}));
}

// The filter of every catalog: text the store cannot take ("ä", or more
// characters than the column holds) is refused in Russian when the field is
// left, stays in the field, and the list keeps its last filter; corrected, it
// filters.
struct RefusedFilter {
    const char* name;
    TfrmVocs* (*page)(TdtmdlDataStoreProto&);
    const char* row; // a row the page lists
    int length; // the column's length
};

const RefusedFilter refusedFilters[] = {
    {"Goods", makePage<TfrmVocsTvr>, "Хлеб белый", 255},
    {"Partners", makePage<TfrmVocsIncome>, "Молокозавод", 255},
    {"Groups", makePage<TfrmVocsGroups>, "Напитки", 50},
    {"ExpenseTypes", makePage<TfrmVocsReasonsIssue>, "Аренда", 100},
};

class RefusedFilterTest : public VocsStoreTest, public ::testing::WithParamInterface<RefusedFilter> { };

TEST_P(RefusedFilterTest, IsSaidInRussianAndKeptInTheField)
{
    const RefusedFilter& c = GetParam();
    store.exec({"INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (2,'Хлеб белый','шт',0,0,0)",
                "INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY) VALUES (101,1,'Молокозавод','Киев')",
                "INSERT INTO GROUPS (PRKEY,LNAM) VALUES (10,'Напитки')",
                "INSERT INTO REASONS (PRKEY,TYP,REASON) VALUES (50,2,'Аренда')"});
    std::unique_ptr<TfrmVocs> page(c.page(*dm));
    showPage(*page);
    const QString row = QString::fromUtf8(c.row);
    const QString field = page->qrySelect->findField(QStringLiteral("LNAM")) ? QStringLiteral("LNAM") : QStringLiteral("REASON");
    const auto listed = [&] { return columnTexts(*page->qrySelect, field); };
    ASSERT_TRUE(listed().contains(row));
    const auto leaveFilter = [&](const QString& text) {
        page->edtFilter->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(page->edtFilter, &out);
    };
    const QString shortFilter = row.left(3);
    leaveFilter(shortFilter);
    const QStringList filtered = listed();
    ASSERT_TRUE(filtered.contains(row));
    struct Typed {
        QString text;
        QString refusal;
    };
    const QList<Typed> refused = {
        {QStringLiteral("Käse"), Msg::TextCharacterRefused.arg(QStringLiteral("ä"))},
        {QString(c.length + 1, u'a'), Msg::TextTooLong.arg(c.length + 1).arg(c.length)},
        {QString(300, u'a'), Msg::TextTooLong.arg(300).arg(c.length)},
    };
    for (const Typed& t : refused) {
        messages.clear();
        leaveFilter(t.text);
        EXPECT_EQ(messages.texts(), QStringList{t.refusal});
        EXPECT_EQ(page->edtFilter->text(), t.text);
        EXPECT_EQ(listed(), filtered);
        // Any later reading of the list keeps the last filter and says nothing.
        page->RefreshList();
        EXPECT_EQ(listed(), filtered);
        EXPECT_EQ(messages.texts().size(), 1);
    }
    messages.clear();
    leaveFilter(QString(c.length, u'я'));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(listed().isEmpty());
    leaveFilter(QString());
    EXPECT_TRUE(listed().contains(row));
}

INSTANTIATE_TEST_SUITE_P(Catalogs, RefusedFilterTest, ::testing::ValuesIn(refusedFilters),
                         [](const ::testing::TestParamInfo<RefusedFilter>& info) { return std::string(info.param.name); });

} // namespace
