// SPDX-License-Identifier: MIT
#include "platform/ui/TDBGrid.h"

#include "platform/core/Dispatch.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FontMetricsCache.h"
#include "platform/win/SystemMetrics.h"

#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// How close to a title cell's right edge the mouse starts resizing the column.
constexpr int ResizeGrip = 3;

// The height of one text line in the font, without any margin: title cells add 4 pixels to it and
// data rows 3.
int textHeightOf(const TFont &font)
{
    return metricsOf(font).height();
}

} // namespace

TDBGrid::TDBGrid(TComponent *owner)
    : QWidget(nullptr), TWinControl(owner, this), dataLink_(this), columns_(this)
{
    // Row select, the editor that is shown without focus and the selection that shows without
    // focus are not among the starting options; a program turns them on through setOptions.
    options_ = dgEditing | dgTitles | dgColumnResize | dgColLines | dgRowLines | dgTabs
               | dgConfirmDelete | dgCancelOnExit;
    initColor(clWindow);
    TControl::applyColor();
    titleFont_.assign(font());
    // Hooked up only after the first assign: the handler ends in updateScrollBar, which uses
    // vertBar_, and that is not created until further down.
    titleFont_.onChange = [this] {
        for (int i = 0; i < columns_.count(); ++i)
            columns_.items(i)->followGrid();
        columnsChanged();
    };
    setTabStop(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt no longer clears the background before a paint, so paintEvent has to cover every pixel
    // itself. Its first fillRect does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // paintCell puts off the default drawing of a cell while a draw handler runs. This hook puts
    // it on the canvas just before the handler's own first drawing, so the handler draws on top of
    // it.
    canvas_.onBeforeDraw = [this] { drawPutOffCell(); };
    vertBar_ = new QScrollBar(Qt::Vertical, this);
    // Without a focus policy the bar leaves the keyboard focus where it is when clicked, so an
    // open editor stays open while the user scrolls.
    vertBar_->setFocusPolicy(Qt::NoFocus);
    vertBar_->hide();
    // actionTriggered comes from the user working the bar, not from setValue, so the values
    // updateScrollBar writes do not come back as movements of the data set.
    QObject::connect(vertBar_, &QScrollBar::actionTriggered, this,
                     [this](int action) { dispatch::guarded([&] { scrollBarAction(action); }); });
    TDBGrid::applyFont();
}

TDBGrid::~TDBGrid()
{
    destroyComponents();
    // Cleared before the link lets go of its source: should that step call back into the grid, the
    // editor checks find null and not a destroyed widget.
    editor_ = nullptr;
    dataLink_.setDataSource(nullptr);
}

// Null both without a data set and while the link is not active, so callers need just this one
// check before they touch records.
TDataSet *TDBGrid::activeDataSet() const
{
    TDataSet *ds = dataLink_.dataSet();
    return dataLink_.active() && ds ? ds : nullptr;
}

void TDBGrid::setDataSource(TDataSource *source)
{
    dataLink_.setDataSource(source);
    linkActiveChanged();
}

int TDBGrid::fieldCount() const
{
    int n = 0;
    for (int i = 0; i < columns_.count(); ++i)
        if (columns_.items(i)->field())
            ++n;
    return n;
}

// The index counts only the columns that have a field, so it can differ from the column index.
// With columns A (field), B (no field) and C (field), fields(1) is the field of C. An index past
// the last one gives null.
TField *TDBGrid::fields(int index) const
{
    int n = 0;
    for (int i = 0; i < columns_.count(); ++i) {
        if (TField *f = columns_.items(i)->field()) {
            if (n == index)
                return f;
            ++n;
        }
    }
    return nullptr;
}

void TDBGrid::setSelectedIndex(int index)
{
    moveCol(index);
}

// Null when the index is outside the columns, as it is with no columns at all, and also when the
// column has no field. Callers have to check the result.
TField *TDBGrid::selectedField() const
{
    if (selectedIndex_ < 0 || selectedIndex_ >= columns_.count())
        return nullptr;
    return columns_.items(selectedIndex_)->field();
}

// If several columns show the same field, the first one is selected. A null field, or one without
// a column, leaves the selection as it is.
void TDBGrid::setSelectedField(TField *field)
{
    for (int i = 0; i < columns_.count(); ++i)
        if (field && columns_.items(i)->field() == field) {
            moveCol(i);
            return;
        }
}

// The current record's row on the screen, counted from 0 at topRecord_: with topRecord_ 5 and
// display number 7 it is 2. It is -1 when there is no active data set or no current row.
int TDBGrid::currentDisplayRow() const
{
    TDataSet *ds = activeDataSet();
    if (!ds)
        return -1;
    const int number = ds->displayNumber();
    return number > 0 ? number - topRecord_ : -1;
}

// The same row in grid numbering, where the title row comes first: data row 2 under a title offset
// of 1 is grid row 3. Without a current row it falls back to the first data row.
int TDBGrid::row() const
{
    return titleOffset() + std::max(0, currentDisplayRow());
}

int TDBGrid::borderWidth() const
{
    if (borderStyle_ == bsNone)
        return 0;
    return ctl3D_ ? 2 : 1;
}

// The tallest title font decides for all columns. Without columns the grid's own title font stands
// in, so the title row keeps a height.
int TDBGrid::titleHeight() const
{
    if (!options_.testFlag(dgTitles))
        return 0;
    int h = 0;
    for (int i = 0; i < columns_.count(); ++i)
        h = std::max(h, textHeightOf(columns_.items(i)->title().font()) + 4);
    if (h == 0)
        h = textHeightOf(titleFont_) + 4;
    return h;
}

int TDBGrid::rowHeight(int gridRow) const
{
    return gridRow < titleOffset() ? titleHeight() : dataRowHeight();
}

// With a text height of 16 the floor is 19: a set height of 24 gives rows of 24, a set height of
// 15 gives rows of 19.
int TDBGrid::dataRowHeight() const
{
    // The program's row height holds as long as the text fits in it; a font the sizer has
    // made larger since must not be cut off.
    return std::max(defaultRowHeight(), textHeightOf(font()) + 3);
}

int TDBGrid::defaultRowHeight() const
{
    // fontRowLine_ is the line width taken when the font was last applied, so a later change of
    // the line options does not alter this height until applyFont runs again.
    return defaultRowHeight_ > 0 ? defaultRowHeight_ : textHeightOf(font()) + 3 + fontRowLine_;
}

void TDBGrid::setDefaultRowHeight(int height)
{
    // At least 1, because 0 in defaultRowHeight_ means that no height was set and would bring back
    // the height taken from the font.
    defaultRowHeight_ = std::max(1, height);
    columnsChanged();
}

QRect TDBGrid::dataArea() const
{
    const int b = borderWidth();
    QRect r = QWidget::rect().adjusted(b, b, -b, -b);
    // isHidden, not isVisible: a grid on a page not shown keeps its layout.
    if (!vertBar_->isHidden())
        r.setRight(r.right() - vertBar_->width());
    return r;
}

// Counts whole rows only. With an area 200 high, a title of 20, lines of 1 and rows of 19, (200 -
// 21) / 20 gives 8, and the 19 pixels left over are not counted as a row.
int TDBGrid::visibleRowCount() const
{
    const int h = dataArea().height() - (titleOffset() ? titleHeight() + lineWidth() : 0);
    return std::max(0, h / (dataRowHeight() + lineWidth()));
}

// A column equal to the count is allowed and gives the place just after the last column's line;
// paintEvent ends its row lines there.
int TDBGrid::columnLeft(int column) const
{
    int x = dataArea().left();
    for (int i = 0; i < column && i < columns_.count(); ++i)
        x += columns_.items(i)->width() + colLineWidth();
    return x;
}

// Row 0 is the title when titles are shown. With the area's top at 2, a title of 20, lines of 1
// and rows of 19, grid row 3 starts at 2 + 21 + 2 * 20 = 63. The result is not cut to the visible
// area, so callers that need that intersect it with dataArea. An unknown column gives an empty
// rectangle.
QRect TDBGrid::cellRect(int column, int gridRow) const
{
    if (column < 0 || column >= columns_.count())
        return QRect();
    const QRect area = dataArea();
    int y = area.top();
    if (gridRow >= titleOffset()) {
        if (titleOffset())
            y += titleHeight() + lineWidth();
        y += (gridRow - titleOffset()) * (dataRowHeight() + lineWidth());
    }
    return QRect(columnLeft(column), y, columns_.items(column)->width(), rowHeight(gridRow));
}

void TDBGrid::setOptions(TDBGridOptions options)
{
    options_ = options;
    // Taking dgEditing away from an open editor goes through hideEditor, which has the link store
    // the typed text before the editor disappears.
    if (!options_.testFlag(dgEditing) && editorShown_)
        hideEditor();
    columnsChanged();
}

void TDBGrid::setBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    columnsChanged();
}

