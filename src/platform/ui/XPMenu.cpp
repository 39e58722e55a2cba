// SPDX-License-Identifier: MIT
#include "platform/ui/XPMenu.h"

#include "platform/ui/Form.h"

#include <algorithm>

namespace {
// Turns the colours, font and icon width of a menu painter into Qt style sheets for the drop-down
// menus and the menu bar. The painter registers with the form that owns it and takes itself off
// again when destroyed. The sheets are built from the current values on each call, so a changed
// setting shows only once they are asked for again.
QString css(TColor color)
{
    return toQColor(color).name();
}

// The family as the controls ask for it, so the menus share their font engines.
QString fontCss(const TFont &font)
{
    // A negative height is a size in pixels already. A positive one is cut to four fifths,
    // rounded: 16 gives 66 / 5 = 13. Height 0 gives 0, which the lower bound below raises to 1.
    const int px = font.height() < 0 ? -font.height() : (font.height() * 4 + 2) / 5;
    return QStringLiteral("font-family: \"%1\"; font-size: %2px; font-weight: %3; font-style: %4;")
        .arg(font.toQFont().family())
        .arg(std::max(px, 1))
        .arg(font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"))
        .arg(font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
}
} // namespace

TXPMenu::TXPMenu(TComponent *owner) : TComponent(owner)
{
    if (auto *form = dynamic_cast<TForm *>(owner))
        form->setMenuPainter(this);
}

TXPMenu::~TXPMenu()
{
    // Another painter may have taken this one's place on the form, and that one must stay
    // registered.
    if (auto *form = dynamic_cast<TForm *>(owner()); form && form->menuPainter() == this)
        form->setMenuPainter(nullptr);
}

// Each arg() call fills the lowest numbers still open: %1 to %4, then the icon width as %5, then
// %6 to %12. A new placeholder has to fit that order.
QString TXPMenu::menuStyleSheet() const
{
    if (!active_)
        return QString();
    // The icon strip is the left margin of every item, in its own colour.
    // The icon strip is the left border of every item, in its own colour.
    return QStringLiteral("QMenu { background-color: %1; color: %2; %3 border: 1px solid %4; }"
                          "QMenu::item { padding: 3px 16px 3px 6px; border: 1px solid transparent;"
                          " border-left: %5px solid %6; }"
                          "QMenu::item:selected { background-color: %7; border: 1px solid %8;"
                          " border-left: %5px solid %6; color: %9; }"
                          "QMenu::item:disabled { color: %10; }"
                          "QMenu::separator { height: 1px; background: %11; margin: 2px 0px 2px %5px; }"
                          "QMenu::indicator:checked { background-color: %12; }")
        .arg(css(color_), css(font_.color()), fontCss(font_), css(separatorColor_))
        .arg(iconWidth_)
        .arg(css(iconBackColor_), css(selectColor_), css(selectBorderColor_), css(selectFontColor_),
             css(disabledColor_), css(separatorColor_), css(checkedColor_));
}

QString TXPMenu::menuBarStyleSheet() const
{
    if (!active_)
        return QString();
    return QStringLiteral("QMenuBar { background-color: %1; color: %2; %3 }"
                          "QMenuBar::item { background: transparent; padding: 2px 8px; }"
                          "QMenuBar::item:selected { background-color: %4; border: 1px solid %5; color: %6; }"
                          "QMenuBar::item:disabled { color: %7; }")
        .arg(css(menuBarColor_), css(font_.color()), fontCss(font_), css(selectColor_), css(selectBorderColor_),
             css(selectFontColor_), css(disabledColor_));
}
