// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/TColumn.h"

#include <memory>
#include <vector>

class TDBGrid;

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
