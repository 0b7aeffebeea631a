/*
 * Provides custom Qt controls and the table model behind the record grid. The clickable controls
 * use ClickDetector, which turns a left press followed by a release inside the widget into one
 * click. The list and the grid use CurrentWhileFocused to clear their current index on focus loss
 * and restore it on focus gain. RecordTableModel reads a RecordTable on demand: table row 0
 * becomes the header and rows from FixedRows on become model rows. Refresh must be called after
 * the table changes. TextGridView::CellText maps grid row 0 to the header and grid row r to model
 * row r-1.
 */
#include "Controls.h"

#include "numedit/KeyCodes.h"
#include "resources/Pictures.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabBar>

namespace kalvo {

// --- ClickDetector -------------------------------------------------------------------------

void ClickDetector::Press(QMouseEvent* event)
{
    // Only a left press arms the click; the event is ignored so it also propagates to the parent.
    m_pressed = event->button() == Qt::LeftButton;
    event->ignore();
}

bool ClickDetector::Release(const QWidget* widget, QMouseEvent* event)
{
    // A click needs an armed press, a left release, and a release point inside the widget. A press
    // that is dragged out before release gives no click.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       widget->rect().contains(event->position().toPoint());
    m_pressed = false;
    event->ignore();
    return click;
}

// --- ClickableLabel
// ---------------------------------------------------------------------------------

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    m_click.Press(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_click.Release(this, event))
        Q_EMIT Click();
}

void ClickableLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A left double-click is consumed and emits DblClick; other buttons pass on to the parent.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        Q_EMIT DblClick();
        return;
    }
    event->ignore();
}

// --- EllipseShape
// ---------------------------------------------------------------------------------

EllipseShape::EllipseShape(QWidget* parent) : QWidget(parent)
{
    // Mouse events go through the shape to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EllipseShape::SetPenWidth(int width)
{
    m_penWidth = width;
    update();
}

void EllipseShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, m_penWidth));
    p.setBrush(Qt::white);
    // The stroke is centred on the outline, so insetting by half the pen width keeps it inside the
    // widget. With width 4, the ellipse's rectangle shrinks by 2 on each side.
    const qreal inset = m_penWidth / 2.0;
    p.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

// --- PixelArtImage
// ---------------------------------------------------------------------------------

PixelArtImage::PixelArtImage(QWidget* parent) : QWidget(parent) {}

void PixelArtImage::SetPicture(const QImage& picture)
{
    m_canvas = picture;
    update();
}

void PixelArtImage::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

void PixelArtImage::paintEvent(QPaintEvent*)
{
    // Nothing is painted until a picture has been set.
    if (m_canvas.isNull())
        return;
    QPainter p(this);
    const QPixmap picture = QPixmap::fromImage(m_canvas);
    // The pixmap and its transparent variant are rebuilt from the image on every paint.
    DrawPixelArt(p, rect(), m_transparent ? TransparentBitmap(picture) : picture);
}

void PixelArtImage::mousePressEvent(QMouseEvent* event)
{
    m_click.Press(event);
}

void PixelArtImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_click.Release(this, event))
        Q_EMIT Click();
}

// --- SpinArrows ----------------------------------------------------------------------------

SpinArrows::SpinArrows(QWidget* parent) : QWidget(parent)
{
    // The arrows never take keyboard focus, so clicking them leaves focus where it was.
    setFocusPolicy(Qt::NoFocus);
    m_up = TransparentBitmap(LoadBitmap(u"SPIN_UP"));
    m_down = TransparentBitmap(LoadBitmap(u"SPIN_DOWN"));
    // This is the auto-repeat: the first timeout comes 400 ms after the press, and the interval
    // then drops to 100 ms. A timeout steps only while the pointer is over the pressed half.
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        m_repeat.setInterval(100);
        if (m_pointerOnPressed)
            Step(m_pressed);
    });
}

void SpinArrows::SetArrowScale(int scale)
{
    // Scales below 1 are clamped to 1, so an arrow is never drawn at zero size.
    m_arrowScale = std::max(1, scale);
    update();
}

