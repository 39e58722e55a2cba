// SPDX-License-Identifier: MIT
#pragma once

#include "platform/db/DataLink.h"

class TDBGrid;
class TField;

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
