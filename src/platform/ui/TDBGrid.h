// SPDX-License-Identifier: MIT
#pragma once

// The header users of the grid include: the grid and the parts it is made of.
#include "platform/ui/TCanvas.h"
#include "platform/ui/TColumn.h"
#include "platform/ui/TColumnTitle.h"
#include "platform/ui/TControl.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBGridColumns.h"
#include "platform/ui/TDBGridInplaceEdit.h"
#include "platform/ui/TDBGridTypes.h"
#include "platform/ui/TGridDataLink.h"
#include "platform/win/ScrollBar.h"

#include <QRect>
#include <QWidget>
#include <functional>

class QScrollBar;
class TDataSet;
class TDataSource;
class TField;

using TDrawColumnCellEvent =
    std::function<void(TComponent *sender, const QRect &rect, int dataCol, TColumn *column, TGridDrawState state)>;

// A data grid over a data source: a title row and one row per record, the current row being
// the data set's current record. Each data cell is painted by default (when defaultDrawing)
// and then handed to onDrawColumnCell with the canvas prepared (brush and font of the cell),
// the data link standing on the painted row. Keys: arrows, Home/End, Page Up/Down move;
// Tab moves between cells (dgTabs); a character starts editing; Enter shows or hides the cell
// editor, hiding stores its text; Escape drops the edit; Down on the last row appends;
// Ctrl+Delete deletes after confirmation (dgConfirmDelete). Leaving a row posts a modified
// record; with dgCancelOnExit a new unchanged record is dropped when the focus leaves.
class TDBGrid : public QWidget, public TWinControl, public ScrollBarOwner {
public:
    // A range shorter than this has the vertical scroll bar's range equal to its rows. A longer
    // one is not counted (a count costs as many rows as it reaches): the bar's range runs this
    // many rows past the current one, until the current row is the last; once the grid has
    // gone to the last row, this many rows before the current one.
    static constexpr int ExactScrollRows = 5000;

    explicit TDBGrid(TComponent *owner = nullptr);
    ~TDBGrid() override;
    DURF_CLASS_NAME(TDBGrid)
    DURF_CONTROL

    TDataSource *dataSource() const { return dataLink_.dataSource(); }
    void setDataSource(TDataSource *source);
    TGridDataLink *dataLink() { return &dataLink_; }

    TDBGridColumns &columns() { return columns_; }
    const TDBGridColumns &columns() const { return columns_; }
    // The fields the columns show, in column order (a column without field counts as none).
    int fieldCount() const;
    TField *fields(int index) const;

