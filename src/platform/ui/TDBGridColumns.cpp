// SPDX-License-Identifier: MIT
#include "platform/ui/TDBGridColumns.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/TDBGrid.h"

// Keeps the grid's columns either as defaults made from the data set's fields or as added by the
// program; the first add() throws the defaults away, and clear() brings them back.
TColumn *TDBGridColumns::add()
{
    if (!customized_) {
        items_.clear();
        customized_ = true;
    }
    items_.push_back(std::make_unique<TColumn>(grid_));
    grid_->columnsChanged();
    return items_.back().get();
}

void TDBGridColumns::clear()
{
    items_.clear();
    // This must come before rebuildDefault(), which returns at once while the flag is set.
    customized_ = false;
    rebuildDefault();
    grid_->columnsChanged();
}

void TDBGridColumns::rebuildDefault()
{
    if (customized_)
        return;
    items_.clear();
    if (TDataSet *ds = grid_->activeDataSet()) {
        for (int i = 0; i < ds->fieldCount(); ++i) {
            auto column = std::make_unique<TColumn>(grid_);
            column->fieldName_ = ds->field(i)->fieldName();
            items_.push_back(std::move(column));
        }
    }
}
