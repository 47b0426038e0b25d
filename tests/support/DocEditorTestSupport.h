#pragma once

// A new store with goods and suppliers, a fixed clock, and helpers that work
// a document editor the way a user does: keys into the grid, the picking
// panel, the partner box, the command buttons.
#include "Doc/Editor/DetailDETAIL.h"
#include "Doc/Editor/DocOperDetail.h"
#include "PrjForms/Vocs/Vocs.h"
#include "PrjForms/Vocs/VocsInsertPartners.h"
#include "core/Clock.h"
#include "db/Field.h"
#include "db/Query.h"
#include "support/KeyInput.h"
#include "support/StoreTest.h"
#include "widgets/DBGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QToolBar>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>

namespace doctest {

// Shows the window, makes it the active one and gives the widget the focus.
inline void FocusInto(QWidget* widget)
{
    QWidget* window = widget->window();
    if (!window->isVisible())
        window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    widget->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// The top-level picking panel of that class, while it is open.
inline QWidget* FindTopLevel(const QString& objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == objectName && w->isVisible())
            return w;
    }
    return nullptr;
}

// The column of a field in a grid.
inline int GridColumn(TDBGrid* grid, const QString& field)
{
    for (int c = 0; c < grid->gridColumnCount(); ++c) {
        if (grid->columnFieldName(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// The open cell editor of the grid.
inline QLineEdit* CellEditor(TDBGrid* grid)
{
    for (auto* e : grid->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        if (e->isVisible())
            return e;
    }
    return nullptr;
}

// Opens the editor of the field's cell on a row with F2 and selects its text;
// nullptr when no editor opens.
inline QLineEdit* EditCell(TDBGrid* grid, int row, const QString& field)
{
    const int column = GridColumn(grid, field);
    if (column < 0) {
        ADD_FAILURE() << "no column " << field.toStdString();
        return nullptr;
    }
    grid->setCurrentIndex(grid->model()->index(row, column));
    PressKey(grid, Qt::Key_F2);
    QLineEdit* editor = CellEditor(grid);
    if (editor)
        editor->selectAll();
    return editor;
}

} // namespace doctest

class DocEditorTest : public StoreTest {
protected:
    using StoreTest::StoreTest;

    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
        StoreTest::SetUp();
        dm->CurrentUserKey = 1;
        store.exec(
            {QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (101,'Молоко','л',0,0,0,0,0)"),
             QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (102,'Хлеб','',0,0,0,0,0)"),
             QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (103,'Торт','шт',1,30,0,0,0)"),
             QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (201,1,'Молокозавод')"),
             QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (202,1,'Хлебозавод')"),
             QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (203,1,'Хлебный двор')"),
             QStringLiteral("SET GENERATOR PARTS_PRKEY_GEN TO 300")});
    }

    void TearDown() override
    {
        VocsModal::SetRunner({});
        closeWindows();
        StoreTest::TearDown();
    }

    // Opens an editor of class T on a new (key 0) or existing document.
    template <class T>
    T* open(int key = 0)
    {
        auto info = std::make_unique<TDocInfo>();
        info->mode = key == 0 ? TDocInfo::New : TDocInfo::Existing;
        info->key = key;
        auto* editor = new T(*dm, nullptr);
        editor->OpenDocument(std::move(info));
        return editor;
    }

    // Closes the editor as "Закрыть" does and lets it go.
    static void closeEditor(TfrmDoc* editor)
    {
        QPointer<TfrmDoc> guard(editor);
        editor->actClose->trigger();
        settle();
        EXPECT_TRUE(guard.isNull());
    }

    // Puts the focus into the lines grid (the document is saved first) and
    // picks the goods whose name contains the filter in the panel that opens.
    void enterLinesAndPick(TfrmDocOperDetail& editor, const QString& panelClass, const QString& filter)
    {
        doctest::FocusInto(editor.frmDetailMain->dbgrdDetail);
        if (editor.frmDetailMain->qryDetail->rowCount() > 0 && !editor.frmDetailMain->isInserting())
            PressKey(editor.frmDetailMain->dbgrdDetail, Qt::Key_Insert);
        pick(panelClass, filter);
    }

    static void pick(const QString& panelClass, const QString& filter)
    {
        QWidget* panel = doctest::FindTopLevel(panelClass);
        ASSERT_NE(panel, nullptr) << "no picking panel open";
        auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("edtFilter"));
        ASSERT_NE(edit, nullptr);
        TypeText(edit, filter);
        PressKey(edit, Qt::Key_Down);
        PressKey(edit, Qt::Key_Return);
        settle();
    }

    // Types the text into the cell of the field on the current line and presses Enter.
    static void typeIntoCell(TfrmDetail& frame, const QString& field, const QString& text)
    {
        QLineEdit* editor = doctest::EditCell(frame.dbgrdDetail, frame.qryDetail->recNo(), field);
        ASSERT_NE(editor, nullptr) << "no cell editor for " << field.toStdString();
        TypeText(editor, text);
        PressKey(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    // A field of a line as text ("" for NULL).
    static QString lineValue(TfrmDetail& frame, int row, const QString& field)
    {
        Query& q = *frame.qryDetail;
        return q.rowValue(row, q.field(field).index()).toString();
    }

    QString stock(int goods) const
    {
        return store.scalar(QStringLiteral("SELECT COALESCE(SUM(KOL),0) FROM KARTS WHERE TVR=%1").arg(goods));
    }
    QString count(const QString& sql) const { return store.scalar(sql); }
};

// The editor kind the framework tests use: an incoming document (kind 1, so
// lines raise the stock) with suppliers, and nothing of its own.
class TfrmDocTestKind : public TfrmDocOperDetail {
public:
    TfrmDocTestKind(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocOperDetail(dm, owner)
    {
        lblDocName->setText(QStringLiteral("Тест №"));
        ShowPartnerGroup(QStringLiteral("Партнер"));
    }
    QString className() const override { return QStringLiteral("TfrmDocTestKind"); }
    void InitEditor() override
    {
        TfrmDocOperDetail::InitEditor();
        setDocumentKind(1);
        frmDetailMain->createGoods = true;
    }
    TfrmVocsInsert* PartnerCatalogClass() override { return new TfrmVocsInsertIncome(dataModule(), this); }
    int PartnerKind() const override { return 1; }
    int kind() const { return documentKind(); }
};
