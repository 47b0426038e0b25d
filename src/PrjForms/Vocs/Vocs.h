#pragma once

#include "widgets/WindowBases.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Field;
class QAction;
class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class Query;
class TDBGrid;
class TdtmdlDataStoreProto;
struct TGridColumn;

// How catalog pickers and quick-add dialogs are run modally. The default shows
// the window and waits until it is hidden; tests put their own runner in place
// to work the window and close it.
namespace VocsModal {
using Runner = std::function<void(QWidget& window)>;
// Replaces the runner; an empty one restores the default.
void SetRunner(Runner runner);
// Shows the window modally and returns when it has been hidden.
void Run(QWidget& window);
} // namespace VocsModal

// The catalog form: the rows of one table in a grid (browse page) and one row
// on a page of fields (edit page), as a page of the main window or modally as
// a picker that returns the key of the chosen row.
//
// Descendants set the table name, write the list statement (BuildSelectSQL),
// put their fields into the edit page (fieldsLayout) and bind them with
// BindEdit, and give their grid columns.
class TfrmVocs : public TfrmPane {
    Q_OBJECT
public:
    TfrmVocs(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmVocs() override;

    QString className() const override { return QStringLiteral("TfrmVocs"); }

    // Page mode: shows the browse page, lists the rows, focuses the grid.
    void showStep() override;

    // Shows the catalog as a modal picker. Returns whether the user confirmed;
    // key is the key of the row current when the window closed (0 when the
    // list is empty).
    virtual bool PickRecord(int& key);
    // A line above the list telling what is being picked; empty hides it.
    void SetPickCaption(const QString& text);

    // Reads the list again and stays on the current row, or on the one that
    // followed it when the current one is gone.
    void RefreshList();

    // Commands.
    void Add();
    void Open();
    void Correct();
    void Delete();
    void EditOk();
    void EditCancel();
    void SetShowHidden(bool on);
    void ToggleHide(bool pressed);

    bool isPicker() const { return m_picker; }
    bool isPage() const { return m_page; }
    bool showHidden() const;
    bool onEditPage() const;
    const QString& tableName() const { return m_tableName; }
    TdtmdlDataStoreProto& dataModule() const { return m_dm; }
    // Key of the current row of the list; 0 when there is none.
    int currentKey() const;

    // Tool bar.
    QAction* actAdd = nullptr;
    QAction* actOpen = nullptr;
    QAction* actEdit = nullptr;
    QAction* actDelete = nullptr;
    QAction* actShowHide = nullptr;
    QAction* actHide = nullptr;
    QToolButton* btnAdd = nullptr;
    QToolButton* btnOpen = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnDelete = nullptr;
    QToolButton* btnShowHide = nullptr;
    QToolButton* btnHide = nullptr;

    // Pages.
    QStackedWidget* pgctrlVocs = nullptr;
    QWidget* tbshtBrowse = nullptr;
    QWidget* tbshtEdit = nullptr;

    // Browse page.
    QWidget* pnlPicker = nullptr;
    QLabel* lblPickCaption = nullptr; // above the list while picking, when set
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    TDBGrid* dbgrdBrowse = nullptr;
    QLineEdit* edtFilter = nullptr;
    QPushButton* btnFilter = nullptr;
    QMenu* pmnBrowse = nullptr;

    // Edit page.
    QLabel* lblCurrOperation = nullptr;
    QScrollArea* scrbxEdit = nullptr;
    QWidget* pnlFields = nullptr;
    QFormLayout* fieldsLayout = nullptr;
    QPushButton* btnEditOK = nullptr;
    QPushButton* btnEditCancel = nullptr;

    Query* qrySelect = nullptr;

signals:
    // The mode buttons have been set (after SetMode).
    void modeChanged();

protected:
    // Writes the list statement into qrySelect->sql.
    virtual void BuildSelectSQL() { }
    // Sets the statement's parameters: MASK is the filter text (the last one
    // the store can take, see FilterLength).
    virtual void SetSelectParams();
    // The length of the column the filter searches; a longer filter, or one
    // with a character the store does not keep, is refused when the filter
    // field is left and the list keeps its last filter.
    virtual int FilterLength() const { return 255; }
    // Shows and hides the buttons, enables the fields.
    virtual void SetMode(bool browse, bool view, bool edit);
    // Loads the controls that are not bound to fields, after a row has been
    // opened or inserted.
    virtual void PrepareRecord() { }
    // Fills a new row's defaults (its key is set already).
    virtual void NewRecord() { }
    // Checks the row before it is saved; false stops the save (the descendant
    // has said why).
    virtual bool BeforePost() { return true; }
    // After a successful save or a cancel.
    virtual void AfterEditDone() { }
    // Grid columns of the list.
    virtual QList<TGridColumn> GridColumns() const;
    // Called after every opening of the list: display hooks of the fields.
    virtual void ListOpened() { }

    void setTableName(const QString& table) { m_tableName = table; }
    // Binds a line edit to a field of the list: loaded when a row is opened,
    // stored before the save. The first bound control gets the focus in edit mode.
    void BindEdit(QLineEdit* edit, const QString& fieldName);
    // Adds a control to the fields of the edit page (enabled in edit mode only).
    void AddFieldControl(QWidget* control);
    // Adds a row "caption: control" to the edit page.
    void AddField(const QString& caption, QWidget* control);
    // The name field's hide toggle is kept in step with the name (catalogs
    // whose rows are hidden by "?"); the name is the field given.
    void setHideByName(bool on, const QString& nameField = QStringLiteral("LNAM"))
    {
        m_hideByName = on;
        m_nameField = nameField;
    }
    // Sets the hide toggle for the open row.
    void UpdateHideButton();
    void loadBoundFields();
    void storeBoundFields();

    bool eventFilter(QObject* watched, QEvent* event) override;

    bool m_inEditMode = false;

private:
    // The filter text the list was read with last.
    QString m_filter;
    struct Bound {
        QLineEdit* edit;
        QString field;
    };
    void buildUi();
    void prepareShow();

    TdtmdlDataStoreProto& m_dm;
    QString m_tableName;
    QString m_nameField = QStringLiteral("LNAM");
    QList<Bound> m_bound;
    QList<QWidget*> m_fieldControls;
    bool m_picker = false;
    bool m_page = false;
    bool m_pickOk = false;
    bool m_deleting = false;
    bool m_hideByName = false;
    bool m_columnsSet = false;
    bool m_settingHide = false;
};

// The hidden-row marks: a name beginning with "?".
bool IsHiddenName(const QString& name);
