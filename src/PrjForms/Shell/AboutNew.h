#pragma once

#include <QDialog>
#include <QLabel>
#include <QUrl>

#include <functional>

class QPushButton;
class TdtmdlDataStoreProto;

// A label that opens an address when clicked and is underlined while the
// mouse is over it.
class THoverLinkLabel : public QLabel {
    Q_OBJECT
public:
    THoverLinkLabel(const QString& text, const QUrl& url, QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    std::function<void(const QUrl&)> open;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setUnderline(bool on);

    QUrl m_url;
};

// The about box: borderless, 640 × 400, over a picture: the program name, its
// version, the build date, the working mode and the support addresses. "OK"
// (or Esc) closes it.
class TfrmAboutNew : public QDialog {
    Q_OBJECT
public:
    // openUrl opens the addresses (the system's programs when empty).
    TfrmAboutNew(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr, std::function<void(const QUrl&)> openUrl = {});
    ~TfrmAboutNew() override;

    // "Программа работает в однопользовательском режиме.", "... в режиме
    // Мастера." or "... в режиме Клиента."
    static QString WorkingModeText(const TdtmdlDataStoreProto& dm);

    QLabel* lblProgramName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblBuild = nullptr;
    QLabel* lblMode = nullptr;
    QLabel* lblSupport = nullptr;
    THoverLinkLabel* lblMail = nullptr;
    THoverLinkLabel* lblWeb = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};
