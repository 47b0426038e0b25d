#pragma once

#include "support/DocEditorTestSupport.h"

#include "Doc/Inventory/DocInventory.h"
#include "PrjForms/Vocs/VocsGroups.h"
#include "options/StoreOptions.h"
#include "trade/Stocktaking.h"

#include <QAction>
#include <QPushButton>

// A store with milk (101) 10 at 12.00 and bread (102) 20 at 4.00 in stock,
// the article cake (103) without a stock card, salt (104, group 7
// "Бакалея", code "4600") 3 at 2.50 and a hidden goods item (105) in stock.
class InventoryTest : public DocEditorTest {
protected:
    void SetUp() override
    {
        DocEditorTest::SetUp();
        store.exec(
            {QStringLiteral("SET GENERATOR OPER_PRKEY_GEN TO 1000"), QStringLiteral("SET GENERATOR DETAIL_PRKEY_GEN TO 1000"),
             QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (7,'Бакалея')"),
             QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (8,'Пустая')"),
             QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS,BARCODE) "
                            "VALUES (104,'Соль','кг',0,0,7,0,0,'4600')"),
             QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (105,'?Старое','',0,0,0,0,0)"),
             QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (500,1,'1','2026-02-01',201)"),
             QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (500,500,101,10,10,20,12)"),
             QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (501,500,102,20,4,0,4)"),
             QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (502,500,104,3,2.5,0,2.5)"),
             QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (503,500,105,1,1,0,1)")});
        // Groups are on in a new store; these tests switch them on when they choose one.
        WriteStoreOption(*dm, "GroupsEnabled", "0");
    }

    // Groups on, and the group picker choosing the group (0: cancelled).
    void chooseGroup(int group)
    {
        WriteStoreOption(*dm, "GroupsEnabled", "-1");
        VocsModal::SetRunner([group](QWidget& window) {
            auto& picker = dynamic_cast<TfrmVocsGroups&>(window);
            if (group == 0) {
                picker.close();
                return;
            }
            picker.qrySelect->fetchAll();
            ASSERT_TRUE(picker.qrySelect->locate(QStringLiteral("PRKEY"), group));
            picker.btnOk->click();
        });
    }

    // The lines of the editor as "name book counted surplus shortage price".
    static QStringList shownLines(TfrmDocInventory& editor)
    {
        TfrmDetail& frame = *editor.frmDetailMain;
        QStringList result;
        for (int row = 0; row < frame.lineCount(); ++row) {
            QStringList cells;
            for (const char* field : {"FullName", "KOL2", "KOL", "SUch", "SProd", "PROD"}) {
                const int column = doctest::GridColumn(frame.dbgrdDetail, QString::fromLatin1(field));
                cells << frame.dbgrdDetail->model()->index(row, column).data().toString();
            }
            result << cells.join('|');
        }
        return result;
    }

    // The row of the goods in the lines.
    static int rowOf(TfrmDocInventory& editor, int goods)
    {
        Query& q = *editor.frmDetailMain->qryDetail;
        for (int row = 0; row < q.rowCount(); ++row) {
            if (q.rowValue(row, q.field(QStringLiteral("TVR")).index()).toInt() == goods)
                return row;
        }
        return -1;
    }

    // Types the counted quantity of the goods into its line.
    static void countInGrid(TfrmDocInventory& editor, int goods, const QString& quantity)
    {
        TfrmDetail& frame = *editor.frmDetailMain;
        doctest::FocusInto(frame.dbgrdDetail);
        frame.qryDetail->moveTo(rowOf(editor, goods));
        typeIntoCell(frame, QStringLiteral("KOL"), quantity);
        PressKey(frame.dbgrdDetail, Qt::Key_Up);
        settle();
    }

    static QStringList totalsShown(TfrmDocInventory& editor)
    {
        return {editor.frmDetailMain->statusText(3), editor.frmDetailMain->statusText(5)};
    }

    QString stocktakings() const { return count(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE TYP=15")); }
};