    // The current column (0-based among the columns).
    int selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int index);
    TField *selectedField() const;
    void setSelectedField(TField *field);
    // The current row of the grid, the title row being row 0.
    int row() const;
    // The column of the grid (equals selectedIndex without the indicator column).
    int col() const { return selectedIndex_ + indicatorOffset(); }
    int topRow() const { return titleOffset(); }
    // Data rows that fit in the grid.
    int visibleRowCount() const;

    // Follows the font (text height + 3, + 1 with row lines) until set; a new font resets it.
    int defaultRowHeight() const;
    // The height data rows are drawn with: the default row height, or more when the font
    // needs it.
    int dataRowHeight() const;
    void setDefaultRowHeight(int height);
    int rowHeight(int row) const;
    TDBGridOptions options() const { return options_; }
    void setOptions(TDBGridOptions options);
    TBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TBorderStyle style);
    bool ctl3D() const { return ctl3D_; }
    void setCtl3D(bool on);
    TFont &titleFont() { return titleFont_; }
    const TFont &titleFont() const { return titleFont_; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    bool defaultDrawing() const { return defaultDrawing_; }
    void setDefaultDrawing(bool on) { defaultDrawing_ = on; }

    // Null until the first edit; the one editor kept from then on.
    TDBGridInplaceEdit *inplaceEditor() const { return editor_; }
    bool editorMode() const { return editorShown_; }
    void setEditorMode(bool on);
    void showEditor();
    // Stores the editor's text (when changed) and hides the editor.
    void hideEditor();

    // The drawing surface of the paint in progress (inactive between paints).
    TCanvas *canvas() { return &canvas_; }
    // The cell rectangle in the grid's coordinates (column, grid row).
    QRect cellRect(int column, int gridRow) const;
    // Paints one data cell the standard way: the canvas brush fills the rectangle, the
    // field's display text in the canvas font stands 2 pixels in, aligned as the column.
    void defaultDrawColumnCell(const QRect &rect, int dataCol, TColumn *column, TGridDrawState state);

    // The vertical scroll bar on the right; shown on request (ShowScrollBar SB_VERT) or when
    // the records do not fit.
    void showVerticalScrollBar(bool show) override;
    bool verticalScrollBarVisible() const;

    // What assistive technology reads: the rows on screen, the current one among them (-1
    // when there is none), a cell's display text and whether the current row is a new one.
    int shownRowCount() const;
    int currentShownRow() const { return currentDisplayRow(); }
    QString shownCellText(int row, int column) const;
    bool currentRowIsNew() const;
    bool editorFocused() const;

    TDrawColumnCellEvent onDrawColumnCell;
    TNotifyEvent onColEnter;
    TNotifyEvent onColExit;

    bool canFocus() const override;
    bool focused() const override;
    void doEnter() override;
    void doExit() override;

    // Raises onKeyDown, then moves as the key says, as the toolkit's grid does in its
    // key-down handling: a key it used is set to 0, so it goes no further. Keys typed in
    // the cell editor come here too; those the editor keeps for itself are left alone.
    void keyDown(quint16 &key, TShiftState shift) override;
    // The grid's own reaction to a key (after the key events were raised).
    void gridKeyDown(quint16 &key, TShiftState shift);
    void gridKeyPress(QChar &key);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void applyFont() override;
    void applyColor() override;

private:
    friend class TGridDataLink;
    friend class TColumn;
    friend class TDBGridColumns;
    friend class TDBGridInplaceEdit;

    // Tab and Shift+Tab move between the cells (dgTabs), in the grid and its editor alike,
    // instead of along the focus chain.
    bool takesTab(const QEvent *event) const;
    int titleOffset() const { return options_.testFlag(dgTitles) ? 1 : 0; }
    int indicatorOffset() const { return 0; }
    int lineWidth() const { return options_.testFlag(dgRowLines) ? 1 : 0; }
    int colLineWidth() const { return options_.testFlag(dgColLines) ? 1 : 0; }
    int borderWidth() const;
    int titleHeight() const;
    // The area the cells are drawn in, in widget coordinates (inside border and bar).
    QRect dataArea() const;
    int columnLeft(int column) const;
    int currentDisplayRow() const;
    void columnsChanged();
    void linkActiveChanged();
    void dataChanged();
    void recordChanged(TField *field);
    void syncTopRecord();
    // Rows shown from the top row on, at most `room`; counts no further than the screen.
    int rowsShown(int room) const;
    // Whether the data set shows no row after the one with display number `number`.
    static bool lastShown(TDataSet *ds, int number);
    void updateScrollBar();
    void scrollBarAction(int action);
    bool isActiveControl() const;
    void placeEditor();
    // The field's text into the editor; while the editor is hidden only once it shows.
    void loadEditorText(bool evenHidden = false);
    bool canEditModify();
    void updateData();
    void moveBy(int distance);
    void moveCol(int column);
    void nextRow();
    void priorRow();
    void tab(bool forward);
    void deleteCurrentRecord();
    void ensureEditor();
    void paintCell(QPainter &painter, int column, const QRect &rect, TGridDrawState state);
    void drawPutOffCell();
    void paintTitle(QPainter &painter, int column, const QRect &rect);
    int columnAt(int x) const;
    int columnEdgeAt(int x) const;
    // The data row (0-based on screen) at y; -1 for the title row, -2 below the rows.
    int rowAt(int y) const;
    TDataSet *activeDataSet() const;

    TGridDataLink dataLink_;
    TDBGridColumns columns_;
    TCanvas canvas_;
    TFont titleFont_;
    TDBGridOptions options_;
    TBorderStyle borderStyle_ = bsSingle;
    bool ctl3D_ = true;
    bool readOnly_ = false;
    bool defaultDrawing_ = true;
    // 0 while the height follows the font: it is measured when first asked for, so a font
    // given only to be replaced (the default before the design's) costs no font engine.
    int defaultRowHeight_ = 0;
    // The row line the font's height was given with.
    int fontRowLine_ = 0;
    int selectedIndex_ = 0;
    int topRecord_ = 1;       // the data set's display number of the first row shown
    int paintingRecord_ = -1; // the row being painted, 0-based on screen; -1 when not painting
    // The default painting of the cell whose handler runs, put off until the handler draws
    // something it does not cover: a handler painting the whole cell again (as a form's
    // handler does, with its own colours) makes it unseen, and the text is the bulk of the cost.
    struct PutOffCell {
        bool pending = false;
        QRect rect;
        int dataCol = 0;
        TColumn *column = nullptr;
        TGridDrawState state;
        TBrush brush;
        TColor textColor = clBlack;
    } putOff_;
    TDBGridInplaceEdit *editor_ = nullptr;
    bool editorShown_ = false; // the editor mode: the editor shows while the grid is active
    int editorColumn_ = -1;    // the column and record the editor's text belongs to
    int editorRecord_ = -1;
    bool editorStale_ = false; // the editor was hidden when its cell's text changed
    bool refocusing_ = false;
    QScrollBar *vertBar_ = nullptr;
    int barCurrent_ = 0; // the bar's value for the current row
    bool vertBarWanted_ = false;
    int resizingColumn_ = -1;
    int resizeStartX_ = 0;
    int resizeStartWidth_ = 0;
};
