#pragma once

#include "widgets/WindowBases.h"

class QCheckBox;
class QTextBrowser;
class TdtmdlDataStoreProto;

// The first-start page: the help's what's-new topic, and the check box
// "Показывать эту страничку при старте", which writes "Startup"/"NoStartupDialog"
// of the settings file at once (0 checked, 1 not). Its caption is empty.
class TfrmFirstStart : public TfrmPane {
    Q_OBJECT
public:
    explicit TfrmFirstStart(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmFirstStart() override;

    QString className() const override { return QStringLiteral("TfrmFirstStart"); }
    QString caption() const override { return QString(); }

    // Whether the settings ask for the page at start ("NoStartupDialog" is 0, the default).
    static bool ShownAtStart(const TdtmdlDataStoreProto& dm);
    // The what's-new topic of the help folder.
    static QString WhatsNewTopic();

    QWidget* pnlHelpViewer = nullptr;
    QTextBrowser* brwsWhatsNew = nullptr;
    QCheckBox* chkShowOnStart = nullptr;

private:
    void writeChoice(bool show);

    TdtmdlDataStoreProto& m_dm;
};
