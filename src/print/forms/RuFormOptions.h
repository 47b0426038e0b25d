#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TdtmdlDataStoreProto;

// The print data a Russian legal form asks for before it prints (who released
// the goods, the payer, the carrier...). They are kept as entries of the
// partner's value list (PARTS.ETC), so the next document of the same buyer
// prints with them again. Enter walks the fields (a multi-line field too, it
// takes no line break); "ОК" stores the entries the user changed, merged into
// the partner's list under its row lock so that entries another window or
// workstation wrote meanwhile stay; any other close stops the print.
class TfrmOptions_Issue_ru : public QDialog {
public:
    TfrmOptions_Issue_ru(TdtmdlDataStoreProto& dm, QWidget* parent = nullptr);

    virtual QString className() const = 0;

    // Reads the partner of the document and its entries into the fields.
    void LoadData(int operKey);
    // Shows the dialog; true when it was closed with "ОК" and the entries stored.
    bool Execute();
    // Stores the fields that differ from what was read (UserError when the
    // partner row stays locked by another workstation).
    void SaveData();

    int partnerKey() const { return m_partner; }
    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& text);
    QWidget* fieldOf(const QString& key) const;
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Tests drive the dialog through a runner in place of exec().
    using Runner = std::function<int(TfrmOptions_Issue_ru&)>;
    static void SetRunner(Runner runner);

protected:
    QLineEdit* addLine(const QString& key, const QString& caption, const QString& hint = {});
    QPlainTextEdit* addMemo(const QString& key, const QString& caption, const QString& note = {});
    QCheckBox* addCheck(const QString& key, const QString& caption);
    void addGroup(const QString& caption);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Opens tall enough for the wrapped hints at its width.
    void showEvent(QShowEvent* event) override;
    // Fills fields left empty after reading (the waybill's cargo texts).
    virtual void Prefill() { }

    TdtmdlDataStoreProto& m_dm;

private:
    struct Entry {
        QString key;
        QWidget* widget;
        QString loaded;
    };
    void accept() override;

    QList<Entry> m_entries;
    QGridLayout* m_grid;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    int m_partner = -1;
};

class TfrmOptions_Issue_ru_torg12 : public TfrmOptions_Issue_ru {
public:
    explicit TfrmOptions_Issue_ru_torg12(TdtmdlDataStoreProto& dm, QWidget* parent = nullptr);
    QString className() const override { return QStringLiteral("TfrmOptions_Issue_ru_torg12"); }
};

class TfrmOptions_Issue_ru_schetfactura : public TfrmOptions_Issue_ru {
public:
    explicit TfrmOptions_Issue_ru_schetfactura(TdtmdlDataStoreProto& dm, QWidget* parent = nullptr);
    QString className() const override { return QStringLiteral("TfrmOptions_Issue_ru_schetfactura"); }
};

class TfrmOptions_Issue_ru_TN : public TfrmOptions_Issue_ru {
public:
    explicit TfrmOptions_Issue_ru_TN(TdtmdlDataStoreProto& dm, QWidget* parent = nullptr);
    QString className() const override { return QStringLiteral("TfrmOptions_Issue_ru_TN"); }

protected:
    void Prefill() override;
};

// The text a print stopped by its settings dialog reports.
inline const QString PrintStoppedText = QStringLiteral("Печать остановлена!");
