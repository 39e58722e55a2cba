// SPDX-License-Identifier: MIT
#pragma once

#include "platform/db/DbTypes.h"
#include "platform/ui/Graphics.h"

#include <QString>

class TColumn;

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
    TColumn *column_ = nullptr;
    QString caption_;
    TColor color_ = clBtnFace;
    TFont font_;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    bool fontAssigned_ = false; // else it follows the grid's title font
};