void TDBGrid::setCtl3D(bool on)
{
    ctl3D_ = on;
    columnsChanged();
}

void TDBGrid::applyFont()
{
    TControl::applyFont();
    // A new font lays the rows out anew, whatever height was set before: the text must fit.
    defaultRowHeight_ = 0;
    fontRowLine_ = lineWidth();
    if (editor_)
        editor_->setFont(font());
    for (int i = 0; i < columns_.count(); ++i)
        columns_.items(i)->followGrid();
    update();
}

void TDBGrid::applyColor()
{
    TControl::applyColor();
    for (int i = 0; i < columns_.count(); ++i)
        columns_.items(i)->followGrid();
    update();
}

// Shared end of every change to columns, options or sizes. The index is brought back into range
// first, since the steps after it use it. The scroll bar comes before the editor because its
// visibility changes dataArea, which the editor's place is cut to.
void TDBGrid::columnsChanged()
{
    // With three columns left an index of 4 becomes 2. With none left it becomes 0, which is still
    // no valid column, so users of the index go on checking it against the count.
    if (selectedIndex_ >= columns_.count())
        selectedIndex_ = std::max(0, columns_.count() - 1);
    updateScrollBar();
    placeEditor();
    update();
}

// Runs when the link opens, closes or gets another source. The columns are rebuilt and the top row
// set back to 1 before dataChanged, which lays out the screen from both.
void TDBGrid::linkActiveChanged()
{
    columns_.rebuildDefault();
    topRecord_ = 1;
    if (!dataLink_.active()) {
        editorShown_ = false;
        if (editor_)
            editor_->hide();
    }
    dataChanged();
}

void TDBGrid::syncTopRecord()
{
    TDataSet *ds = activeDataSet();
    if (!ds) {
        topRecord_ = 1;
        return;
    }
    // At least one row, even in a grid too low to show one, so that the sums below keep the
    // current row as the top row.
    const int fit = std::max(1, visibleRowCount());
    const int cur = ds->displayNumber();
    if (cur <= 0) {
        // The top row comes up only when fewer than a screenful follow it.
        const int count = ds->displayRecordCountUpTo(topRecord_ + fit);
        // Counting a screenful past the top row is enough to tell whether it must come up. With
        // room for 10, a top row of 8 and 12 rows in all, it becomes 3; with 18 or more rows it
        // stays at 8.
        topRecord_ = std::clamp(topRecord_, 1, std::max(1, count - fit + 1));
        return;
    }
    // The current row in view; below it no empty room while rows before it could fill it.
    // Only the rows within a screen of the current one are looked at.
    const int after = ds->displayRowsFrom(cur, fit) - 1;
    const int before = ds->displayRowsBefore(cur, fit - 1);
    // Three steps, of which the last has the final word. With room for 10, a current row 25 that
    // is the last and a top row of 20: the clamp keeps 20, the next step lowers it to 16 to fill
    // the screen, the last allows 16. With only 3 rows and the last one current, the second step
    // gives -6 and the third brings it back to 1.
    topRecord_ = std::clamp(topRecord_, cur - fit + 1, cur);
    topRecord_ = std::min(topRecord_, cur + after - fit + 1);
    topRecord_ = std::max(topRecord_, cur - before);
}

