// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/TColumnTitle.h"

class TDBGrid;
class TField;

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
