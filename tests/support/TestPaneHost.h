#pragma once

// A stand-in for the main window (for tests that link the window bases): a
// menu panel above the area the pages go into, and the page shown.
#include "widgets/WindowBases.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

class TestPaneHost : public QWidget, public TPaneHost {
public:
    TestPaneHost()
    {
        auto* layout = new QVBoxLayout(this);
        menuPanel = new QWidget(this);
        menuPanel->setLayout(new QHBoxLayout);
        area = new QWidget(this);
        area->setLayout(new QVBoxLayout);
        layout->addWidget(menuPanel);
        layout->addWidget(area, 1);
    }
    QWidget* browserMenuPanel() override { return menuPanel; }
    QWidget* paneParent() override { return area; }
    TfrmPane* currentPane() const override { return current; }

    QWidget* menuPanel;
    QWidget* area;
    QPointer<TfrmPane> current;
};
