// The template chooser: its list, the editing commands and the choice of a
// template, alone over a store and opened from a document editor of the
// real main window.
#include "TemplateFixtures.h"

#include "Doc/DocRegistration.h"
#include "Doc/Editor/Doc.h"
#include "database/StoreCreation.h"
#include "db/Query.h"
#include "db/fb/Transaction.h"
#include "forms/store/tst_mainwindow_support.h"
#include "platform/ProgramRoot.h"
#include "print/forms/SelectPrintForm.h"
#include "print/templates/OfficeSuite.h"
#include "print/templates/PrintFormStore.h"
#include "print/templates/TemplateTexts.h"
#include "print/templates/ZOMGReports.h"
#include "Vocs/VocsRegistration.h"
#include "Vocs/VocsTvr.h"
#include "support/Screens.h"
#include "widgets/DocEditors.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QPixmap>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// The templates a new store of the program starts with, from the program's
// own template files.
void LoadStoreTemplates(TdtmdlDataStoreProto& dm)
{
    // Loading runs inside one transaction that is committed at the end, so the templates read from
    // the PrintTemplates folder of the read-only data directory are part of the store before any
    // chooser or fill in the tests reads them.
    fb::Transaction tr(dm.dbMain);
    LoadPrintTemplates(tr, QDir(ReadOnlyDataDir()).filePath(QStringLiteral("PrintTemplates")));
    tr.commit();
}

// Builds "name.ext" for each row in the chooser's own order; a row named "Ценники" with ext "docx"
// gives "Ценники.docx". The tests compare whole lists, so both the order and the count of rows
// matter.
QStringList Names(const TfrmSelectPrintForm& f)
{
    QStringList names;
    for (const auto& row : f.rows())
        names << row.name + "." + row.ext;
    return names;
}

class ChooserTest : public StoreTest {
protected:
    // Loads the store's own templates, then puts recorders in place of the desktop opener and the
    // file chooser, so no dialog or outside program runs. The fake chooser records its title,
    // folder and filter and returns chosenFile, which a test must set before it triggers the
    // create command.
    void SetUp() override
    {
        StoreTest::SetUp();
        LoadStoreTemplates(*dm);
        templates::SetDesktopOpener([this](const QString& file) { opened << file; });
        TfrmSelectPrintForm::SetFileChooser([this](QWidget*, const QString& title, const QString& folder, const QString& filter) {
            chooserCalls << QStringList{title, folder, filter};
            return chosenFile;
        });
    }
    // The hooks are reset to empty functions before the base teardown because their lambdas
    // capture this and would outlive the fixture otherwise.
    void TearDown() override
    {
        templates::SetDesktopOpener({});
        TfrmSelectPrintForm::SetFileChooser({});
        StoreTest::TearDown();
    }

    // Writes into the fixture's temporary directory and returns the full path, which the tests put
    // in chosenFile so that the fake chooser hands it back.
    QString writeFile(const QString& name, const QByteArray& data)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    }

    // The bytes stored in the store under a template key, used to check what a command wrote or
    // left in place.
    QByteArray storedData(int key) { return templates::ReadPrintTemplateData(*dm, key); }

    // Holds the files the tests pick; QTemporaryDir removes it with the fixture.
    QTemporaryDir dir;
    QString chosenFile;
    QList<QStringList> chooserCalls;
    QStringList opened;
};

