// SPDX-License-Identifier: MIT
#include "platform/ui/TColumnTitle.h"

#include "platform/db/Field.h"
#include "platform/ui/TColumn.h"

// Holds a column's title cell, whose empty caption falls back on the field's display name and then
// on the bare field name. The column's constructor fills in column_, and until then changes are
// stored without being reported.
TColumnTitle::TColumnTitle()
{
    font_.onChange = [this] {
        if (!column_)
            return;
        // A copy made by followGrid leaves the title tied to the grid's title font.
        if (!column_->following_)
            fontAssigned_ = true;
        column_->changed();
    };
}

QString TColumnTitle::caption() const
{
    if (!caption_.isEmpty() || !column_)
        return caption_;
    if (TField *f = column_->field())
        return f->displayName();
    return column_->fieldName();
}

void TColumnTitle::setCaption(const QString &caption)
{
    caption_ = caption;
    if (column_)
        column_->changed();
}

void TColumnTitle::setColor(TColor color)
{
    color_ = color;
    if (column_)
        column_->changed();
}

void TColumnTitle::setAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    if (column_)
        column_->changed();
}