SpinArrows::Half SpinArrows::HalfAt(QPoint position) const
{
    if (!rect().contains(position))
        return Half::None;
    // Points above height/2 are Up. With height 21, y 0..9 is Up and y 10..20 is Down.
    return position.y() < height() / 2 ? Half::Up : Half::Down;
}

void SpinArrows::StepArrow(bool up)
{
    // Emits the same signal as a completed mouse step on that half.
    Step(up ? Half::Up : Half::Down);
}

void SpinArrows::Step(Half half)
{
    if (half == Half::Up)
        Q_EMIT UpClick();
    else if (half == Half::Down)
        Q_EMIT DownClick();
}

void SpinArrows::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A press outside both halves gives None; the timer still runs, but its timeouts emit nothing.
    m_pressed = HalfAt(event->position().toPoint());
    m_pointerOnPressed = m_pressed != Half::None;
    // The press itself emits nothing. A quick click steps once, on release. A held press steps at
    // 400 ms and every 100 ms after that, and a release inside the half adds one more step.
    m_repeat.start(400);
    update();
}

void SpinArrows::mouseMoveEvent(QMouseEvent* event)
{
    // Only a change in whether the pointer is over the pressed half causes a repaint.
    const bool on = m_pressed != Half::None && HalfAt(event->position().toPoint()) == m_pressed;
    if (on != m_pointerOnPressed) {
        m_pointerOnPressed = on;
        update();
    }
}

void SpinArrows::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // State is cleared and repainted before the step, so signal handlers run with both arrows
    // already raised.
    m_repeat.stop();
    const Half pressed = m_pressed;
    m_pressed = Half::None;
    m_pointerOnPressed = false;
    update();
    if (pressed != Half::None && HalfAt(event->position().toPoint()) == pressed)
        Step(pressed);
}

void SpinArrows::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The lower half takes the odd pixel: height 21 gives Up 10 rows and Down 11 rows.
    const int h = height() / 2;
    const std::pair<QRect, Half> halves[] = {{QRect(0, 0, width(), h), Half::Up},
                                             {QRect(0, h, width(), height() - h), Half::Down}};
    for (const auto& [area, half] : halves) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = area;
        // A half is drawn sunken only while it is pressed and under the pointer, and its arrow
        // then shifts one pixel down and right.
        const bool down = m_pressed == half && m_pointerOnPressed;
        option.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);
        const QPixmap& arrow = half == Half::Up ? m_up : m_down;
        // Arrow bitmaps are scaled by a whole multiple and centred in their half.
        const QSize size = arrow.size() * m_arrowScale;
        const int shift = down ? 1 : 0;
        DrawPixelArt(p,
                     QRect(area.center() - QPoint(size.width() / 2, size.height() / 2) +
                               QPoint(shift, shift),
                           size),
                     arrow);
    }
}

// --- KeyMappingLineEdit
// ------------------------------------------------------------------------------

