// SPDX-License-Identifier: MIT
#pragma once

#include "platform/db/DataLink.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TControl.h"
#include "platform/ui/TDBEdit.h"
#include "platform/win/ScrollBar.h"

#include <QFlags>
#include <QLineEdit>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QScrollBar;
class TDBGrid;
class TDataSet;
class TDataSource;
class TField;

enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

enum TDBGridOption {
    dgEditing = 0x0001,
    dgAlwaysShowEditor = 0x0002,
    dgTitles = 0x0004,
    dgIndicator = 0x0008,
    dgColumnResize = 0x0010,
    dgColLines = 0x0020,
    dgRowLines = 0x0040,
    dgTabs = 0x0080,
    dgRowSelect = 0x0100,
    dgAlwaysShowSelection = 0x0200,
    dgConfirmDelete = 0x0400,
    dgCancelOnExit = 0x0800,
    dgMultiSelect = 0x1000,
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridOptions)

// The title cell of a column.
class TColumnTitle {
public:
    TColumnTitle();
    // The caption; the field's display name while none was set.
    QString caption() const;
    void setCaption(const QString &caption);
    TColor color() const { return color_; }
    void setColor(TColor color);
    TFont &font() { return font_; }
    const TFont &font() const { return font_; }
    TAlignment alignment() const { return alignment_; }
    void setAlignment(TAlignment alignment);

private:
    friend class TColumn;
    class TColumn *column_ = nullptr;
    QString caption_;
    TColor color_ = clBtnFace;
    TFont font_;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    bool fontAssigned_ = false; // else it follows the grid's title font
};

// One column of the grid: the field it shows (by name, found when the data set opens), its
// width in pixels, the alignment of its text and the font and colour of its cells.
class TColumn {
public:
    explicit TColumn(TDBGrid *grid);
    TColumn(const TColumn &) = delete;
    TColumn &operator=(const TColumn &) = delete;

    TDBGrid *grid() const { return grid_; }
    int index() const;
    const QString &fieldName() const { return fieldName_; }
    void setFieldName(const QString &name);
    // The field of that name in the open data set; null otherwise.
    TField *field() const;
    TColumnTitle &title() { return title_; }
    const TColumnTitle &title() const { return title_; }
    // The width set, else the field's display width in characters of the grid's font.
    int width() const;
    void setWidth(int width);
    // The alignment set, else the field's own.
    TAlignment alignment() const;
    void setAlignment(TAlignment alignment);
    TColor color() const { return color_; }
    void setColor(TColor color);
    TFont &font() { return font_; }
    const TFont &font() const { return font_; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }

private:
    friend class TColumnTitle;
    friend class TDBGridColumns;
    friend class TDBGrid;
    void changed();
    // The grid's font, title font or colour changed.
    void followGrid();

    TDBGrid *grid_;
    QString fieldName_;
    TColumnTitle title_;
    int width_ = -1;
    int alignment_ = -1;
    TColor color_ = clWindow;
    TFont font_;
    bool readOnly_ = false;
    // Until set, the font and colour follow the grid's.
    bool fontAssigned_ = false;
    bool colorAssigned_ = false;
    bool following_ = false;
};

// The grid's columns. While none were added the grid shows one column per field of the
// data set (the default columns, made when it opens).
class TDBGridColumns {
public:
    explicit TDBGridColumns(TDBGrid *grid) : grid_(grid) {}
    int count() const { return static_cast<int>(items_.size()); }
    TColumn *items(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    TColumn *operator[](int index) const { return items(index); }
    TColumn *add();
    void clear();
    // Whether the columns were added by the program rather than made from the fields.
    bool customized() const { return customized_; }

private:
    friend class TDBGrid;
    friend class TColumn;
    void rebuildDefault();

    TDBGrid *grid_;
    std::vector<std::unique_ptr<TColumn>> items_;
    bool customized_ = false;
};

// The grid's cell editor: a plain edit over the current cell, made on the first edit and
// kept from then on. Its keys are the grid's: key events are raised with the grid as Sender
// and the navigation keys go to the grid.
class TDBGridInplaceEdit : public QLineEdit, public TWinControl {
public:
    explicit TDBGridInplaceEdit(TDBGrid *grid);
    ~TDBGridInplaceEdit() override;
    DURF_CLASS_NAME(TDBGridInplaceEdit)
    DURF_CONTROL

    TDBGrid *grid() const { return grid_; }
    TControl *keyTarget() override;
    QString caption() const override;
    void setCaption(const QString &caption) override;
    void clear() { setCaption(QString()); }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TDBGrid;
    // Whether the grid handles this key rather than the edit: rows, pages, Escape, Tab,
    // Ctrl combinations, and the arrows once the caret stands at that end of the text.
    bool passesToGrid(quint16 key, TShiftState shift) const;
    bool atLeftSide() const;
    bool atRightSide() const;

    TDBGrid *grid_;
};

// The link of the grid to its data source. activeRecord() is the 0-based position on screen
// of the record fields read from: the row being painted while the grid paints, the current
// row otherwise.
class TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TDBGrid *grid) : grid_(grid) {}
    int activeRecord() const;
    // Rows the grid has room for.
    int bufferCount() const;
    // Rows shown now (at most bufferCount()).
    int recordCount() const;
    bool modified() const { return modified_; }
    void setModified() { modified_ = true; }
    void reset();

protected:
    void activeChanged() override;
    void dataSetChanged() override;
    void recordChanged(TField *field) override;
    void editingChanged() override;
    void updateData() override;
    void dataSetScrolled(int distance) override;
    void layoutChanged() override;

private:
    friend class TDBGrid;
    TDBGrid *grid_;
    bool modified_ = false;
};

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
    int defaultRowHeight() const { return defaultRowHeight_; }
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
    void updateScrollBar();
    void scrollBarAction(int action);
    bool isActiveControl() const;
    void placeEditor();
    void loadEditorText();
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
    int defaultRowHeight_ = 17;
    int selectedIndex_ = 0;
    int topRecord_ = 1;       // display position of the first row shown (1-based)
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
    bool refocusing_ = false;
    QScrollBar *vertBar_ = nullptr;
    bool vertBarWanted_ = false;
    int resizingColumn_ = -1;
    int resizeStartX_ = 0;
    int resizeStartWidth_ = 0;
};
