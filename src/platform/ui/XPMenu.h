// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/Graphics.h"
#include "platform/core/Component.h"

// The menu painter of the form: flat menus with an icon strip in the colours below.
// Changes are only stored; the menus take them the next time they are drawn.
class TXPMenu : public TComponent {
public:
    explicit TXPMenu(TComponent *owner);
    ~TXPMenu() override;
    DURF_CLASS_NAME(TXPMenu)

    TFont &font() { return font_; }
    const TFont &font() const { return font_; }

    TColor color() const { return color_; }
    void setColor(TColor c) { color_ = c; }
    TColor iconBackColor() const { return iconBackColor_; }
    void setIconBackColor(TColor c) { iconBackColor_ = c; }
    TColor menuBarColor() const { return menuBarColor_; }
    void setMenuBarColor(TColor c) { menuBarColor_ = c; }
    TColor selectColor() const { return selectColor_; }
    void setSelectColor(TColor c) { selectColor_ = c; }
    TColor selectBorderColor() const { return selectBorderColor_; }
    void setSelectBorderColor(TColor c) { selectBorderColor_ = c; }
    TColor selectFontColor() const { return selectFontColor_; }
    void setSelectFontColor(TColor c) { selectFontColor_ = c; }
    TColor disabledColor() const { return disabledColor_; }
    void setDisabledColor(TColor c) { disabledColor_ = c; }
    TColor separatorColor() const { return separatorColor_; }
    void setSeparatorColor(TColor c) { separatorColor_ = c; }
    TColor checkedColor() const { return checkedColor_; }
    void setCheckedColor(TColor c) { checkedColor_ = c; }
    int iconWidth() const { return iconWidth_; }
    void setIconWidth(int w) { iconWidth_ = w; }
    bool active() const { return active_; }
    void setActive(bool on) { active_ = on; }

    // What the drop-down menus and the bar are drawn with, as Qt style sheets; empty
    // when the painter is off.
    QString menuStyleSheet() const;
    QString menuBarStyleSheet() const;

private:
    TFont font_;
    TColor color_ = clBtnFace;
    TColor iconBackColor_ = clBtnFace;
    TColor menuBarColor_ = clBtnFace;
    TColor selectColor_ = clHighlight;
    TColor selectBorderColor_ = clHighlight;
    TColor selectFontColor_ = clMenuText;
    TColor disabledColor_ = clInactiveCaption;
    TColor separatorColor_ = clBtnFace;
    TColor checkedColor_ = clHighlight;
    int iconWidth_ = 24;
    bool active_ = true;
};