// How many records there are from the top row on, at most as many as there is room for. Painting
// and the row count for screen readers both use it, so they agree.
int TDBGrid::rowsShown(int room) const
{
    TDataSet *ds = activeDataSet();
    if (!ds || room <= 0)
        return 0;
    return ds->displayRowsFrom(topRecord_, room);
}

// Asks for no more than two rows from this one on, which settles whether another follows without
// counting the rest of the data set.
bool TDBGrid::lastShown(TDataSet *ds, int number)
{
    return ds->displayRowsFrom(number, 2) <= 1;
}

// The order matters: the top row decides where the current row stands, the scroll bar how wide the
// data area is, and the editor is placed by both. While the link holds typed text that is not
// stored yet, the editor is not reloaded, since that would wipe out the typing.
void TDBGrid::dataChanged()
{
    syncTopRecord();
    updateScrollBar();
    if (!dataLink_.modified())
        loadEditorText();
    placeEditor();
    update();
    accessibility::gridChanged(this);
}

// Without a field the change concerns the whole record. A change to a field other than the
// selected one leaves the editor's text alone but still repaints, as its cell may be on the
// screen.
void TDBGrid::recordChanged(TField *field)
{
    if (!dataLink_.modified() && (!field || field == selectedField()))
        loadEditorText();
    update();
}

// Asking for the bar keeps it there even when all rows fit. Switching that off does not hide it by
// force: it still shows when there are more rows than fit.
void TDBGrid::showVerticalScrollBar(bool show)
{
    vertBarWanted_ = show;
    updateScrollBar();
}

bool TDBGrid::verticalScrollBarVisible() const
{
    return !vertBar_->isHidden();
}

void TDBGrid::updateScrollBar()
{
    TDataSet *ds = activeDataSet();
    int count = 0;
    barCurrent_ = 0;
    if (ds && ds->displayNumberedFromEnd()) {
        // Numbered from the last row, the rows after the current one are known. A range
        // shorter than the bound is counted; before a longer one's current row the bar leaves
        // room for that many rows.
        const int after = ds->displayRowsFrom(ds->displayNumber(), ExactScrollRows) - 1;
        const int counted = ds->displayRecordCountUpTo(ExactScrollRows);
        count = counted < ExactScrollRows ? counted : after + 1 + ExactScrollRows;
        // Zero-based place of the thumb, worked out from the end. If the bound were 1000, with 20
        // rows after the current one and a longer range, count would be 21 + 1000 = 1021 and the
        // thumb at 1000, leaving exactly those 20 rows below it.
        barCurrent_ = std::max(0, count - 1 - after);
    } else if (ds) {
        const int current = ds->displayRecNo();
        // A range shorter than the bound is counted. A longer one only as far as the row after
        // the current one, which tells whether that is the last: until it is, the bar leaves
        // room below the thumb.
        const int counted = ds->displayRecordCountUpTo(std::max(ExactScrollRows, current + 1));
        const bool exact = counted < ExactScrollRows || counted <= current;
        // If the bound were 1000 and the current row 1500 with more to follow, 1501 rows are
        // counted and the bar is made 2500 long. Once row 1500 proves to be the last, the count
        // stops at 1500 and the thumb, at 1499, touches the bottom.
        count = exact ? counted : std::max(counted, current + ExactScrollRows);
        barCurrent_ = std::max(0, current - 1);
    }
    const int b = borderWidth();
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    // Without rows the bar has nothing to page through, and the rows that would fit are not
    // worth measuring the fonts for: the design sets fonts and options long before there are any.
    const int rows = ds ? visibleRowCount() : 0;
    // Placed from the widget's full size and the border, not from dataArea, which itself depends
    // on whether this bar is shown.
    vertBar_->setGeometry(QWidget::width() - b - w, b, w, std::max(0, QWidget::height() - 2 * b));
    vertBar_->setVisible(vertBarWanted_ || count > rows);
    // The range, page and value below only mirror the data set, so no signal of the bar goes out
    // while they are set.
    const QSignalBlocker block(vertBar_);
    vertBar_->setRange(0, std::max(0, count - 1));
    vertBar_->setPageStep(std::max(1, rows));
    vertBar_->setValue(barCurrent_);
    vertBar_->setEnabled(count > 1);
}

void TDBGrid::scrollBarAction(int action)
{
    TDataSet *ds = activeDataSet();
    if (!ds)
        return;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: nextRow(); break;
    case QAbstractSlider::SliderSingleStepSub: priorRow(); break;
    case QAbstractSlider::SliderPageStepAdd: moveBy(std::max(1, visibleRowCount())); break;
    case QAbstractSlider::SliderPageStepSub: moveBy(-std::max(1, visibleRowCount())); break;
    case QAbstractSlider::SliderToMinimum: ds->first(); break;
    case QAbstractSlider::SliderToMaximum: ds->last(); break;
    // Dragging is turned into a relative move from barCurrent_, the place the bar last took from
    // the data: from 10 to 14 is four records on.
    case QAbstractSlider::SliderMove:
        // Where the rows are not all counted, the bottom of the bar is the last row.
        if (vertBar_->maximum() + 1 >= ExactScrollRows && vertBar_->sliderPosition() >= vertBar_->maximum())
            ds->last();
        else
            moveBy(vertBar_->sliderPosition() - barCurrent_);
        break;
    default: break;
    }
    // Qt makes the slider position the bar's value after this handler returns. The data set may
    // have moved less far than the slider, so the bar is first set again from the record actually
    // reached.
    updateScrollBar();
}

// The grid and its editor count as one control here, while focused() is true only for the grid
// itself.
bool TDBGrid::isActiveControl() const
{
    const QWidget *f = QApplication::focusWidget();
    return f && (f == this || (editor_ && f == editor_));
}

bool TDBGrid::canFocus() const
{
    return TWinControl::canFocus();
}

bool TDBGrid::focused() const
{
    return QApplication::focusWidget() == this;
}

// ---- the cell editor --------------------------------------------------------------------

void TDBGrid::ensureEditor()
{
    if (editor_)
        return;
    editor_ = new TDBGridInplaceEdit(this);
    editor_->setFont(font());
    // A new editor is still hidden, and a hidden one is normally only marked stale, so the load is
    // forced.
    loadEditorText(true);
}

