#pragma once

#include "widgets/WindowBases.h"

class TdtmdlDataStoreProto;
class TfrmOptionsPantrix;

// The options as a page of the main window's working area: loaded when the
// page is shown, saved when another page replaces it or the program ends.
class TfrmOptionsPane : public TfrmPane {
    Q_OBJECT
public:
    TfrmOptionsPane(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmOptionsPantrix"); }
    QString caption() const override;
    void showStep() override;
    void closePane() override;

    TfrmOptionsPantrix* options() const { return m_options; }

private:
    TfrmOptionsPantrix* m_options;
};

// Registers the page under "TfrmOptionsPantrix".
void RegisterOptionsPage();
