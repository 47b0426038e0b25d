#include "Options/OptionsPane.h"

#include "Options/OptionsPantrix.h"
#include "Options/PrintFormsDialog.h"
#include "core/Messages.h"
#include "print/forms/SelectPrintType.h"
#include "widgets/FormRegistry.h"

#include <QVBoxLayout>

TfrmOptionsPane::TfrmOptionsPane(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmPane(owner), m_options(new TfrmOptionsPantrix(dm, pnlPane))
{
    auto* layout = new QVBoxLayout(pnlPane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_options);
}

QString TfrmOptionsPane::caption() const
{
    return TfrmOptionsPantrix::caption();
}

void TfrmOptionsPane::showStep()
{
    TfrmPane::showStep();
    if (!m_options->isLoaded())
        m_options->load();
}

void TfrmOptionsPane::closePane()
{
    if (!m_options->isLoaded())
        return;
    // The main window ignores what a closing page throws, so a refusal is shown here.
    try {
        m_options->save();
    } catch (const std::exception& e) {
        Messages().error(nullptr, QString(), QString::fromUtf8(e.what()));
    }
}

void RegisterOptionsPage()
{
    FormRegistry::RegisterPaneClass<TfrmOptionsPane>(QStringLiteral("TfrmOptionsPantrix"));
    // "Изменить перечень" of the print-mode dialog opens the form choice of the options.
    TfrmSelectPrintType::SetFormChoice([](QWidget* owner, TdtmdlDataStoreProto& dm) {
        TfrmPrintFormsDialog choice(dm, owner);
        return choice.exec() == QDialog::Accepted;
    });
}