// Fills the editor from the selected field and notes in editorColumn_ and editorRecord_ which cell
// the text belongs to. placeEditor compares these with the current cell, and updateData writes to
// the noted column.
void TDBGrid::loadEditorText(bool evenHidden)
{
    if (!editor_)
        return;
    // A hidden editor, or one the focus has left for another control of the form (it hides
    // next), takes the cell's text as it shows: a screen reader is told nothing of a cell the
    // clerk is not typing in.
    const QWidget *focus = QApplication::focusWidget();
    const bool leaving = focus && focus->window() == window() && !isActiveControl()
                         && !options_.testFlag(dgAlwaysShowEditor);
    if ((editor_->isHidden() || leaving) && !evenHidden) {
        // The load is only put off: placeEditor and showEditor look at this flag and fetch the
        // text before the editor appears.
        editorStale_ = true;
        return;
    }
    editorStale_ = false;
    TField *f = selectedField();
    const QString text = f && activeDataSet() ? f->text() : QString();
    if (editor_->caption() != text)
        editor_->setCaption(text);
    // A screen reader names the cell editor by the title of the column it edits.
    if (selectedIndex_ >= 0 && selectedIndex_ < columns_.count())
        editor_->setAccessibleName(columns_.items(selectedIndex_)->title().caption());
    auto *stringField = dynamic_cast<TStringField *>(f);
    const int limit = stringField ? stringField->size() : 32767;
    if (editor_->maxLength() != limit)
        editor_->setMaxLength(limit);
    editorColumn_ = selectedIndex_;
    TDataSet *ds = activeDataSet();
    editorRecord_ = ds ? ds->displayNumber() : -1;
    // With the whole text selected, the first character typed replaces it, and a backspace clears
    // it. gridKeyPress relies on this when typing opens the editor.
    if (editor_->selectionStart() != 0 || editor_->selectionLength() != editor_->caption().size())
        editor_->selectAll();
}

void TDBGrid::placeEditor()
{
    if (!editor_)
        return;
    // editorShown_ is only the wish for an editor; this decides whether it can be seen now. The
    // editor can thus vanish when the focus leaves and come back later without the wish being
    // lost.
    const bool canShow = editorShown_ && options_.testFlag(dgEditing) && !options_.testFlag(dgRowSelect)
                         && activeDataSet() && selectedField()
                         && (options_.testFlag(dgAlwaysShowEditor) || isActiveControl());
    if (!canShow) {
        if (editor_->isVisible()) {
            // The grid takes the focus before the editor hides; otherwise Qt would pass it on to
            // some other widget and the user would drop out of the grid.
            if (editor_->hasFocus())
                QWidget::setFocus(Qt::OtherFocusReason);
            editor_->hide();
        }
        return;
    }
    TDataSet *ds = activeDataSet();
    // A stale editor was hidden and has had no typing since: the typing about to start (which
    // marks the link modified first) goes into the cell's own text.
    if (editorStale_
        || ((editorColumn_ != selectedIndex_ || editorRecord_ != ds->displayNumber()) && !dataLink_.modified()))
        loadEditorText(true);
    // A column reaching past the visible area gets an editor cut to the part in view, so it does
    // not cover the border or the scroll bar.
    const QRect r = cellRect(selectedIndex_, row()).intersected(dataArea());
    editor_->setGeometry(r);
    if (!editor_->isVisible())
        editor_->show();
    // The focus goes on to the editor only if the grid itself holds it. An always shown editor in
    // a grid without focus must not pull the focus away from another control. It comes after show,
    // as a hidden widget cannot take the focus.
    if (QApplication::focusWidget() == this)
        editor_->QLineEdit::setFocus(Qt::OtherFocusReason);
}

// More than a question: when it returns true, the data set is in edit and the link is marked
// modified, so the next updateRecord writes the editor's text. The checks that need no change of
// state come first, so a refused key leaves the data set as it was.
bool TDBGrid::canEditModify()
{
    if (readOnly_ || !options_.testFlag(dgEditing) || !dataLink_.active() || dataLink_.readOnly())
        return false;
    if (selectedIndex_ < 0 || selectedIndex_ >= columns_.count() || columns_.items(selectedIndex_)->readOnly())
        return false;
    TField *f = selectedField();
    if (!f || f->readOnly() || f->calculated())
        return false;
    dataLink_.edit();
    // edit() gives no answer here, so the state is asked for afterwards; without this check,
    // typing could start on a record that is not in edit.
    if (!dataLink_.editing())
        return false;
    dataLink_.setModified();
    return true;
}

void TDBGrid::updateData()
{
    if (!editor_)
        return;
    // The text goes to the column it was loaded for, even if the selection has moved on since.
    // Only before any load, with no column noted, does the selected one stand in.
    const int column = editorColumn_ >= 0 ? editorColumn_ : selectedIndex_;
    if (column < 0 || column >= columns_.count())
        return;
    if (TField *f = columns_.items(column)->field())
        f->setAsString(editor_->caption());
}

void TDBGrid::setEditorMode(bool on)
{
    if (on)
        showEditor();
    else
        hideEditor();
}

void TDBGrid::showEditor()
{
    if (!options_.testFlag(dgEditing) || options_.testFlag(dgRowSelect) || !activeDataSet() || !selectedField())
        return;
    ensureEditor();
    const bool wasShown = editorShown_ && editor_->isVisible();
    editorShown_ = true;
    // A newly shown editor takes the cell's text unless there is typing to keep. A stale one is
    // loaded even when the link is modified, because canEditModify sets that mark before the first
    // character has reached the editor.
    if (!wasShown && (!dataLink_.modified() || editorStale_))
        loadEditorText(true);
    placeEditor();
}

void TDBGrid::hideEditor()
{
    if (!editorShown_)
        return;
    // Stored before editorShown_ is cleared: if the value is refused and an exception leaves here,
    // the editor stays open with the text in it.
    if (dataLink_.active())
        dataLink_.updateRecord();
    editorShown_ = false;
    placeEditor();
    update();
}

// ---- moving -----------------------------------------------------------------------------

void TDBGrid::moveBy(int distance)
{
    if (TDataSet *ds = activeDataSet())
        ds->moveBy(distance);
}