void KeyMappingLineEdit::keyPressEvent(QKeyEvent* event)
{
    // Up or Down with no modifier, or with only the keypad flag, emits UpKey or DownKey instead of
    // moving the cursor.
    const bool step = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (step && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        if (event->key() == Qt::Key_Up)
            Q_EMIT UpKey();
        else
            Q_EMIT DownKey();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && ModifiersTypeNothing(event->modifiers())) {
        // The line edit would type a letter held with Alt or Meta: it gets the key without its
        // text, so its commands (Ctrl+A, Ctrl+Z, ...) still work and nothing is typed.
        QKeyEvent textless(event->type(), event->key(), event->modifiers(), QString(),
                           event->isAutoRepeat(), event->count());
        QLineEdit::keyPressEvent(&textless);
        // The original event takes the acceptance of the copy, so propagation follows what
        // QLineEdit decided.
        event->setAccepted(textless.isAccepted());
        return;
    }
    // OnKeyPress sees only single characters at or above space. It returns the character to type,
    // and an unchanged result lets the event through as it is.
    if (OnKeyPress && text.size() == 1 && text[0] >= u' ') {
        const QChar replaced = OnKeyPress(text[0]);
        if (replaced != text[0]) {
            // The key is resent with the replacement text, keeping the key code, modifiers, repeat
            // flag and count.
            QKeyEvent mapped(event->type(), event->key(), event->modifiers(), QString(replaced),
                             event->isAutoRepeat(), event->count());
            QLineEdit::keyPressEvent(&mapped);
            event->setAccepted(mapped.isAccepted());
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// --- FixedTabHeightTabWidget
// ---------------------------------------------------------------------------

namespace {

// Each tab keeps the width QTabBar computes but takes its height from the owning widget's
// TabHeight.
class FixedHeightTabBar : public QTabBar
{
public:
    explicit FixedHeightTabBar(FixedTabHeightTabWidget* control) : m_control(control) {}

protected:
    QSize tabSizeHint(int index) const override
    {
        return {QTabBar::tabSizeHint(index).width(), m_control->TabHeight()};
    }

private:
    FixedTabHeightTabWidget* m_control;
};

// The header row of the grid, drawn in the fixed cells' colour with lines around each cell.
class FixedRowHeader : public QHeaderView
{
public:
    explicit FixedRowHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override
    {
        painter->save();
        painter->fillRect(rect, TextGridView::FixedColor);
        painter->setPen(Qt::gray);
        // The rectangle is shrunk by one pixel so the right and bottom lines fall inside the
        // section.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->setPen(Qt::black);
        painter->setFont(font());
        // The header text starts two pixels in from the section's left edge.
        painter->drawText(rect.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          model()->headerData(section, orientation()).toString());
        painter->restore();
    }
};

// A cell's text two pixels from its left edge, cut at its right edge: the narrow default columns
// show as much of an amount as fits, and a wider column shows all of it.
class GridCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.highlight());
        // The clip keeps unelided text inside the cell instead of drawing over its neighbour.
        painter->setClipRect(option.rect);
        painter->setFont(option.font);
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
        painter->restore();
    }
};

} // namespace

FixedTabHeightTabWidget::FixedTabHeightTabWidget(QWidget* parent) : QTabWidget(parent)
{
    auto* bar = new FixedHeightTabBar(this);
    // Tabs keep their natural widths, no base line is drawn, and the bar sits below the pages.
    bar->setExpanding(false);
    bar->setDrawBase(false);
    setTabBar(bar);
    setTabPosition(QTabWidget::South);
}

void FixedTabHeightTabWidget::SetTabHeight(int height)
{
    m_tabHeight = height;
    // Setting a tab's text makes the tab bar ask for its tabs' sizes again.
    for (int i = 0; i < count(); ++i)
        tabBar()->setTabText(i, tabBar()->tabText(i));
}

// --- CurrentWhileFocused -------------------------------------------------------------------

void CurrentWhileFocused::FocusOut(QAbstractItemView* view)
{
    // Remembers the current index and clears it without changing the selection. As a persistent
    // index, it follows rows that are inserted or removed while focus is away, and becomes invalid
    // if its row is removed.
    m_current = view->currentIndex();
    if (m_current.isValid() && view->selectionModel())
        view->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

void CurrentWhileFocused::FocusIn(QAbstractItemView* view)
{
    // Restores the index only if nothing set a new one in the meantime. Auto-scroll is paused so
    // that regaining focus does not scroll to the restored cell.
    if (m_current.isValid() && !view->currentIndex().isValid() && view->selectionModel()) {
        const bool scrolls = view->hasAutoScroll();
        view->setAutoScroll(false);
        view->selectionModel()->setCurrentIndex(m_current, QItemSelectionModel::NoUpdate);
        view->setAutoScroll(scrolls);
    }
    // Cleared in every case, so a second FocusIn without a FocusOut restores nothing.
    m_current = QPersistentModelIndex();
}

// --- ClickingListWidget
// -------------------------------------------------------------------------------

void ClickingListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler runs first, so the clicked item is already current when Click fires; a
    // release over empty space emits nothing.
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()))
        Q_EMIT Click();
}

