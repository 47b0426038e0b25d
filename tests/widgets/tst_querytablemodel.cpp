// The table model over a query: cell texts of any row without moving the
// query, alignment, editability, and following the query's rows.
#include "GridTestStore.h"

#include "db/Field.h"
#include "db/QueryTableModel.h"

#include <QSignalSpy>

#include <functional>

namespace {

// The fixture adds four TVR rows with awkward values: PRKEY 2 is all NULLs apart from CODE and
// RATE, PRKEY 3 has a negative price and a date with a time of day, and PRKEY 4 has a tiny
// fraction and a zero rate.
class QueryTableModelTest : public GridTestStore {
protected:
    void SetUp() override
    {
        GridTestStore::SetUp();
        store.exec({
            "INSERT INTO TVR (PRKEY, NAM, CODE, PRICE, RATE, DAT1, NOTE) VALUES (1, 'Молоко', 'M1', 1234.5, 1.5, '2024-03-05', 'Свежее')",
            "INSERT INTO TVR (PRKEY, NAM, CODE, PRICE, RATE, DAT1, NOTE) VALUES (2, NULL, 'X2', NULL, 0.125, NULL, NULL)",
            "INSERT INTO TVR (PRKEY, NAM, CODE, PRICE, RATE, DAT1, NOTE) VALUES (3, 'Сыр', 'C3', -2, 1000000, '2024-12-31 14:30:00', '')",
            "INSERT INTO TVR (PRKEY, NAM, CODE, PRICE, RATE, DAT1, NOTE) VALUES (4, 'Хлеб', 'H4', 0.0001, 0, '2025-01-01', 'Ржаной')",
        });
    }

    // Returns a new query that is not yet opened, over all seven TVR columns ordered by PRKEY, so
    // model row r holds PRKEY r+1. Each test opens it and sets its own field formats and hooks.
    std::unique_ptr<Query> tvrQuery()
    {
        auto q = std::make_unique<Query>(db);
        q->sql = {"SELECT PRKEY, NAM, CODE, PRICE, RATE, DAT1, NOTE FROM TVR ORDER BY PRKEY"};
        return q;
    }

    // Reads a cell through the model's public data(), just as a view would. A null variant turns
    // into an empty string, which is how the tests expect NULL cells.
    static QString cell(const QueryTableModel& m, int row, int column, int role = Qt::DisplayRole)
    {
        return m.data(m.index(row, column), role).toString();
    }
};

TEST_F(QueryTableModelTest, CellsShowDisplayFormatsAndDatesOfEveryRow)
{
    auto q = tvrQuery();
    q->open();
    // The display format changes the display role only. Under "#0.00", PRICE 1234.5 shows as
    // 1234,50 and 0.0001 rounds to 0,00, while the edit role below keeps 1234,5 and 0,0001.
    q->field("PRICE").displayFormat = "#0.00";
    q->fetchAll();
    QueryTableModel model;
    model.setQuery(q.get());
    model.setColumns(QStringList{"NAM", "PRICE", "RATE", "DAT1", "NOTE"});
    ASSERT_EQ(model.rowCount(), 4);
    // The model now has every row, but the query is still on its first row. Reading cells of other
    // rows must not move it, which the check after the loop confirms.
    ASSERT_EQ(q->recNo(), 0);

    // The expected texts follow the order given to setColumns. The locale uses a decimal comma and
    // dd.MM.yyyy dates, NULLs show as empty strings, and DAT1 shows 14:30:00 only on the row whose
    // stored value has a time.
    const QList<QStringList> shown = {
        {"Молоко", "1234,50", "1,5", "05.03.2024", "Свежее"},
        {"", "", "0,125", "", ""},
        {"Сыр", "-2,00", "1000000", "31.12.2024 14:30:00", ""},
        {"Хлеб", "0,00", "0", "01.01.2025", "Ржаной"},
    };
    for (int r = 0; r < shown.size(); ++r) {
        for (int c = 0; c < shown[r].size(); ++c)
            EXPECT_EQ(cell(model, r, c), shown[r][c]) << "row " << r << " column " << c;
    }
    EXPECT_EQ(q->recNo(), 0);

    // Only the first four columns are compared in the edit role. Prices appear without the display
    // format, and dates appear without their time of day even on PRKEY 3.
    const QList<QStringList> edited = {
        {"Молоко", "1234,5", "1,5", "05.03.2024"},
        {"", "", "0,125", ""},
        {"Сыр", "-2", "1000000", "31.12.2024"},
        {"Хлеб", "0,0001", "0", "01.01.2025"},
    };
    for (int r = 0; r < edited.size(); ++r) {
        for (int c = 0; c < edited[r].size(); ++c)
            EXPECT_EQ(cell(model, r, c, Qt::EditRole), edited[r][c]) << "row " << r << " column " << c;
    }
}

TEST_F(QueryTableModelTest, EveryCellMatchesTheFieldsOwnTextWhenItsRowIsCurrent)
{
    auto q = tvrQuery();
    q->open();
    // The "0.####" format on RATE and the date hook on DAT1 make the display text differ from the
    // edit text, so the comparison below tests both roles.
    q->field("RATE").displayFormat = "0.####";
    q->field("DAT1").onGetText = DateFieldText;
    q->fetchAll();
    QueryTableModel model;
    model.setQuery(q.get()); // every field, in the query's order
    ASSERT_EQ(model.columnCount(), q->fieldCount());

    // Every cell is read first, while the query still stands on row 0. The query is walked only
    // afterwards, so its own moves cannot have helped the model's texts.
    QList<QStringList> seen;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row << cell(model, r, c) << cell(model, r, c, Qt::EditRole);
        seen << row;
    }
    for (int r = 0; r < model.rowCount(); ++r) {
        q->moveTo(r);
        for (int c = 0; c < q->fieldCount(); ++c) {
            // Each row list alternates display and edit texts, so field c sits at positions 2*c
            // and 2*c+1.
            EXPECT_EQ(seen[r][2 * c], q->field(c).displayText())
                << "row " << r << " field " << q->field(c).fieldName().toStdString();
            EXPECT_EQ(seen[r][2 * c + 1], q->field(c).editText())
                << "row " << r << " field " << q->field(c).fieldName().toStdString();
        }
    }
    // Because no columns were chosen, a field's index() is also its model column.
    EXPECT_EQ(seen[2][2 * q->field("DAT1").index()], "31.12.2024"); // the date hook drops the time of day
}