// The list of a kind for each program: the store's own templates by name.
TEST_F(ChooserTest, ListsTheKindsTemplatesOfTheProgram)
{
    // The second argument selects the program and the third the kind: program 1 lists the .docx
    // templates, program 2 the .odt ones, both of kind 1 here.
    TfrmSelectPrintForm word(*dm, 1, 1, "TZOMGReportsControllerOperDetail");
    TfrmSelectPrintForm writer(*dm, 2, 1, "TZOMGReportsControllerOperDetail");
    EXPECT_EQ(Names(word), (QStringList{"Приходная накладная.docx", "Ценники.docx"}));
    EXPECT_EQ(Names(writer), (QStringList{"Приходная накладная.odt", "Ценники.odt"}));
    EXPECT_EQ(word.grid()->horizontalHeaderItem(0)->text(), "Название");
    EXPECT_EQ(word.grid()->horizontalHeaderItem(1)->text(), "EXT");
    ASSERT_EQ(word.grid()->rowCount(), 2);
    EXPECT_EQ(word.grid()->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
    // Without setEditing(true) the edit bar stays hidden and the create command is disabled.
    EXPECT_FALSE(word.editBar()->isVisibleTo(&word));
    EXPECT_FALSE(word.actCreate->isEnabled());
}

TEST_F(ChooserTest, AddRenameAndDeleteATemplate)
{
    TfrmSelectPrintForm f(*dm, 1, 2, "TZOMGReportsControllerOperDetail");
    const QStringList before = Names(f);
    f.setEditing(true);
    EXPECT_TRUE(f.editBar()->isVisibleTo(&f));

    // A new template from a file, named in the input prefilled with the file's name.
    const QByteArray data = Docx(WordP("Счёт № <NUM>"));
    // The extension is upper case on purpose: the list below still shows "docx", and the prefill
    // drops the extension.
    chosenFile = writeFile("Счёт покупателю.DOCX", data);
    // The padded answer is stored trimmed, as "Счёт".
    messages.answerInput(true, "  Счёт  ");
    f.actCreate->trigger();
    ASSERT_EQ(chooserCalls.size(), 1);
    EXPECT_EQ(chooserCalls[0][0], "Добавление печатной формы");
    EXPECT_TRUE(chooserCalls[0][1].endsWith("/PrintTemplates"));
    EXPECT_EQ(chooserCalls[0][2], TemplateMsg::WordFilter);
    EXPECT_EQ(messages.prefills.last(), "Счёт покупателю");
    EXPECT_EQ(messages.shown.last().caption, "Название для новой печатной формы");
    EXPECT_EQ(Names(f), QStringList(before) << "Счёт.docx");
    // The added template becomes the current row, so its key can be read here and reused by the
    // rename and delete steps.
    const int key = f.currentKey();
    EXPECT_EQ(f.rows()[f.grid()->currentRow()].name, "Счёт");
    EXPECT_EQ(storedData(key), data);
    // LTYP holds the kind passed to the constructor, 2 here.
    EXPECT_EQ(dm->ReadFieldText("PRINTFORMS", "LTYP", key), "2");

    // Renamed: the input holds the old name.
    messages.answerInput(true, "Другой счёт");
    f.actRename->trigger();
    EXPECT_EQ(messages.prefills.last(), "Счёт");
    EXPECT_EQ(dm->ReadFieldText("PRINTFORMS", "NAME", key), "Другой счёт");
    EXPECT_EQ(f.currentKey(), key);

    // Deleting asks, No preselected; No keeps it.
    messages.answer(MessageService::No);
    f.actDelete->trigger();
    EXPECT_EQ(messages.shown.last().caption, "Удаление печатной формы");
    EXPECT_EQ(messages.shown.last().text, "Вы действительно хотите удалить печатную форму\r\r\"Другой счёт\"?");
    // After No the list still has the added template, one row more than before.
    EXPECT_EQ(f.rows().size(), before.size() + 1);
    messages.answer(MessageService::Yes);
    f.actDelete->trigger();
    EXPECT_EQ(Names(f), before);
    EXPECT_TRUE(dm->ReadFieldText("PRINTFORMS", "NAME", key).isEmpty());
}

// Files the program cannot take are refused with a message; nothing is stored.
TEST_F(ChooserTest, RefusedFilesAndNamesLeaveTheListAsItWas)
{
    TfrmSelectPrintForm f(*dm, 2, 1, "TZOMGReportsControllerOperDetail");
    f.setEditing(true);
    const QStringList before = Names(f);
    // Each case is a file handed to the create command of a Writer chooser (program 2) and the
    // text the refusal must contain.
    struct Case {
        const char* file;
        QByteArray data;
        const char* name; // null: no name is asked
        QString message;
    };
    // The first two are refused before any name is asked: a .docx for Writer, and 50 MB over the
    // 32 MB limit. The last two pass the file and fail on the name: blanks only, and 101
    // characters built from the empty string in the table.
    const Case cases[] = {
        {"шаблон.docx", Docx(WordP("x")), nullptr, TemplateMsg::WrongProgramFile.arg("шаблон.docx", ".odt")},
        {"большой.odt", QByteArray(50 * 1024 * 1024, 'x'), nullptr,
         "Файл печатной формы слишком велик (больше 32 МБ). Печатная форма не добавлена."},
        {"пустое имя.odt", Odt(WriterP("x")), "   ", TemplateMsg::NameEmpty},
        {"длинное.odt", Odt(WriterP("x")), "", TemplateMsg::NameTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared per case so the last shown message belongs to this case alone.
        messages.clear();
        chosenFile = writeFile(c.file, c.data);
        if (c.name)
            messages.answerInput(true, *c.name ? QString::fromUtf8(c.name) : QString(101, QChar(0x044F)));
        f.actCreate->trigger();
        ASSERT_FALSE(messages.shown.isEmpty());
        EXPECT_TRUE(messages.shown.last().text.contains(c.message)) << messages.shown.last().text.toStdString();
        EXPECT_FALSE(messages.shown.last().text.contains("Печать")) << messages.shown.last().text.toStdString();
    }
    // None of the four refusals added a row.
    EXPECT_EQ(Names(f), before);
}

// "Печать" and "Просмотр" make the controller of the caller's class with the
// chosen template; the print flag tells them apart.
TEST_F(ChooserTest, PrintAndPreviewMakeTheControllerOfTheChosenTemplate)
{
    // The same chooser is built twice, once per flag, so the two controllers differ only in
    // printFlag.
    for (const bool print : {true, false}) {
        TfrmSelectPrintForm f(*dm, 2, 2, "TZOMGReportsControllerOperDetail");
        ASSERT_FALSE(f.rows().isEmpty());
        // The last row is chosen so the stored data of a known key can be compared with the
        // controller's data.
        f.selectKey(f.rows().last().key);
        (print ? f.actPrint : f.actPreview)->trigger();
        EXPECT_EQ(f.result(), QDialog::Accepted);
        // The accepted chooser hands its controller to the test; its fields carry the class name,
        // program, extension and template bytes that the fill uses.
        auto c = f.takeController();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->className(), "TZOMGReportsControllerOperDetail");
        EXPECT_EQ(c->printFlag, print);
        EXPECT_EQ(c->programKind, 2);
        EXPECT_EQ(c->templateExt, "odt");
        EXPECT_EQ(c->templateData, storedData(f.rows().last().key));
    }
}

// "Коррекция": the template opens in the desktop's program from a copy of
// its own; Yes stores the edited copy, No keeps the template and the copy.
TEST_F(ChooserTest, EditInPlaceStoresTheEditedCopyOnlyWhenAsked)
{
    TfrmSelectPrintForm f(*dm, 1, 1, "TZOMGReportsControllerOperDetail");
    f.setEditing(true);
    const int key = f.currentKey();
    const QByteArray original = storedData(key);
    const QByteArray edited = Docx(WordP("Изменено <NUM>"));
    // Stands in for the desktop program: it writes the edited bytes into the copy it was given, as
    // a person saving there would.
    templates::SetDesktopOpener([&](const QString& file) {
        opened << file;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(edited);
    });
    // With No the stored template stays as it was and the copy is left in the temporary folder.
    messages.answer(MessageService::No);
    f.actCorrect->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opened[0]).fileName().startsWith("~"));
    EXPECT_TRUE(opened[0].endsWith(".docx"));
    EXPECT_EQ(QFileInfo(opened[0]).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(messages.shown.last().text.endsWith(TemplateMsg::SaveEdited));
    EXPECT_EQ(storedData(key), original);
    EXPECT_TRUE(QFile::exists(opened[0]));
    // The kept copy is removed by hand before the second run.
    QFile::remove(opened[0]);

    // With Yes the edited copy replaces the stored bytes and the copy is deleted.
    messages.answer(MessageService::Yes);
    f.actCorrect->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(storedData(key), edited);
    EXPECT_FALSE(QFile::exists(opened[1]));
}