void ClickingListWidget::keyPressEvent(QKeyEvent* event)
{
    // A key emits Click only if it actually moved the current row.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before)
        Q_EMIT Click();
}

void ClickingListWidget::focusInEvent(QFocusEvent* event)
{
    // The index is restored before the base handler runs, so the base already sees it as current.
    m_current.FocusIn(this);
    QListWidget::focusInEvent(event);
}

void ClickingListWidget::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    m_current.FocusOut(this);
}

// --- RecordTableModel ----------------------------------------------------------------------

RecordTableModel::RecordTableModel(const RecordTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table)
{}

void RecordTableModel::Refresh()
{
    // The table's first FixedRows rows are not model rows, and a shorter table shows none. With
    // FixedRows 1, a table of 5 rows gives model rows 0..3.
    const int rows = std::max(0, m_table.RowCount() - RecordTable::FixedRows);
    if (rows > m_shownRows) {
        // Only the difference is inserted or removed, so views keep the rows that stay; growing
        // from 2 to 5 rows inserts rows 2..4.
        beginInsertRows({}, m_shownRows, rows - 1);
        m_shownRows = rows;
        endInsertRows();
    } else if (rows < m_shownRows) {
        beginRemoveRows({}, rows, m_shownRows - 1);
        m_shownRows = rows;
        endRemoveRows();
    }
    // All rows and the header are reported as changed, because cells can change without the row
    // count changing.
    if (rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, RecordTable::ColumnCount - 1));
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, RecordTable::ColumnCount - 1);
}

int RecordTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shownRows;
}

int RecordTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RecordTable::ColumnCount;
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const
{
    // Only the display role has data; model row r reads table row r + FixedRows.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_shownRows)
        return {};
    return m_table.Cell(index.column(), index.row() + RecordTable::FixedRows);
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The header shows table row 0, and is empty while the table has no rows.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= RecordTable::ColumnCount || m_table.RowCount() == 0)
        return {};
    return m_table.Cell(section, 0);
}

// --- TextGridView ----------------------------------------------------------------------------

TextGridView::TextGridView(QWidget* parent) : QTableView(parent)
{
    // The custom header paints the top row in the fixed colour; there is no row header.
    setHorizontalHeader(new FixedRowHeader(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(4);
    verticalHeader()->setMinimumSectionSize(4);
    setShowGrid(true);
    // Exactly one whole row can be selected, cells are not editable, and Tab moves between cells.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new GridCellDelegate(this));
    // The view scrolls horizontally by pixel and vertically by whole rows.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

void TextGridView::SetDefaultRowHeight(int height)
{
    m_defaultRowHeight = height;
    verticalHeader()->setDefaultSectionSize(height);
    // The header row takes the same height as the data rows.
    horizontalHeader()->setFixedHeight(height);
}

void TextGridView::SetDefaultColWidth(int width)
{
    m_defaultColWidth = width;
    horizontalHeader()->setDefaultSectionSize(width);
    // Existing columns are reset as well, which undoes any widths the user dragged.
    for (int c = 0; c < horizontalHeader()->count(); ++c)
        horizontalHeader()->resizeSection(c, width);
}

void TextGridView::keyPressEvent(QKeyEvent* event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    // With Ctrl held, Tab moves focus forward out of the grid, while Shift+Tab or Backtab moves it
    // backward.
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        const bool next = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        // Past the view's own Tab handling, which stays inside the grid.
        QWidget::focusNextPrevChild(next);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TextGridView::focusInEvent(QFocusEvent* event)
{
    m_current.FocusIn(this);
    QTableView::focusInEvent(event);
}

void TextGridView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    m_current.FocusOut(this);
}

QString TextGridView::CellText(int column, int row) const
{
    // Grid coordinates count the header as row 0, so grid row r is model row r-1.
    if (row == 0)
        return model()->headerData(column, Qt::Horizontal).toString();
    return model()->index(row - 1, column).data().toString();
}

} // namespace kalvo
