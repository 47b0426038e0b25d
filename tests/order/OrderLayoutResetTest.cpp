// Upgrade step 4.25 resets every user's layout of the request editor's line grid.

#include "OrderTestSupport.h"

#include "core/ValueList.h"
#include "database/Upgrade.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "widgets/GridLayout.h"

namespace {

// User 10001 gets an unrelated entry plus a width and an index for KOL. The reset must write the
// designed grid for users 1 and 10001 and keep the other entries.
TEST_F(OrderTest, LayoutResetWritesTheDesignedLineGridForEveryUser)
{
    store.exec({QStringLiteral("INSERT INTO USERS (PRKEY, LNAM, ISADMIN) VALUES (10001, 'Кассир', 0)")});
    QString moved;
    WriteListValue(moved, "Другое", "1");
    WriteListValue(moved, GridLayoutEntryName("TfrmDocOrder", "TDBGrid", "KOL", "Width"), "999");
    WriteListValue(moved, GridLayoutEntryName("TfrmDocOrder", "TDBGrid", "KOL", "Index"), "7");
    {
        // The settings are written and committed in their own transaction before the reset reads
        // them from dbMain.
        fb::Transaction tr(dm->dbMain);
        fb::Statement st(tr);
        st.prepare("UPDATE USERS SET DATA1=:DATA1 WHERE PRKEY=10001");
        st.setParam("DATA1", moved);
        st.execute();
        tr.commit();
    }

    // Without the editor's windows the step leaves the settings alone.
    SetRequestEditorLayout({});
    ResetRequestEditorLayouts(dm->dbMain);
    EXPECT_EQ(dm->ReadFieldText("USERS", "DATA1", 10001), moved);

    // Once registered, each designed column gets its width and its position i as its index.
    RegisterRequestLayoutReset();
    ResetRequestEditorLayouts(dm->dbMain);
    const QList<TGridColumn> design = TfrmDocOrder::LineColumns(false);
    for (const int user : {1, 10001}) {
        SCOPED_TRACE(user);
        const QString settings = dm->ReadFieldText("USERS", "DATA1", user);
        for (int i = 0; i < design.size(); ++i) {
            const QString field = design[i].fieldName;
            EXPECT_EQ(ReadListValue(settings, GridLayoutEntryName("TfrmDocOrder", "TDBGrid", field, "Width")),
                      QString::number(design[i].width));
            EXPECT_EQ(ReadListValue(settings, GridLayoutEntryName("TfrmDocOrder", "TDBGrid", field, "Index")),
                      QString::number(i));
        }
    }
    // The entry unrelated to the grid survives the reset.
    EXPECT_EQ(ReadListValue(dm->ReadFieldText("USERS", "DATA1", 10001), "Другое"), "1");
}

} // namespace