// Every template a new store starts with fills completely for a document of
// its kind, in both formats: no marker or tag is left, and each line has its row.
TEST_F(ChooserTest, TheStoresOwnTemplatesFillCompletely)
{
    // One partner and two goods shared by every document below.
    store.exec({"INSERT INTO PARTS (PRKEY,TYP,LNAM,INDN) VALUES (201,1,'ООО Молокозавод','1234567890')",
                "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS,BARCODE) "
                "VALUES (101,'Молоко 2,5%','л',0,0,0,0,0,'4600101')",
                "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (102,'Кефир','л',0,0,0,0,0)"});
    // Each kind gets its own document: keys 3001 to 3004 for kinds 1, 2, 9 and 14. Its two lines
    // use key and key + 100, e.g. 3001 and 3101 for kind 1, so no line key repeats across kinds.
    int key = 3000;
    for (const int kind : {1, 2, 9, 14}) {
        ++key;
        store.exec(
            {QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (%1,%2,'7','2026-03-10',201,900,1150)")
                 .arg(key)
                 .arg(kind),
             QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,UCH,PERC,PROD) VALUES (%1,%1,101,20,1,35,20,42)")
                 .arg(key),
             QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,UCH,PERC,PROD) VALUES (%1,%2,102,10,1,20,25,25)")
                 .arg(key + 100)
                 .arg(key)});
        // Every template of the kind is filled for both programs, Word and Writer.
        for (const int program : {1, 2}) {
            const auto rows = templates::ListPrintTemplates(*dm, kind, program);
            ASSERT_FALSE(rows.isEmpty()) << kind;
            for (const auto& row : rows) {
                SCOPED_TRACE((row.name + "." + row.ext + " " + QString::number(kind)).toStdString());
                // A fresh controller per template, its fields set as the chooser sets them when
                // printing.
                auto c = CreatePrintController("TZOMGReportsControllerOperDetail", *dm);
                c->programKind = program;
                c->templateData = storedData(row.key);
                c->templateExt = row.ext;
                c->documentKey = key;
                // Read parses the filled bytes by the template's extension.
                const ReadBack doc = Read(c->FillTemplate(), row.ext);
                EXPECT_TRUE(doc.markersLeft().isEmpty()) << doc.markersLeft().join(' ').toStdString();
                // Counts table rows naming each good; exactly one each means each line of the
                // document gave one row, none dropped or doubled.
                int milk = 0;
                int kefir = 0;
                for (const QStringList& table : doc.tables)
                    for (const QString& r : table) {
                        milk += r.contains("Молоко 2,5%");
                        kefir += r.contains("Кефир");
                    }
                EXPECT_EQ(milk, 1);
                EXPECT_EQ(kefir, 1);
            }
        }
    }
}

