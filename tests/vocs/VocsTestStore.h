#pragma once

// Catalog pages over a new store, worked the way a user does (also used by
// the users page tests: that page is a catalog page too).
#include "PrjForms/Vocs/Vocs.h"
#include "db/Query.h"
#include "support/KeyInput.h"
#include "support/StoreTest.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <memory>

class VocsStoreTest : public StoreTest {
protected:
    void TearDown() override
    {
        VocsModal::SetRunner({});
        StoreTest::TearDown();
    }

    // A catalog page shown as the main window shows it.
    template <class Page>
    std::unique_ptr<Page> openPage()
    {
        auto page = std::make_unique<Page>(*dm);
        showPage(*page);
        return page;
    }
    static void showPage(TfrmVocs& page)
    {
        page.resize(900, 700);
        page.showStep();
    }

    // Names listed by the page, in list order.
    static QStringList listedNames(TfrmVocs& page) { return columnTexts(*page.qrySelect, QStringLiteral("LNAM")); }

    static bool moveToName(TfrmVocs& page, const QString& name) { return page.qrySelect->locate(QStringLiteral("LNAM"), name); }
};
