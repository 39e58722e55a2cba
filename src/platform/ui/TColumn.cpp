// SPDX-License-Identifier: MIT
#include "platform/ui/TColumn.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/TDBGrid.h"

#include <QFontMetrics>

#include <algorithm>

// Settles what a grid column shows: a value set on the column wins, and otherwise the field or the
// grid supplies it. Width and alignment hold -1 until set and are worked out again at each call,
// while font and colour are copies that followGrid refreshes until the program assigns its own.
// The setters here end in changed(), which tells the grid.
TColumn::TColumn(TDBGrid *grid) : grid_(grid)
{
    title_.column_ = this;
    font_.onChange = [this] {
        if (!following_)
            fontAssigned_ = true;
        changed();
    };
    followGrid();
}

// While following_ is set, the font handlers of the column and its title don't take these copies
// for the program's own choice; otherwise the first copy would cut them off from the grid's fonts.
void TColumn::followGrid()
{
    // What the program set stays; the rest is the grid's (the sizer scales the grid's font).
    following_ = true;
    if (!fontAssigned_)
        font_.assign(grid_->font());
    if (!title_.fontAssigned_)
        title_.font_.assign(grid_->titleFont());
    if (!colorAssigned_)
        color_ = grid_->color();
    following_ = false;
}

int TColumn::index() const
{
    const auto &items = grid_->columns_.items_;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

void TColumn::setFieldName(const QString &name)
{
    fieldName_ = name;
    changed();
}

TField *TColumn::field() const
{
    TDataSet *ds = grid_->activeDataSet();
    return ds && !fieldName_.isEmpty() ? ds->findField(fieldName_) : nullptr;
}

int TColumn::width() const
{
    // Zero counts as set, so such a column stays at 0 instead of falling back on the field.
    if (width_ >= 0)
        return width_;
    // As wide as the field's display width in digits of the cell font, and never narrower
    // than the title.
    TField *f = field();
    if (!f)
        return 64;
    // With a display width of 10 and digits 7 pixels wide this gives 10 * 7 + 4 = 74; a title 90
    // pixels wide then raises it to 94.
    int w = f->displayWidth() * QFontMetrics(font_.toQFont()).horizontalAdvance(QLatin1Char('0')) + 4;
    if (grid_->options().testFlag(dgTitles))
        w = std::max(w, QFontMetrics(title_.font().toQFont()).horizontalAdvance(title_.caption()) + 4);
    return w;
}

void TColumn::setWidth(int width)
{
    width_ = std::max(0, width);
    changed();
}

TAlignment TColumn::alignment() const
{
    if (alignment_ >= 0)
        return static_cast<TAlignment>(alignment_);
    if (TField *f = field())
        return f->alignment();
    return TAlignment::taLeftJustify;
}

void TColumn::setAlignment(TAlignment alignment)
{
    alignment_ = static_cast<int>(alignment);
    changed();
}

void TColumn::setColor(TColor color)
{
    color_ = color;
    colorAssigned_ = true;
    changed();
}

void TColumn::changed()
{
    grid_->columnsChanged();
}
