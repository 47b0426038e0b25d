#pragma once

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class QWidget;
class Query;
class TDBGrid;

// The cashier window's widgets: the command bar with its "Добавить товар"
// menu and the window's keys, the search panel (filter and list) left of the
// splitter, and right of it the goods panel (code field, scanner button, the
// chosen goods), the entry fields, the receipt's lines with their context
// menu and the totals. The window stands on it, so the widgets are the
// window's own members; what they do is wired by the window.
class TCashierLayout {
public:
    QToolBar* tlbarCommands = nullptr;
    QAction* actPay = nullptr;
    QAction* actAddGoods = nullptr;
    QMenu* ppmnAddGoods = nullptr;
    QAction* mnitAddByName = nullptr;
    QAction* mnitAddByCode = nullptr;
    QAction* actClear = nullptr;
    QAction* actScanner = nullptr;
    QAction* actHelp = nullptr;
    QAction* actClose = nullptr;
    QAction* actAdd = nullptr;
    QAction* actAddService = nullptr;
    QAction* mnitDeleteLine = nullptr;

    QWidget* pnlSeek = nullptr;
    QSplitter* splitter = nullptr;
    QLineEdit* edtFilter = nullptr;
    TDBGrid* dbgrdSeek = nullptr;
    QLabel* lblBarcode = nullptr;
    QLineEdit* edtBarcode = nullptr;
    QLabel* lblSelectedName = nullptr;
    QLabel* lblUch = nullptr;
    QLineEdit* edtUch = nullptr;
    QLineEdit* edtKol = nullptr;
    QLabel* lblPerc = nullptr;
    QLineEdit* edtPerc = nullptr;
    QLabel* lblProd = nullptr;
    QLineEdit* edtProd = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnScanner = nullptr;
    TDBGrid* dbgrdLines = nullptr;
    QLabel* lblTotalCaption = nullptr;
    QLabel* lblTotal = nullptr;
    QLabel* lblLinesCount = nullptr;

protected:
    // Builds the widgets into the window; the grids show the queries given.
    void buildLayout(QWidget* window, Query* seek, Query* lines);
};