void TDBGrid::moveCol(int column)
{
    if (columns_.count() == 0)
        return;
    // Callers may pass the index one past either end: Right in the last of five columns asks for 5
    // and gets 4.
    column = std::clamp(column, 0, columns_.count() - 1);
    // The text typed for the column being left goes into its field first; if it does not
    // store, the cursor stays.
    if (dataLink_.active())
        dataLink_.updateRecord();
    // Reached also by a click or key that stays in the column; the typed text has been stored by
    // then, but no exit or enter event is raised.
    if (column == selectedIndex_) {
        update();
        return;
    }
    // onColExit still sees the old selectedIndex_, onColEnter further down already the new one.
    if (onColExit)
        onColExit(this);
    if (!options_.testFlag(dgAlwaysShowEditor) && editorShown_)
        hideEditor();
    selectedIndex_ = column;
    if (onColEnter)
        onColEnter(this);
    if (!dataLink_.modified())
        loadEditorText();
    placeEditor();
    update();
    accessibility::gridChanged(this);
}

void TDBGrid::nextRow()
{
    TDataSet *ds = activeDataSet();
    if (!ds)
        return;
    // A new line nobody typed in is not followed by another one.
    if (ds->state() == TDataSetState::dsInsert && !ds->modified() && !dataLink_.modified()) {
        // On an untouched new line at the very end, Down does nothing. Anywhere else the new line
        // is cancelled, and that takes the place of the move.
        if (lastShown(ds, ds->displayNumber()))
            return;
        ds->cancel();
        return;
    }
    // A move of 0 means there is no record further down. In a grid that may edit, a new record is
    // then appended, so Down and Tab can run on into new lines.
    const int moved = ds->moveBy(1);
    if (moved == 0 && options_.testFlag(dgEditing) && !readOnly_ && ds->canModify())
        ds->append();
}

void TDBGrid::priorRow()
{
    TDataSet *ds = activeDataSet();
    if (!ds)
        return;
    // An untouched new line at the end just disappears: the cancel itself leaves the line, so no
    // further step back follows.
    if (ds->state() == TDataSetState::dsInsert && !ds->modified() && !dataLink_.modified()
        && lastShown(ds, ds->displayNumber())) {
        ds->cancel();
        return;
    }
    ds->moveBy(-1);
}

void TDBGrid::tab(bool forward)
{
    const int n = columns_.count();
    if (n == 0)
        return;
    // With three columns, Tab in column 2 reaches 3, goes to the next row and starts at column 0;
    // Shift+Tab in column 0 reaches -1, goes to the prior row and lands in column 2.
    int column = selectedIndex_ + (forward ? 1 : -1);
    if (column >= n) {
        nextRow();
        column = 0;
    } else if (column < 0) {
        priorRow();
        column = n - 1;
    }
    moveCol(column);
}

// Everything that rules out a delete is checked before the question, so the user is not asked
// about a record that could not be deleted anyway.
void TDBGrid::deleteCurrentRecord()
{
    TDataSet *ds = activeDataSet();
    if (!ds || readOnly_ || ds->isEmpty() || !ds->canModify())
        return;
    if (options_.testFlag(dgConfirmDelete)
        && MessageDlg(QStringLiteral("Delete record?"), mtConfirmation, {mbOK, mbCancel}, 0) == mrCancel)
        return;
    ds->deleteRecord();
}

void TDBGrid::keyDown(quint16 &key, TShiftState shift)
{
    TWinControl::keyDown(key, shift);
    // A key of 0 means it has been used up. gridKeyDown reports the same way through the
    // reference, so the caller must look at the key afterwards.
    if (key == 0)
        return;
    // The movement belongs to the key going down, not to the character it types: a key
    // handler that drops Escape's or Tab's character must not keep the grid from moving.
    if (editor_ && editor_->isVisible() && QApplication::focusWidget() == editor_
        && !editor_->passesToGrid(key, shift))
        return;
    gridKeyDown(key, shift);
}

void TDBGrid::gridKeyDown(quint16 &key, TShiftState shift)
{
    TDataSet *ds = activeDataSet();
    if (!ds)
        return;
    const bool ctrl = shift.contains(ssCtrl);
    if (ctrl) {
        switch (key) {
        case VK_UP:
        case VK_PRIOR: moveBy(-dataLink_.activeRecord()); break;
        // The Ctrl page and arrow keys stay within the records the link holds: with 10 of them and
        // the active one at index 3, this moves 6 on to index 9, and the upward keys move 3 back
        // to index 0.
        case VK_DOWN:
        case VK_NEXT: moveBy(dataLink_.recordCount() - dataLink_.activeRecord() - 1); break;
        case VK_LEFT: moveCol(0); break;
        case VK_RIGHT: moveCol(columns_.count() - 1); break;
        case VK_HOME: ds->first(); break;
        case VK_END: ds->last(); break;
        case VK_DELETE: deleteCurrentRecord(); break;
        default: return;
        }
        key = 0;
        return;
    }
    switch (key) {
    case VK_UP: priorRow(); break;
    case VK_DOWN: nextRow(); break;
    case VK_LEFT: moveCol(selectedIndex_ - 1); break;
    case VK_RIGHT: moveCol(selectedIndex_ + 1); break;
    case VK_HOME: moveCol(0); break;
    case VK_END: moveCol(columns_.count() - 1); break;
    case VK_NEXT: moveBy(std::max(1, visibleRowCount())); break;
    case VK_PRIOR: moveBy(-std::max(1, visibleRowCount())); break;
    case VK_TAB:
        // The key stays set here, which tells the caller that the grid did not use it. Tab with
        // Ctrl does not get this far, as the Ctrl branch returns before.
        if (!options_.testFlag(dgTabs) || shift.contains(ssAlt))
            return;
        tab(!shift.contains(ssShift));
        break;
    case VK_ESCAPE:
        // The reset has to come first: hideEditor calls updateRecord, which would otherwise store
        // the very text that Escape gives up.
        dataLink_.reset();
        if (!options_.testFlag(dgAlwaysShowEditor))
            hideEditor();
        break;
    case VK_F2: showEditor(); break;
    default: return;
    }
    key = 0;
}

