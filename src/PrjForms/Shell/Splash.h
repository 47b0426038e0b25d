#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The window shown while the program starts: the program's name, its name with
// the version, the build date, the mode of operation and a request to wait.
// Borderless and centred on the desktop; created hidden.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    // Program name, "<program name> <version>" and the build line of the
    // running executable; the mode line is emptied.
    void fill(const QString& programName, const QString& version);
    // The mode line ("Программа работает в ...").
    void setModeText(const QString& text);

    // "Сборка: " + the modification date of the file, "dd/MM/yyyy".
    static QString BuildText(const QString& executable);

    QLabel* programNameLabel() const { return m_programName; }
    QLabel* detailedNameLabel() const { return m_detailedName; }
    QLabel* buildLabel() const { return m_build; }
    QLabel* modeLabel() const { return m_mode; }
    QLabel* waitLabel() const { return m_wait; }

    // Centres the window on the screen it is on.
    void centre();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_programName;
    QLabel* m_detailedName;
    QLabel* m_build;
    QLabel* m_mode;
    QLabel* m_wait;
};
