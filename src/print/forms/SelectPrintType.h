#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TdtmdlDataStoreProto;
struct TDocInfoOper;

// The print-mode dialog "Выберите режим печати": the switched-on forms of its
// key as a radio group, "Печать без предварительного просмотра" (ticked) and
// the buttons "Печать", "Отмена" and "Изменить перечень".
class TfrmSelectPrintType : public QDialog {
    Q_OBJECT
public:
    using Callback = std::function<void(QWidget* caller, TfrmSelectPrintType& dialog)>;

    TfrmSelectPrintType(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    // The print-form key (an editor's class name); fills the list with its
    // switched-on forms (UserError when none is switched on).
    void setKey(const QString& key);
    QString key() const { return m_key; }

    int Execute(int index, Callback callback, QWidget* caller);
    int ExecuteFirst(Callback callback, QWidget* caller) { return Execute(0, std::move(callback), caller); }
    int ExecuteFixed(int index, Callback callback, QWidget* caller);
    void ExecuteDirect(Callback callback, QWidget* caller);
    void ArrangeList(int index);

    int itemIndex() const;
    int count() const { return int(m_buttons.size()); }
    bool withoutPreview() const;
    // The report class of the chosen entry.
    QString chosenClass() const;

    QGroupBox* list() const { return m_group; }
    QCheckBox* noPreviewBox() const { return m_noPreview; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* changeButton() const { return m_change; }
    QRadioButton* entry(int i) const { return m_buttons.value(i); }

    // "Печать": the callback; the dialog closes when the list has one entry.
    void Print();
    // "Изменить перечень": the form-choice list, then the list refilled.
    void ChangeList();

    // The form-choice list lives with the options windows, which install it.
    using FormChoice = std::function<bool(QWidget* owner, TdtmdlDataStoreProto& dm)>;
    static void SetFormChoice(FormChoice choice);
    // Tests drive the dialog through a runner in place of exec().
    using Runner = std::function<int(TfrmSelectPrintType&)>;
    static void SetRunner(Runner runner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    int run();

    TdtmdlDataStoreProto& m_dm;
    QString m_key;
    Callback m_callback;
    QWidget* m_caller = nullptr;
    QGroupBox* m_group;
    QGridLayout* m_grid;
    QButtonGroup* m_radio;
    QList<QRadioButton*> m_buttons;
    QCheckBox* m_noPreview;
    QPushButton* m_print;
    QPushButton* m_cancel;
    QPushButton* m_change;
};

// The standard forms of a document through the print-mode dialog: the key's
// switched-on forms are offered; the chosen one, when it is among accepted,
// prints the request (with preview unless the dialog says otherwise), else
// "Печатная форма не найдена". Errors are shown to the user.
void PrintStandardForms(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& key, const TDocInfoOper& request,
                        const QStringList& accepted);
// The same where each accepted form prints a document of its own (production
// prints its write-off document with one form and itself with the other).
using PrintedForms = QList<QPair<QString, TDocInfoOper>>;
void PrintStandardForms(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& key, const PrintedForms& printed);
// The same for forms that print something other than a document: each
// accepted report class with the way it prints (direct: without preview).
using FormPrinters = QList<QPair<QString, std::function<void(bool direct)>>>;
void PrintReportForms(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& key, const FormPrinters& printers);