void TDBGrid::gridKeyPress(QChar &key)
{
    if (!activeDataSet())
        return;
    const char16_t c = key.unicode();
    if (c == 0x0D) {
        // Enter shows the editor, or stores its text and hides it.
        if (!options_.testFlag(dgAlwaysShowEditor)) {
            if (editorShown_)
                hideEditor();
            else
                showEditor();
        }
        key = QChar();
        return;
    }
    // Lets through backspace (0x08) and characters from the space upwards. Other control
    // characters and 0x7F open no editor.
    if (!options_.testFlag(dgEditing) || !(c == 0x08 || c >= 0x20) || c == 0x7F)
        return;
    // Typing into the grid opens the editor with the character in place of the cell's text.
    if (!canEditModify())
        return;
    // Comes after canEditModify, so the record is in edit before the text changes. The link is
    // marked modified by then, and showEditor loads the cell's text only if the editor is stale.
    showEditor();
    if (!editor_ || !editor_->isVisible())
        return;
    if (c == 0x08)
        editor_->backspace();
    else
        editor_->insert(QString(key));
    dataLink_.setModified();
    key = QChar();
}

// ---- focus ------------------------------------------------------------------------------

void TDBGrid::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    dispatch::guarded([&] {
        // Coming back by keyboard to a grid in editor mode goes on in the editor.
        const auto reason = event->reason();
        // Only Tab and Shift+Tab lead back into the editor. A click is decided in mousePressEvent,
        // and the focus placeEditor hands back when it hides the editor must not open it again.
        if (editorShown_ && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
            placeEditor();
        update();
    });
    // Qt tells the reader of the grid after this; the current cell comes after that.
    if (QAccessible::isActive())
        QTimer::singleShot(0, this, [this] { accessibility::gridChanged(this, true); });
}

void TDBGrid::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // The highlight and the focus rectangle of the current cell depend on the focus, so they have
    // to be drawn anew.
    update();
}

void TDBGrid::doEnter()
{
    if (refocusing_)
        return;
    TWinControl::doEnter();
    update();
}

void TDBGrid::doExit()
{
    try {
        if (TDataSet *ds = activeDataSet()) {
            // A new record nobody typed in is thrown away on leaving, if the options say so;
            // anything else typed is stored. Both can throw, so both stand inside the try.
            if (options_.testFlag(dgCancelOnExit) && ds->state() == TDataSetState::dsInsert && !ds->modified()
                && !dataLink_.modified())
                ds->cancel();
            else
                dataLink_.updateRecord();
        }
    } catch (...) {
        // What was typed did not store: the grid keeps the focus, and taking it back is no
        // new entry.
        refocusing_ = true;
        QWidget::setFocus(Qt::OtherFocusReason);
        refocusing_ = false;
        // Runs inside the catch block because it deals with the exception now being handled. The
        // return after it skips the base class's doExit, so the control does not count as left.
        dispatch::handleCurrent();
        return;
    }
    TWinControl::doExit();
    if (!options_.testFlag(dgAlwaysShowEditor) && editorShown_) {
        // Cleared directly and not through hideEditor, since the text was already stored above.
        // placeEditor then hides the editor.
        editorShown_ = false;
        placeEditor();
    }
    update();
}

// ---- Qt events --------------------------------------------------------------------------

bool TDBGrid::takesTab(const QEvent *event) const
{
    if (event->type() != QEvent::KeyPress || !options_.testFlag(dgTabs))
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Shift is allowed, as it makes the backward Tab. With Alt or Ctrl the key is left to Qt.
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
           && !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
}

bool TDBGrid::event(QEvent *event)
{
    // QWidget::event would use Tab to move the focus to the next widget before keyPressEvent saw
    // it, so it is taken out here.
    if (takesTab(event)) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QWidget::event(event);
}

void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    dispatch::guarded([&] {
        event->accept();
        quint16 vk = virtualKeyFromQt(event->key(), event->modifiers());
        gridKeyDown(vk, shiftStateFromQt(event->modifiers()));
        if (vk == 0)
            return;
        QChar ch = keyCharFromQt(*event);
        // A key that neither moves the grid nor types a character is ignored, so Qt offers it to
        // the parent widget.
        if (ch.isNull()) {
            event->ignore();
            return;
        }
        // With the editor open the typing goes on there. Handed over directly: the key
        // events were raised for this key already.
        if (editor_ && editor_->isVisible() && ch.unicode() != 0x0D) {
            editor_->QLineEdit::setFocus(Qt::OtherFocusReason);
            editor_->keyPressEvent(event);
            return;
        }
        gridKeyPress(ch);
    });
}

// The line to the right of a column belongs to that column, so there is no gap between neighbours.
// Right of the last column the answer is -1.
int TDBGrid::columnAt(int x) const
{
    for (int i = 0; i < columns_.count(); ++i) {
        const int left = columnLeft(i);
        if (x >= left && x < left + columns_.items(i)->width() + colLineWidth())
            return i;
    }
    return -1;
}

// With a right edge at 50, x from 47 to 53 counts as on it. Where the zones of narrow columns
// overlap, the leftmost column wins.
int TDBGrid::columnEdgeAt(int x) const
{
    for (int i = 0; i < columns_.count(); ++i) {
        const int right = columnLeft(i) + columns_.items(i)->width();
        if (std::abs(x - right) <= ResizeGrip)
            return i;
    }
    return -1;
}

// Returns the data row counted from the top row, -1 for the title with its line, and -2 for a
// place without a whole row. With rows starting at 21 and a step of 20, y 63 is row 2.
int TDBGrid::rowAt(int y) const
{
    const QRect area = dataArea();
    int top = area.top();
    if (titleOffset()) {
        top += titleHeight() + lineWidth();
        if (y < top)
            return -1;
    }
    const int r = (y - top) / (dataRowHeight() + lineWidth());
    // The test against top is needed because integer division rounds toward zero: five pixels
    // above the first row would otherwise count as row 0.
    return y >= top && r < visibleRowCount() ? r : -2;
}