// ---- through the main window ---------------------------------------------

class EditorPrintTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Page registration is kept once per process because SetUp runs for every test.
        static bool registered = false;
        if (!registered) {
            RegisterDocPages();
            RegisterVocsPages();
            registered = true;
        }
        // Only the templates, only through Word: no question before the chooser.
        setOptions({{"Print.UseQReports", "0"}, {"Print.UseZOMGReports_OOW", "0"}});
        // Document 1001 of kind 1 with two lines, the one the editor tests open.
        store.exec({"INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (201,1,'ООО Молокозавод')",
                    "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (101,'Молоко 2,5%','л',0,0,0,0,0)",
                    "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (102,'Кефир','л',0,0,0,0,0)",
                    "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (1001,1,'17','2026-03-10',201,900,1150)",
                    "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (1001,1001,101,20,35,20,42)",
                    "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (1002,1001,102,10,20,25,25)"});
        LoadStoreTemplates(*dm);
        // With an empty office program path the filled document goes to the desktop opener, which
        // records it in opened for the tests to read back.
        templates::SetOfficeProgramLookup([] { return QString(); });
        templates::SetDesktopOpener([this](const QString& file) { opened << file; });
    }
    void TearDown() override
    {
        TfrmSelectPrintForm::SetRunner({});
        templates::SetDesktopOpener({});
        templates::SetOfficeProgramLookup({});
        // Closes every visible top-level window except the main one so no editor or chooser
        // carries into the next test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible())
                w->close();
        MainWindowTest::TearDown();
    }
    QStringList opened;
};

