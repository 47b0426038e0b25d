#pragma once

#include "Doc/DocInfo.h"
#include "db/DataStoreProto.h"
#include "reports/GoodsReport.h"
#include "reports/SavedReports.h"
#include "widgets/BackgroundRead.h"
#include "widgets/WindowBases.h"

#include <QDate>

#include <memory>

class QAction;
class QToolBar;
class TdtmdlDataStoreProto;
class TfrmDingerF3_Intermediate;

// What a report window is opened with: a new report (mode 0) or a saved one
// (mode 1 and its OPER key).
using TPaneInfoReport = TDocInfo;

// The window of a saved report: the report grid dinScreen under the commands
// "Сохранить", "Пересчитать" (F5), "Печать", "Удалить", "Экспорт",
// "Документ", "Справка" and "Закрыть" (Esc). It opens maximised and modal
// from its journal, and refreshes that journal on its report when it closes.
//
// A report kind gives its OPER.TYP, its Build (the grid for the period), what
// it writes into its row beyond the grid, and what a cell opens. A new report
// proposes the period after the latest saved one and asks for it; it is in
// the database only after "Сохранить". A saved report shows its grid as it
// was saved until "Пересчитать".
class TfrmReport : public TfrmOnTaskBar {
    Q_OBJECT
public:
    TfrmReport(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmReport() override;

    QString className() const override { return QStringLiteral("TfrmReport"); }

    // The report's OPER.TYP.
    virtual int ReportKind() const = 0;
    // A report computed once when it opens and never saved ("Итоги", the
    // goods of a partner): no "Сохранить", "Пересчитать" or "Удалить", and
    // its period starts as the current month.
    virtual bool IsSaved() const { return true; }

    // Opens a new or a saved report and shows the window; false when nothing
    // is shown (the period dialog cancelled, the building cancelled, or an
    // error, which has been shown).
    bool OpenReport(std::unique_ptr<TPaneInfoReport> info);

    // Commands.
    void Save();
    void Recalculate();
    void Print();
    void Delete();
    void Export();
    void OpenDocument();
    void Help();

    int reportKey() const { return m_key; }
    bool isNewReport() const { return m_new; }
    QDate periodStart() const { return m_start; }
    QDate periodEnd() const { return m_end; }
    TdtmdlDataStoreProto& dataModule() const { return m_dm; }
    int helpContext() const { return m_helpContext; }

    TfrmDingerF3_Intermediate* dinScreen = nullptr;
    QToolBar* tlbarCommands = nullptr;
    QAction* actSave = nullptr;
    QAction* actRecalculate = nullptr;
    QAction* actPrint = nullptr;
    QAction* actDelete = nullptr;
    QAction* actExport = nullptr;
    QAction* actDocument = nullptr;
    QAction* actHelp = nullptr;
    QAction* actWhatsThis = nullptr;
    QAction* actClose = nullptr;

protected:
    // Computes the grid for the period; false when the user cancelled it.
    virtual bool Build() = 0;
    // Asked after the period of a new report; false abandons it (a partner
    // to choose, for example).
    virtual bool AskParameters() { return true; }
    // The grid was built or loaded: commands that depend on it follow it.
    virtual void GridShown() { }
    virtual void BeforeSave() { }
    // Fills the row to save: the grid and the period; kinds add their totals.
    virtual void WriteRow(reports::SavedReport& row);
    // Opens what the current cell stands for; nothing here.
    virtual void OpenDocumentUnderCursor() { }
    // A saved report's grid has been loaded: kinds read back what they keep.
    virtual void AfterLoad() { }

    // The sheet name of "Экспорт".
    virtual QString SheetName() const { return windowTitle(); }
    void setHelpContext(int context) { m_helpContext = context; }
    // The store's caption, the period and the price kind of the store.
    reports::ReportTitle Title() const;
    // Runs the reading part of a build on a connection of its own while the
    // window stays responsive, with progress and "Отмена"; false when cancelled.
    bool ReadInBackground(const ReadWork& work);

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* addCommand(const QString& caption, const QString& hint);
    template <class F>
    void run(F&& command);

    TdtmdlDataStoreProto& m_dm;
    int m_key = 0;
    bool m_new = true;
    QDate m_start;
    QDate m_end;
    int m_helpContext = 2;
    bool m_building = false;
};

// Creates a report window of class T for the global data module and opens
// the report in it; a window that shows nothing goes away.
template <class T>
void OpenReportWindow(QWidget* owner, std::unique_ptr<TDocInfo> info)
{
    TdtmdlDataStoreProto* dm = TdtmdlDataStoreProto::instance();
    if (!dm)
        return;
    auto* window = new T(*dm, owner);
    if (!window->OpenReport(std::move(info)))
        window->deleteLater();
}
