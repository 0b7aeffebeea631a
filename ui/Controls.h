// The small controls of the main window: labels that click, the state marker's ellipse, pictures
// stretched with a transparent colour, the spin button, the tab control with a fixed tab height,
// the list box and the record-table grid.
#pragma once

#include "numedit/TJvxSpeedButton.h"
#include "table/RecordTable.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <functional>

namespace kalvo {

// Turns a left press and a release over the widget into a click. The events themselves go on
// to the parent (the window's context menu and double click).
class ClickDetector
{
public:
    void Press(QMouseEvent* event);
    bool Release(const QWidget* widget, QMouseEvent* event);

private:
    bool m_pressed = false;
};

// A label that reports clicks and double clicks.
class ClickableLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

Q_SIGNALS:
    void Click();
    void DblClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ClickDetector m_click;
};

// An ellipse filling its box: outline and fill colour.
class EllipseShape : public QWidget
{
    Q_OBJECT

public:
    explicit EllipseShape(QWidget* parent = nullptr);
    void SetPenWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_penWidth = 2;
};

// A picture stretched to the control's box. With Transparent, every pixel of the colour of the
// picture's bottom-left pixel lets the background show through.
class PixelArtImage : public QWidget
{
    Q_OBJECT

public:
    explicit PixelArtImage(QWidget* parent = nullptr);

    // The drawing surface the picture is drawn on.
    QImage& Canvas() { return m_canvas; }
    void SetPicture(const QImage& picture);
    void SetTransparent(bool transparent);

Q_SIGNALS:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_canvas;
    bool m_transparent = false;
    ClickDetector m_click;
};

// Two stacked arrows that never take the focus. An arrow steps when the mouse button is released
// over it, and while it is held down on it also 400 ms after the press and every 100 ms after
// that; dragged off the arrow, it holds still until the pointer comes back.
class SpinArrows : public QWidget
{
    Q_OBJECT

public:
    explicit SpinArrows(QWidget* parent = nullptr);
    void SetArrowScale(int scale);
    // Runs an arrow's action as a click on it does.
    void StepArrow(bool up);

Q_SIGNALS:
    void UpClick();
    void DownClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Half
    {
        None,
        Up,
        Down
    };
    Half HalfAt(QPoint position) const;
    void Step(Half half);

    Half m_pressed = Half::None;
    bool m_pointerOnPressed = false; // the pointer is over the pressed arrow
    QTimer m_repeat;
    QPixmap m_up, m_down;
    int m_arrowScale = 1;
};

// The rate field: its key presses may be replaced before they are typed. Up and Down step the
// rate as the spin button's arrows do, once per key press (held keys repeat).
class KeyMappingLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;
    std::function<QChar(QChar)> OnKeyPress;

Q_SIGNALS:
    void UpKey();
    void DownKey();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A tab control whose tabs keep a set height.
class FixedTabHeightTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit FixedTabHeightTabWidget(QWidget* parent = nullptr);
    int TabHeight() const { return m_tabHeight; }
    void SetTabHeight(int height);

private:
    int m_tabHeight = 20;
};

// An item view keeps its current item only while it has the focus: otherwise that item would
// report itself focused to a screen reader beside the control that really has the focus. The item
// comes back, without scrolling, when the focus returns.
class CurrentWhileFocused
{
public:
    void FocusOut(QAbstractItemView* view);
    void FocusIn(QAbstractItemView* view);

private:
    QPersistentModelIndex m_current;
};

// A list box whose click notification also fires when the selection moves with the keyboard.
class ClickingListWidget : public QListWidget
{
    Q_OBJECT

public:
    using QListWidget::QListWidget;

Q_SIGNALS:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CurrentWhileFocused m_current;
};

// The record table as the grid shows it: row 0 is the fixed header row.
class RecordTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RecordTableModel(const RecordTable& table, QObject* parent = nullptr);
    // Call after every change of the table. Rows are inserted and removed, never reset, so that
    // the columns keep the widths the user gave them.
    void Refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const RecordTable& m_table;
    int m_shownRows = 0; // the rows below the header that the views know of
};

// The grid of text cells: lines between all cells, whole-row selection, no editing, columns the
// user may widen, a fixed header row in its own colour.
class TextGridView : public QTableView
{
    Q_OBJECT

public:
    explicit TextGridView(QWidget* parent = nullptr);

    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int height);
    int DefaultColWidth() const { return m_defaultColWidth; }
    // Gives every column this width, also one the user widened.
    void SetDefaultColWidth(int width);
    QString CellText(int column, int row) const;

    static constexpr QColor FixedColor{240, 202, 166};

protected:
    // Tab moves between the cells; Ctrl+Tab and Ctrl+Shift+Tab lead out of the grid.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CurrentWhileFocused m_current;
    int m_defaultRowHeight = 24;
    int m_defaultColWidth = 64;
};

} // namespace kalvo
