/*
 * Builds every widget of the cashier window into one vertical box: the command bar on top, then a
 * splitter with the search panel on the left. The right pane holds the goods rows, the entry row,
 * the lines grid and the totals row. The pointer members stay null until this runs. Several labels
 * (lblUch, lblPerc, lblProd, lblTotalCaption, lblLinesCount) are created empty for the window to
 * fill in. The actions get their shortcuts here, but nothing is connected to them.
 */
#include "Doc/Cashier/CashierLayout.h"

#include "widgets/DBGrid.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

void TCashierLayout::buildLayout(QWidget* window, Query* seek, Query* lines)
{
    auto* root = new QVBoxLayout(window);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    tlbarCommands = new QToolBar(window);
    // Text only: the toolbar actions show their captions and no icons.
    tlbarCommands->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actPay = tlbarCommands->addAction(QStringLiteral("Оплатить (F6)"));
    actAddGoods = tlbarCommands->addAction(QStringLiteral("Добавить товар"));
    // The menu becomes the drop-down of actAddGoods, and its two entries carry the Insert and
    // Ctrl+Insert keys.
    ppmnAddGoods = new QMenu(window);
    mnitAddByName = ppmnAddGoods->addAction(QStringLiteral("Добавить товар по фильтру наименования товара"));
    mnitAddByName->setShortcut(QKeySequence(Qt::Key_Insert));
    mnitAddByCode = ppmnAddGoods->addAction(QStringLiteral("Добавить товар по фильтру кода товара"));
    mnitAddByCode->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    actAddGoods->setMenu(ppmnAddGoods);
    // widgetForAction returns the button only after the action is on the toolbar, so this must
    // follow addAction. MenuButtonPopup lets a click trigger actAddGoods itself while the arrow
    // opens the menu.
    if (auto* button = qobject_cast<QToolButton*>(tlbarCommands->widgetForAction(actAddGoods)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    actClear = tlbarCommands->addAction(QStringLiteral("Обнулить"));
    actScanner = tlbarCommands->addAction(QStringLiteral("Сканер штрих-кода (F7)"));
    // Checkable, so F7 and the toolbar button toggle an on/off state instead of firing once.
    actScanner->setCheckable(true);
    // The expanding spacer pushes the help and close actions to the right end of the bar.
    auto* spacer = new QWidget(tlbarCommands);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tlbarCommands->addWidget(spacer);
    actHelp = tlbarCommands->addAction(QStringLiteral("Справка"));
    actClose = tlbarCommands->addAction(QStringLiteral("Закрыть"));
    root->addWidget(tlbarCommands);

    // Hidden keys of the window.
    const auto hidden = [window](const QKeySequence& keys) {
        auto* action = new QAction(window);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
        return action;
    };
    actAdd = hidden(QKeySequence(Qt::Key_F5));
    actAddService = hidden(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    actPay->setShortcut(QKeySequence(Qt::Key_F6));
    actScanner->setShortcut(QKeySequence(Qt::Key_F7));
    // Adding the toolbar and menu actions to the window keeps F6, F7, Insert and Ctrl+Insert
    // working even while the drop-down menu is closed.
    window->addAction(actPay);
    window->addAction(actScanner);
    window->addAction(mnitAddByName);
    window->addAction(mnitAddByCode);

    splitter = new QSplitter(Qt::Horizontal, window);
    // Stretch 1 gives the splitter all the height left under the toolbar.
    root->addWidget(splitter, 1);

    // The search panel.
    pnlSeek = new QWidget(splitter);
    pnlSeek->setObjectName(QStringLiteral("pnlSeek"));
    auto* seekLayout = new QVBoxLayout(pnlSeek);
    seekLayout->addWidget(new QLabel(QStringLiteral("Фильтр поиска:"), pnlSeek));
    edtFilter = new QLineEdit(pnlSeek);
    seekLayout->addWidget(edtFilter);
    dbgrdSeek = new TDBGrid(pnlSeek);
    dbgrdSeek->setLayoutName(QStringLiteral("TDBGridSeek")); // apart from the lines grid's layout
    dbgrdSeek->setQuery(seek);
    seekLayout->addWidget(dbgrdSeek, 1);
    splitter->addWidget(pnlSeek);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    // The goods panel.
    auto* goods = new QGridLayout;
    lblBarcode = new QLabel(QStringLiteral("Код товара:"), right);
    edtBarcode = new QLineEdit(right);
    btnScanner = new QPushButton(QStringLiteral("Сканер штрих-кода (F7)"), right);
    // NoFocus keeps a click on the scanner button from taking focus away from the field being
    // typed in.
    btnScanner->setFocusPolicy(Qt::NoFocus);
    goods->addWidget(lblBarcode, 0, 0);
    goods->addWidget(edtBarcode, 0, 1);
    goods->addWidget(btnScanner, 0, 2);
    goods->addWidget(new QLabel(QStringLiteral("Выбранное наименование:"), right), 1, 0);
    lblSelectedName = new QLabel(right);
    QFont bold = lblSelectedName->font();
    bold.setBold(true);
    lblSelectedName->setFont(bold);
    // The chosen goods' name spans the code and button columns.
    goods->addWidget(lblSelectedName, 1, 1, 1, 2);
    rightLayout->addLayout(goods);

    // The entry panel.
    auto* entry = new QHBoxLayout;
    lblUch = new QLabel(right);
    edtUch = new QLineEdit(right);
    edtKol = new QLineEdit(right);
    lblPerc = new QLabel(right);
    edtPerc = new QLineEdit(right);
    lblProd = new QLabel(right);
    edtProd = new QLineEdit(right);
    btnAdd = new QPushButton(QStringLiteral("Добавить (F5)"), right);
    // The four entry fields are right-aligned for numbers and capped at 110 pixels wide.
    for (QLineEdit* e : {edtUch, edtKol, edtPerc, edtProd}) {
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(110);
    }
    entry->addWidget(lblUch);
    entry->addWidget(edtUch);
    entry->addWidget(new QLabel(QStringLiteral("Количество:"), right));
    entry->addWidget(edtKol);
    entry->addWidget(lblPerc);
    entry->addWidget(edtPerc);
    entry->addWidget(lblProd);
    entry->addWidget(edtProd);
    entry->addWidget(btnAdd);
    entry->addStretch();
    rightLayout->addLayout(entry);

    dbgrdLines = new TDBGrid(right);
    dbgrdLines->setQuery(lines);
    // ActionsContextMenu makes a right-click on the lines grid list its actions, here the
    // delete-line entry.
    dbgrdLines->setContextMenuPolicy(Qt::ActionsContextMenu);
    mnitDeleteLine = new QAction(QStringLiteral("Удалить наименование"), dbgrdLines);
    mnitDeleteLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // WidgetShortcut limits Ctrl+Delete to when the lines grid has focus, so the key is not taken
    // from the entry fields.
    mnitDeleteLine->setShortcutContext(Qt::WidgetShortcut);
    dbgrdLines->addAction(mnitDeleteLine);
    rightLayout->addWidget(dbgrdLines, 1);

    auto* totals = new QHBoxLayout;
    lblLinesCount = new QLabel(right);
    lblTotalCaption = new QLabel(right);
    lblTotal = new QLabel(right);
    QFont big = lblTotal->font();
    // The total is drawn ten points larger than the default font, in bold.
    big.setPointSize(big.pointSize() + 10);
    big.setBold(true);
    lblTotal->setFont(big);
    lblTotalCaption->setFont(bold);
    totals->addWidget(lblLinesCount);
    totals->addStretch();
    totals->addWidget(lblTotalCaption);
    totals->addWidget(lblTotal);
    rightLayout->addLayout(totals);
    splitter->addWidget(right);
    // Stretch factor on index 1 gives the right pane any extra width on resize. 420 and 900 are
    // only the starting widths.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({420, 900});
}