// A display hook may read other fields of its row: the query visits the row
// while the hook runs, unseen, and ends where it was.
TEST_F(QueryTableModelTest, DisplayHookOfAnotherRowLeavesTheQueryAsItWas)
{
    auto q = tvrQuery();
    q->open();
    // The hook reads CODE of the same row through f.query(), so the model has to put the query on
    // the row it is drawing. For the NULL name of PRKEY 2 the hook gives "X2/".
    q->field("NAM").onGetText = [](const Field& f) { return f.query().field("CODE").asString().trimmed() + "/" + f.asString(); };
    q->fetchAll();
    QueryTableModel model;
    model.setQuery(q.get());
    model.setColumns(QStringList{"NAM"});
    int scrolls = 0;
    // Both afterScroll and currentChanged count the query's visible moves. Both must stay at zero
    // while the model reads rows, which shows that its visits are unseen.
    q->afterScroll = [&](Query&) { ++scrolls; };
    QSignalSpy moves(q.get(), &Query::currentChanged);

    // The starting positions include the edge states past the end and back at the start. The model
    // must restore the bof and eof flags exactly as they were, as well as recNo.
    const struct {
        const char* position;
        std::function<void(Query&)> go;
    } positions[] = {
        {"just opened", [](Query&) {}},
        {"in the middle", [](Query& self) { self.moveTo(2); }},
        {"past the end",
         [](Query& self) {
             self.last();
             self.next();
         }},
        {"stepped back onto the first row",
         [](Query& self) {
             self.moveTo(1);
             self.prior();
         }},
    };
    const QStringList expected = {"M1/Молоко", "X2/", "C3/Сыр", "H4/Хлеб"};
    for (const auto& p : positions) {
        // first() resets the query before each case, so every go lambda starts from row 0.
        q->first();
        p.go(*q);
        const int row = q->recNo();
        const bool bof = q->bof();
        const bool eof = q->eof();
        // The moves made to reach the position are cleared here, so only moves made by the model's
        // reads would count.
        moves.clear();
        scrolls = 0;

        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts << cell(model, r, 0);

        EXPECT_EQ(texts, expected) << p.position;
        EXPECT_EQ(q->recNo(), row) << p.position;
        EXPECT_EQ(q->bof(), bof) << p.position;
        EXPECT_EQ(q->eof(), eof) << p.position;
        EXPECT_EQ(moves.count(), 0) << p.position;
        EXPECT_EQ(scrolls, 0) << p.position;
    }
}