TEST_F(EditorPrintTest, TheEditorsPrintCommandOpensTheChooserAndFillsTheChosenTemplate)
{
    // The main window is opened and its screen saved before the editor is opened over it.
    TfrmMain& main = open();
    SaveScreen(main, "templates-main");
    ASSERT_TRUE(OpenDocEditor("TfrmDocOperDetailIncome", &main, std::make_unique<TDocInfo>(TDocInfo{TDocInfo::Existing, 1001})));
    TfrmDoc* editor = nullptr;
    // The editor is found as a visible TfrmDoc among the top-level widgets; with several, the last
    // one wins.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* doc = qobject_cast<TfrmDoc*>(w); doc && doc->isVisible())
            editor = doc;
    ASSERT_TRUE(editor);

    QString screen;
    QStringList listed;
    // The runner replaces the chooser's own run; the value it returns is taken as the dialog's
    // result.
    TfrmSelectPrintForm::SetRunner([&](TfrmSelectPrintForm& chooser) {
        // As a person sees it: the main window at 1366 × 768, the editor and the chooser over them.
        main.showNormal();
        main.resize(1366, 768);
        chooser.show();
        // Centres the chooser over the main window.
        chooser.move(main.geometry().center() - chooser.rect().center());
        // Ten rounds of events let layout and painting settle before the windows are grabbed.
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        // The editor and the chooser are painted onto the grab of the main window at their offsets
        // from its top-left corner, giving one picture of all three.
        QPixmap picture = main.grab();
        QPainter painter(&picture);
        painter.drawPixmap(editor->geometry().topLeft() - main.geometry().topLeft(), editor->grab());
        painter.drawPixmap(chooser.geometry().topLeft() - main.geometry().topLeft(), chooser.grab());
        painter.end();
        screen = QDir(QFileInfo(SaveScreenAsShown(chooser, "templates-chooser")).absolutePath())
                     .filePath("templates-chooser-over-main.png");
        picture.save(screen);
        listed = Names(chooser);
        EXPECT_EQ(chooser.windowTitle(), "Выберите печатную форму");
        EXPECT_TRUE(chooser.grid()->isVisible());
        EXPECT_GT(chooser.grid()->height(), 100);
        // The editing commands, as "Изменить" shows them.
        chooser.actEdit->trigger();
        EXPECT_TRUE(chooser.editBar()->isVisible());
        SaveScreenAsShown(chooser, "templates-chooser-editing");
        chooser.actEdit->trigger();
        chooser.actPreview->trigger();
        return chooser.result();
    });
    editor->actPrint->trigger();
    // Program 1 with kind 1, so the same two .docx templates as the chooser alone lists.
    EXPECT_EQ(listed, (QStringList{"Приходная накладная.docx", "Ценники.docx"}));
    EXPECT_FALSE(screen.isEmpty());
    ASSERT_EQ(opened.size(), 1) << messages.texts().join('\n').toStdString();
    QFile filled(opened[0]);
    ASSERT_TRUE(filled.open(QIODevice::ReadOnly));
    const ReadBack doc = Read(filled.readAll(), "docx");
    EXPECT_TRUE(doc.markersLeft().isEmpty()) << doc.markersLeft().join(' ').toStdString();
    EXPECT_TRUE(doc.text().contains("ООО Молокозавод"));
    ASSERT_FALSE(doc.tables.isEmpty());
    QStringList lines;
    for (const QStringList& rows : doc.tables)
        for (const QString& row : rows)
            if (row.contains("Молоко 2,5%") || row.contains("Кефир"))
                lines << row;
    // Exactly two rows name the goods, one per line of document 1001.
    EXPECT_EQ(lines.size(), 2) << doc.tables.first().join('\n').toStdString();
}