void TDBGrid::mousePressEvent(QMouseEvent *event)
{
    dispatch::guarded([&] {
        if (event->button() != Qt::LeftButton)
            return;
        // The click takes the focus from the editor first, as the toolkit's grid does; the
        // editor's text is stored when the row or column is left.
        if (QApplication::focusWidget() != this)
            QWidget::setFocus(Qt::MouseFocusReason);
        // The control being left may have refused its value and taken the focus back. The click
        // then has no further effect.
        if (QApplication::focusWidget() != this)
            return;
        const QPoint p = event->position().toPoint();
        const int r = rowAt(p.y());
        if (r == -1) {
            const int edge = columnEdgeAt(p.x());
            if (edge >= 0 && options_.testFlag(dgColumnResize)) {
                resizingColumn_ = edge;
                resizeStartX_ = p.x();
                resizeStartWidth_ = columns_.items(edge)->width();
            }
            return;
        }
        TDataSet *ds = activeDataSet();
        const int column = columnAt(p.x());
        if (!ds || r < 0 || column < 0)
            return;
        const int target = topRecord_ + r;
        // The click is below the last record, where there is nothing to select.
        if (ds->displayRowsFrom(target, 1) == 0)
            return;
        const int current = ds->displayNumber();
        // Worked out before anything moves. Only a click on the cell that was already current
        // opens the editor; the first click on another cell just goes there.
        const bool sameCell = target == current && column == selectedIndex_;
        // Display numbers give the distance: with top record 5, a click on row 2 means 7, so from
        // current record 9 the move is -2.
        if (target != current)
            ds->moveBy(target - current);
        moveCol(column);
        if (sameCell && options_.testFlag(dgEditing))
            showEditor();
        else
            placeEditor();
    });
}

void TDBGrid::mouseMoveEvent(QMouseEvent *event)
{
    dispatch::guarded([&] {
        const QPoint p = event->position().toPoint();
        if (resizingColumn_ >= 0) {
            // Measured from the width and place at the press, not from the last move, so rounding
            // cannot add up. Dragging far to the left stops at a width of 1.
            columns_.items(resizingColumn_)->setWidth(std::max(1, resizeStartWidth_ + p.x() - resizeStartX_));
            return;
        }
        const bool onEdge = options_.testFlag(dgColumnResize) && rowAt(p.y()) == -1 && columnEdgeAt(p.x()) >= 0;
        setCursor(onEdge ? Qt::SplitHCursor : Qt::ArrowCursor);
    });
}

void TDBGrid::mouseReleaseEvent(QMouseEvent *)
{
    resizingColumn_ = -1;
}

void TDBGrid::wheelEvent(QWheelEvent *event)
{
    dispatch::guarded([&] {
        // Qt reports 120 for one notch of a common wheel, positive when turned away from the user,
        // so a notch up goes one record back.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            moveBy(-steps);
        event->accept();
    });
}

void TDBGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    dispatch::guarded([&] {
        // Another height fits another number of rows, so the top row is settled first, then the
        // bar's page size, and the editor last, as its place depends on both.
        syncTopRecord();
        updateScrollBar();
        placeEditor();
    });
}

// ---- painting ---------------------------------------------------------------------------

void TDBGrid::defaultDrawColumnCell(const QRect &rect, int dataCol, TColumn *column, TGridDrawState state)
{
    Q_UNUSED(dataCol);
    Q_UNUSED(state);
    if (!column)
        return;
    // A solid brush fills the whole rectangle: what was put off under it would never show.
    if (putOff_.pending && canvas_.brush().style == bsSolid && rect.contains(putOff_.rect))
        putOff_.pending = false;
    TField *f = column->field();
    const QString text = f ? f->displayText() : QString();
    int x = rect.left() + GridTextInset;
    // Only an aligned text needs measuring.
    switch (column->alignment()) {
    case TAlignment::taRightJustify:
        // QRect::right() is the last pixel inside, hence the + 1. In a cell from 100, 50 wide, a
        // text of 30 starts at 120 less the inset; centred it would start at 110.
        x = rect.right() + 1 - GridTextInset - metricsOf(canvas_.font()).horizontalAdvance(text);
        break;
    case TAlignment::taCenter:
        x = rect.left() + (rect.width() - metricsOf(canvas_.font()).horizontalAdvance(text)) / 2;
        break;
    case TAlignment::taLeftJustify: break;
    }
    canvas_.textRect(rect, x, rect.top() + GridTextInset, text);
}

void TDBGrid::drawPutOffCell()
{
    if (!putOff_.pending)
        return;
    // Cleared before drawing: the drawing below goes through the canvas, whose hook calls this
    // method again, and that inner call must find nothing pending.
    putOff_.pending = false;
    // With the brush and font the cell had before its handler; the handler's come back after.
    const TBrush handlerBrush = canvas_.brush();
    const TFont handlerFont = canvas_.font();
    canvas_.brush() = putOff_.brush;
    canvas_.font().assign(putOff_.column->font());
    canvas_.font().setColor(putOff_.textColor);
    defaultDrawColumnCell(putOff_.rect, putOff_.dataCol, putOff_.column, putOff_.state);
    canvas_.brush() = handlerBrush;
    canvas_.font().assign(handlerFont);
}

void TDBGrid::paintTitle(QPainter &painter, int column, const QRect &rect)
{
    TColumn *c = columns_.items(column);
    canvas_.brush().setColor(c->title().color());
    canvas_.brush().style = bsSolid;
    canvas_.font().assign(c->title().font());
    const QString text = c->title().caption();
    int x = rect.left() + GridTextInset;
    const int textWidth = metricsOf(canvas_.font()).horizontalAdvance(text);
    if (c->title().alignment() == TAlignment::taRightJustify)
        x = rect.right() + 1 - GridTextInset - textWidth;
    else if (c->title().alignment() == TAlignment::taCenter)
        x = rect.left() + (rect.width() - textWidth) / 2;
    canvas_.textRect(rect, x, rect.top() + GridTextInset, text);
    if (ctl3D_) {
        // The raised edge of a fixed cell.
        drawBevel(painter, rect, BevelEdge::Raised);
    }
}

