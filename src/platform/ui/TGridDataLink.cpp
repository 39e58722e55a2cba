// SPDX-License-Identifier: MIT
#include "platform/ui/TGridDataLink.h"

#include "platform/db/DataSet.h"
#include "platform/ui/TDBGrid.h"

#include <algorithm>

int TGridDataLink::activeRecord() const
{
    if (grid_->paintingRecord_ >= 0)
        return grid_->paintingRecord_;
    return std::max(0, grid_->currentDisplayRow());
}

int TGridDataLink::bufferCount() const
{
    return std::max(1, grid_->visibleRowCount());
}

int TGridDataLink::recordCount() const
{
    return grid_->rowsShown(bufferCount());
}

void TGridDataLink::reset()
{
    // The first Escape takes back the typing, the next one the record.
    if (modified_) {
        modified_ = false;
        grid_->loadEditorText();
    } else if (TDataSet *ds = dataSet(); ds && active()) {
        ds->cancel();
    }
}

void TGridDataLink::activeChanged()
{
    grid_->linkActiveChanged();
}

void TGridDataLink::dataSetChanged()
{
    grid_->dataChanged();
}

void TGridDataLink::recordChanged(TField *field)
{
    grid_->recordChanged(field);
}

void TGridDataLink::editingChanged()
{
    // A record that was saved or dropped takes the typing with it; the editor shows the
    // field as it now is.
    if (!editing() && modified_) {
        modified_ = false;
        grid_->loadEditorText();
    }
    grid_->update();
}

void TGridDataLink::updateData()
{
    if (modified_) {
        grid_->updateData();
        modified_ = false;
    }
}

void TGridDataLink::dataSetScrolled(int)
{
    grid_->dataChanged();
}

void TGridDataLink::layoutChanged()
{
    grid_->linkActiveChanged();
}