TEST_F(EditorPrintTest, APrintWithoutAPrinterIsSaidAndTheEditorStaysOpen)
{
    // LibreOffice asked to print with no printer ends well and prints nothing.
    templates::SetOfficeProgramLookup([] { return QStringLiteral("/bin/true"); });
    templates::SetPrinterLookup([] { return false; });
    TfrmMain& main = open();
    ASSERT_TRUE(OpenDocEditor("TfrmDocOperDetailIncome", &main, std::make_unique<TDocInfo>(TDocInfo{TDocInfo::Existing, 1001})));
    // A QPointer turns null if the editor is deleted, so the check after printing tells a closed
    // and deleted editor apart.
    QPointer<TfrmDoc> editor;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* doc = qobject_cast<TfrmDoc*>(w); doc && doc->isVisible())
            editor = doc;
    ASSERT_TRUE(editor);
    TfrmSelectPrintForm::SetRunner([](TfrmSelectPrintForm& chooser) {
        chooser.actPrint->trigger();
        return chooser.result();
    });
    messages.shown.clear();
    editor->actPrint->trigger();
    // Reset at once so the lookup doesn't stay in place if an assertion below stops the test.
    templates::SetPrinterLookup({});
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    ASSERT_FALSE(messages.shown.isEmpty());
    const QString said = messages.shown.last().text;
    EXPECT_TRUE(said.startsWith("Документ не напечатан: принтер не найден.")) << said.toStdString();
    // The filled file's path is the text between the first pair of quotes in the message; it must
    // still exist, while nothing was sent to the desktop opener.
    const QString file = said.section('"', 1, 1);
    EXPECT_TRUE(QFileInfo::exists(file)) << said.toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

// The goods catalog's price tags through a template of kind 14: the marked
// goods with their prices, one row each.
TEST_F(EditorPrintTest, PriceTagsOfTheGoodsCatalogPrintThroughATemplate)
{
    // Prices 12.5 and 7 are expected in the tags as "12,50" and "7,00".
    store.exec({"UPDATE KARTS SET PROD=12.5 WHERE TVR=101", "UPDATE KARTS SET PROD=7 WHERE TVR=102"});
    TfrmMain& main = open();
    main.openPage("TfrmVocsTvr");
    auto* page = qobject_cast<TfrmVocsTvr*>(main.currentPane());
    ASSERT_TRUE(page);
    // Switches the page to its price tags, then locates and marks both goods.
    page->actPriceTags->trigger();
    ASSERT_TRUE(page->qryPriceTag->locate("PRKEY", 101));
    page->MarkPriceTag();
    ASSERT_TRUE(page->qryPriceTag->locate("PRKEY", 102));
    page->MarkPriceTag();
    QStringList listed;
    TfrmSelectPrintForm::SetRunner([&](TfrmSelectPrintForm& chooser) {
        listed = Names(chooser);
        // Kind 14 lists only "Ценники.docx", so the first row is that template.
        chooser.selectKey(chooser.rows().first().key);
        chooser.actPrint->trigger();
        return chooser.result();
    });
    page->btnPrintTags->click();
    EXPECT_EQ(listed, QStringList{"Ценники.docx"});
    ASSERT_EQ(opened.size(), 1) << messages.texts().join('\n').toStdString();
    QFile filled(opened[0]);
    ASSERT_TRUE(filled.open(QIODevice::ReadOnly));
    const ReadBack doc = Read(filled.readAll(), "docx");
    EXPECT_TRUE(doc.markersLeft().isEmpty()) << doc.markersLeft().join(' ').toStdString();
    // Text outside the tables and every table row are joined so the checks find the goods and
    // prices wherever the template puts them.
    const QString all = doc.text() + "\n" + [&] {
        QStringList rows;
        for (const QStringList& t : doc.tables)
            rows << t;
        return rows.join('\n');
    }();
    EXPECT_TRUE(all.contains("Молоко 2,5%")) << all.toStdString();
    EXPECT_TRUE(all.contains("Кефир"));
    EXPECT_TRUE(all.contains("12,50")) << all.toStdString();
    EXPECT_TRUE(all.contains("7,00"));
    // The scratch document is gone once printed.
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM OPER WHERE TYP=14"), "0");
}

} // namespace