TEST_F(QueryTableModelTest, NumbersAlignRightAndTextLeftUnlessTheColumnSaysOtherwise)
{
    auto q = tvrQuery();
    q->open();
    QueryTableModel model;
    model.setQuery(q.get());
    const auto align = [&](int column) {
        // Vertical alignment bits are masked off, so only the horizontal choice is compared.
        return Qt::Alignment(model.data(model.index(0, column), Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    const struct {
        const char* field;
        Qt::Alignment alignment;
    } cases[] = {
        {"PRKEY", Qt::AlignRight}, {"NAM", Qt::AlignLeft},  {"CODE", Qt::AlignLeft}, {"PRICE", Qt::AlignRight},
        {"RATE", Qt::AlignRight},  {"DAT1", Qt::AlignLeft}, {"NOTE", Qt::AlignLeft},
    };
    // By default the alignment follows the field's type: PRKEY, PRICE and RATE align right, and
    // the text and date fields align left.
    for (const auto& c : cases)
        EXPECT_EQ(align(q->field(c.field).index()), c.alignment) << c.field;

    // Each Column gives the field name, the header, the alignment and a last member left empty. An
    // explicit alignment overrides the type default, and AlignCenter compares as AlignHCenter
    // after the mask.
    model.setColumns(QList<QueryTableModel::Column>{{"PRICE", "Цена", Qt::AlignCenter, {}}, {"NAM", {}, Qt::AlignRight, {}}});
    EXPECT_EQ(align(0), Qt::AlignHCenter);
    EXPECT_EQ(align(1), Qt::AlignRight);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Цена");
    // An empty header falls back to the field's display label, here still the field name. The
    // label is looked up each time, so a later change shows at once.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "NAM");
    q->field("NAM").displayLabel = "Наименование";
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Наименование");
}

TEST_F(QueryTableModelTest, ReadOnlyAndCalculatedFieldsAreNotEditable)
{
    Query q(db);
    q.sql = {"SELECT PRKEY, NAM, PRICE FROM TVR ORDER BY PRKEY"};
    // DOUBLED has no TVR column. onCalcFields fills it for each row from PRICE, and being
    // calculated makes it uneditable in the model.
    q.addCalculatedField("DOUBLED", fb::ValueKind::Float);
    q.onCalcFields
        = [](Query& self) { self.field("DOUBLED").setMoney(self.field("PRICE").asMoney() + self.field("PRICE").asMoney()); };
    q.open();
    q.field("PRKEY").readOnly = true;
    QueryTableModel model;
    model.setQuery(&q);
    // NOSUCH names no field. The model still keeps the column, shows it as an empty string and
    // never makes it editable.
    model.setColumns(QStringList{"PRKEY", "NAM", "DOUBLED", "NOSUCH"});
    const auto editable = [&](int column) { return bool(model.flags(model.index(0, column)) & Qt::ItemIsEditable); };

    EXPECT_FALSE(editable(0));
    EXPECT_TRUE(editable(1));
    EXPECT_FALSE(editable(2));
    EXPECT_FALSE(editable(3));
    // Row 0 has PRICE 1234.5, so the calculated field holds 1234.5 + 1234.5 = 2469.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "2469");
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), "");
    // setReadOnly switches editing off for the whole model, even on NAM, which was editable on its
    // own.
    model.setReadOnly(true);
    EXPECT_FALSE(editable(1));
}

TEST_F(QueryTableModelTest, RowsFollowTheQueryThroughFetchInsertCancelAndReopen)
{
    // 600 detail rows are more than one fetch batch, so the model starts with part of the rows and
    // grows through fetchMore.
    fillDetail(600);
    auto q = detailQuery();
    QueryTableModel model;
    model.setQuery(q.get());
    model.setColumns(QStringList{"PRKEY", "KOL"});
    // Before the query is opened, the model has no rows and nothing to fetch.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore({}));

    q->open();
    EXPECT_EQ(model.rowCount(), q->rowCount());
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    // fetchMore adds exactly FetchBatch rows to what the opened query held, one row here, and the
    // query's own row count grows with it.
    EXPECT_EQ(model.rowCount(), 1 + QueryTableModel::FetchBatch);
    EXPECT_EQ(q->rowCount(), model.rowCount());

    // Inserting at row 3 puts an empty row there and pushes PRKEY 4 down to row 4. Cancelling
    // removes the row again, and the model follows both changes.
    q->moveTo(3);
    q->insert();
    EXPECT_EQ(model.rowCount(), q->rowCount());
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), "");
    EXPECT_EQ(model.data(model.index(4, 0)).toString(), "4");
    q->cancel();
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), "4");

    // Setting a field in edit mode emits dataChanged at least once, and the last emission names
    // the current row, 3. Cancelling brings back the stored value.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    q->edit();
    q->field("KOL").setValue(99);
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 3);
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "99");
    q->cancel();
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "4");

    q->fetchAll();
    EXPECT_EQ(model.rowCount(), 600);
    // Closing the query empties the model, and reopening refills it while the two chosen columns
    // stay.
    q->close();
    EXPECT_EQ(model.rowCount(), 0);
    q->open();
    EXPECT_EQ(model.rowCount(), q->rowCount());
    EXPECT_EQ(model.columnCount(), 2);
}

TEST_F(QueryTableModelTest, ModelLetsGoOfADestroyedQuery)
{
    auto q = tvrQuery();
    q->open();
    QueryTableModel model;
    model.setQuery(q.get());
    ASSERT_GT(model.rowCount(), 0);
    // Destroying the query makes the model drop its pointer, so it reports no rows and no columns
    // from then on.
    q.reset();
    EXPECT_EQ(model.query(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

} // namespace
