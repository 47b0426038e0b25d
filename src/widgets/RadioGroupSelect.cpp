/*
 * Builds a borderless modal choice window from a caption and a list of items. Each item becomes a
 * radio button whose id in the button group is its index, so chosenIndex reads the checked
 * position, or -1. Select makes the window, centres it on its owner and runs it, and it writes
 * back the index only on acceptance.
 */
#include "widgets/RadioGroupSelect.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The panel is fixed at this height, and the height estimate adds it too.
constexpr int ButtonPanelHeight = 41;
}

TfrmRadioGroupSelect::TfrmRadioGroupSelect(QWidget* owner, const QString& caption, const QStringList& items, int index)
    : TfrmFormUseWndParent(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmRadioGroupSelect"));
    auto* layout = new QVBoxLayout(this);

    m_group = new QGroupBox(caption, this);
    m_group->setObjectName(QStringLiteral("rgSelect"));
    m_buttons = new QButtonGroup(this);
    auto* groupLayout = new QVBoxLayout(m_group);
    const QFontMetrics fm(font());
    // The caption counts toward the width as well, so a long question widens the window even when
    // the items are short.
    int widest = fm.horizontalAdvance(caption);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), m_group);
        m_buttons->addButton(radio, i);
        groupLayout->addWidget(radio);
        m_radios << radio;
        widest = qMax(widest, fm.horizontalAdvance(items.at(i)));
    }
    layout->addWidget(m_group, 1);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlButtons"));
    panel->setFixedHeight(ButtonPanelHeight);
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), panel);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), panel);
    // Focus on Cancel does not make it the default, so Enter still presses OK.
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    layout->addWidget(panel);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // An index out of range, such as -1, checks nothing, and OK then gives -1. With no items
    // nothing takes focus.
    if (index >= 0 && index < m_radios.size()) {
        m_radios.at(index)->setChecked(true);
        m_radios.at(index)->setFocus();
    } else if (!m_radios.isEmpty()) {
        m_radios.first()->setFocus();
    }

    // For example, a widest text of 200 px and two 80 px buttons give max(250, 190) = 250.
    const int width = qMax(widest + 50, m_ok->sizeHint().width() + m_cancel->sizeHint().width() + 30);
    // For example, 3 items at 16 px give 48 + 41 + 50 = 139, raised to the layout's hint if that
    // is taller.
    const int height = int(items.size()) * fm.height() + ButtonPanelHeight + 50;
    resize(width, qMax(height, layout->sizeHint().height()));
}

TfrmRadioGroupSelect::~TfrmRadioGroupSelect() = default;

int TfrmRadioGroupSelect::chosenIndex() const
{
    return m_buttons->checkedId();
}

bool TfrmRadioGroupSelect::Select(QWidget* owner, const QString& caption, const QStringList& items, int& index)
{
    TfrmRadioGroupSelect window(owner, caption, items, index);
    window.centerOnOwner();
    if (window.exec() != QDialog::Accepted)
        return false;
    index = window.chosenIndex();
    return true;
}

void TfrmRadioGroupSelect::paintEvent(QPaintEvent* event)
{
    TfrmFormUseWndParent::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    // The rectangle is shrunk by one pixel on the right and bottom so that those edges are drawn
    // inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