void TDBGrid::paintCell(QPainter &painter, int column, const QRect &rect, TGridDrawState state)
{
    Q_UNUSED(painter);
    TColumn *c = columns_.items(column);
    canvas_.brush().style = bsSolid;
    canvas_.brush().setColor(c->color());
    canvas_.font().assign(c->font());
    const bool gridFocused = QApplication::focusWidget() == this;
    // While the focus is in the editor the grid itself is not focused, so the cell beneath is
    // drawn without the highlight unless the option asks for it.
    if (state.testFlag(gdSelected) && (gridFocused || options_.testFlag(dgAlwaysShowSelection))) {
        canvas_.brush().setColor(clHighlight);
        canvas_.font().setColor(clHighlightText);
    }
    if (defaultDrawing_ && onDrawColumnCell) {
        // Remembers the cell with the colours it would have now, before the handler can change
        // brush or font. If the handler fills the cell through defaultDrawColumnCell with a solid
        // brush, this drawing is dropped; if it draws anything else, the hook brings it up first.
        putOff_ = {true, rect, column, c, state, canvas_.brush(), canvas_.font().color()};
        onDrawColumnCell(this, rect, column, c, state);
        // For a handler that drew nothing, and perhaps only did other work, the default cell is
        // drawn now. If it is already out or dropped, this does nothing.
        drawPutOffCell();
    } else if (defaultDrawing_) {
        defaultDrawColumnCell(rect, column, c, state);
    } else if (onDrawColumnCell) {
        onDrawColumnCell(this, rect, column, c, state);
    }
    if (defaultDrawing_ && state.testFlag(gdSelected) && gridFocused && !options_.testFlag(dgRowSelect)) {
        canvas_.pen().setColor(canvas_.font().color());
        canvas_.drawFocusRect(rect);
    }
}

void TDBGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    canvas_.beginPaint(&painter);
    dispatch::guarded([&] {
        const QRect whole = QWidget::rect();
        painter.fillRect(whole, toQColor(color()));
        const QRect area = dataArea();
        // A column that runs past the area would otherwise be painted over the border.
        painter.setClipRect(area);
        const int n = columns_.count();
        const int lw = lineWidth();
        const QColor lineColor = toQColor(clSilver);
        if (titleOffset()) {
            for (int i = 0; i < n; ++i)
                paintTitle(painter, i, cellRect(i, 0));
            if (lw) {
                painter.setPen(lineColor);
                const int y = area.top() + titleHeight();
                painter.drawLine(area.left(), y, area.right(), y);
            }
        }
        TDataSet *ds = activeDataSet();
        if (ds) {
            const int rows = rowsShown(visibleRowCount());
            const int current = ds->displayNumber();
            const bool gridFocused = QApplication::focusWidget() == this;
            // The cells' places, as cellRect has them, worked out once for the screen.
            std::vector<QRect> firstRow;
            for (int i = 0; i < n; ++i)
                firstRow.push_back(cellRect(i, titleOffset()));
            const int rowStep = dataRowHeight() + lw;
            for (int r = 0; r < rows; ++r) {
                const int recNo = topRecord_ + r;
                // While this object lives, the fields give the values of that record, which is how
                // the same column fields serve each row. It must outlast the painting of the whole
                // row.
                TDataSet::DisplayRecord shown(ds, recNo);
                // Holds the screen row while its cells are drawn and is -1 at other times.
                paintingRecord_ = r;
                for (int i = 0; i < n; ++i) {
                    TGridDrawState state;
                    if (recNo == current && i == selectedIndex_) {
                        state |= gdSelected;
                        if (gridFocused)
                            state |= gdFocused;
                    }
                    paintCell(painter, i, firstRow[static_cast<size_t>(i)].translated(0, r * rowStep), state);
                }
                paintingRecord_ = -1;
                if (lw && n > 0) {
                    painter.setPen(lineColor);
                    const int y = firstRow.front().translated(0, r * rowStep).bottom() + 1;
                    painter.drawLine(area.left(), y, columnLeft(n) - 1, y);
                }
            }
        }
        // Drawn after the cells and over the full height of the area, so the column lines go on
        // through the empty room below the last record.
        if (colLineWidth()) {
            painter.setPen(lineColor);
            for (int i = 0; i < n; ++i) {
                const int x = columnLeft(i) + columns_.items(i)->width();
                painter.drawLine(x, area.top(), x, area.bottom());
            }
        }
        painter.setClipping(false);
        if (borderStyle_ == bsSingle) {
            if (ctl3D_) {
                // The sunken double edge.
                const QRect r = whole.adjusted(0, 0, -1, -1);
                drawBevel(painter, r, BevelEdge::Lowered);
                drawBevel(painter, r.adjusted(1, 1, -1, -1), BevelEdge::Lowered, bvsAll, cl3DLight, cl3DDkShadow);
            } else {
                painter.setPen(toQColor(clWindowFrame));
                painter.drawRect(whole.adjusted(0, 0, -1, -1));
            }
        }
    });
    // Reset again here because an exception from a draw handler leaves the loop before its own
    // reset, and a cell still put off would be drawn in a later paint with an old rectangle.
    paintingRecord_ = -1;
    putOff_.pending = false;
    canvas_.endPaint();
}

// ---- for assistive technology -----------------------------------------------------------

int TDBGrid::shownRowCount() const
{
    return rowsShown(visibleRowCount());
}

// The row counts from the top record shown, without the title, as in paintEvent. A column without
// a field and a row past the last record both give an empty text.
QString TDBGrid::shownCellText(int row, int column) const
{
    TDataSet *ds = activeDataSet();
    if (!ds || row < 0 || column < 0 || column >= columns_.count())
        return QString();
    TField *f = columns_.items(column)->field();
    if (!f)
        return QString();
    TDataSet::DisplayRecord shown(ds, topRecord_ + row);
    return shown.valid() ? f->displayText() : QString();
}

// True for any record still being inserted, whether or not something has been typed into it.
bool TDBGrid::currentRowIsNew() const
{
    TDataSet *ds = activeDataSet();
    return ds && ds->state() == TDataSetState::dsInsert;
}

bool TDBGrid::editorFocused() const
{
    return editor_ && QApplication::focusWidget() == editor_;
}
