#pragma once

#include "reportgrid/model/DingerDataIntermediate.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QWidget>

#include <memory>

class QLineEdit;
class TfrmDinger;

// The drawn grid of the frame: draws only the cells in view from the frame's
// model, scrolls by whole rows and columns past the fixed ones, keeps a
// current cell and edits one cell in place. Every event goes to the frame.
class TDingerGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TDingerGridView(TfrmDinger& frame);

    int currentCol() const { return m_col; }
    int currentRow() const { return m_row; }
    // Makes a cell current when the frame allows it; scrolls it into view.
    void setCurrentCell(int col, int row);
    int topRow() const { return m_topRow; }
    int leftCol() const { return m_leftCol; }
    void setTopLeft(int leftCol, int topRow);
    // Rows below the fixed ones that fit the view entirely (at least 1).
    int visibleRowCount() const;
    int visibleColCount() const;
    // The cell under a point of the viewport; false outside all cells.
    bool mouseToCell(QPoint pos, int& col, int& row) const;
    // The rectangle of a cell in viewport coordinates; empty when not in view.
    QRect cellRect(int col, int row) const;

    bool editing() const;
    void setEditingAllowed(bool allowed) { m_editingAllowed = allowed; }
    bool editingAllowed() const { return m_editingAllowed; }
    void startEdit(const QString& initial = QString(), bool replace = false);
    void commitEdit();
    void cancelEdit();
    QLineEdit* editor() const { return m_editor; }

    // Scroll ranges follow the model's sizes.
    void syncGeometry();
    // The frame is going away: no more events are handed to it.
    void detach() { m_detached = true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drawCell(QPainter& p, int col, int row, const QRect& rect);
    void moveBy(int dCol, int dRow);

    TfrmDinger& m_frame;
    int m_col = 1;
    int m_row = 1;
    int m_topRow = 1;
    int m_leftCol = 1;
    bool m_editingAllowed = false;
    QLineEdit* m_editor = nullptr;
    int m_editCol = -1;
    int m_editRow = -1;
    quint64 m_geometryRevision = ~0ULL;
    bool m_detached = false;
};

// The report grid frame, first layer: the drawn grid drgrdDinger over the
// cell model, with every grid event handed to a virtual operation.
class TfrmDinger : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDinger(QWidget* parent = nullptr);
    ~TfrmDinger() override;

    virtual QString className() const { return QStringLiteral("TfrmDinger"); }

    TDingerData& data() { return *m_data; }
    const TDingerData& data() const { return *m_data; }
    TDingerGridView* drgrdDinger() const { return m_grid; }

    int CurrentCol() const { return m_grid->currentCol(); }
    int CurrentRow() const { return m_grid->currentRow(); }
    void SetCurrentCell(int col, int row) { m_grid->setCurrentCell(col, row); }
    bool MouseToCell(QPoint pos, int& col, int& row) const { return m_grid->mouseToCell(pos, col, row); }

    // The operations every grid event calls; all do nothing here except
    // CanEditCell, which answers false.
    virtual bool CanEditCell(int col, int row) { return false; }
    virtual void GetEditMask(int col, int row, QString& mask) { }
    virtual void GetEditText(int col, int row, QString& text) { }
    virtual void SetEditText(int col, int row, const QString& text) { }
    virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y) { }
    virtual void Click() { }
    virtual void ContextPopup(QPoint mousePos, bool& handled) { }
    virtual void DblClick() { }
    virtual void Enter() { }
    virtual void Exit() { }
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift) { }
    virtual void KeyPress(QChar& key) { }
    virtual void KeyUp(int& key, Qt::KeyboardModifiers shift) { }
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) { }
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) { }
    virtual void MouseWheelDown(Qt::KeyboardModifiers shift, QPoint mousePos, bool& handled) { }
    virtual void MouseWheelUp(Qt::KeyboardModifiers shift, QPoint mousePos, bool& handled) { }
    virtual void SelectCell(int col, int row, bool& canSelect) { }
    virtual void TopLeftChanged() { }

    // Font of the grid (the cells' texts); the printed page uses its own.
    QFont gridFont() const { return m_grid->font(); }

protected:
    // A derived layer gives its own model.
    TfrmDinger(QWidget* parent, std::unique_ptr<TDingerData> data);

private:
    std::unique_ptr<TDingerData> m_data;
    TDingerGridView* m_grid;
};
