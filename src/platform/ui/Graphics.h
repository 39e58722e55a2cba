// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>

class QPainter;
class QRect;

// A colour as the toolkit writes it: 0x00BBGGRR, or a system colour (high bit set,
// low byte the system colour index).
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr TColor clScrollBar = 0x80000000;
inline constexpr TColor clBackground = 0x80000001;
inline constexpr TColor clActiveCaption = 0x80000002;
inline constexpr TColor clInactiveCaption = 0x80000003;
inline constexpr TColor clMenu = 0x80000004;
inline constexpr TColor clWindow = 0x80000005;
inline constexpr TColor clWindowFrame = 0x80000006;
inline constexpr TColor clMenuText = 0x80000007;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clCaptionText = 0x80000009;
inline constexpr TColor clActiveBorder = 0x8000000A;
inline constexpr TColor clInactiveBorder = 0x8000000B;
inline constexpr TColor clAppWorkSpace = 0x8000000C;
inline constexpr TColor clHighlight = 0x8000000D;
inline constexpr TColor clHighlightText = 0x8000000E;
inline constexpr TColor clBtnFace = 0x8000000F;
inline constexpr TColor clBtnShadow = 0x80000010;
inline constexpr TColor clGrayText = 0x80000011;
inline constexpr TColor clBtnText = 0x80000012;
inline constexpr TColor clInactiveCaptionText = 0x80000013;
inline constexpr TColor clBtnHighlight = 0x80000014;
inline constexpr TColor cl3DDkShadow = 0x80000015;
inline constexpr TColor cl3DLight = 0x80000016;
inline constexpr TColor clInfoText = 0x80000017;
inline constexpr TColor clInfoBk = 0x80000018;

// Not a colour: "nothing" (transparent) and "the control's own default".
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// The plain 0x00BBGGRR value of a colour; system colours resolve to the fixed values
// of the desktop the module was designed on.
TColor ColorToRGB(TColor color);
// The one conversion from the toolkit's colours to Qt's.
QColor toQColor(TColor color);
TColor fromQColor(const QColor &color);

// The sides of a rectangle, as a set (a tool bar's edge borders use the same bits).
enum TBevelSide : unsigned { bvsLeft = 1, bvsTop = 2, bvsRight = 4, bvsBottom = 8, bvsAll = 15 };
enum class BevelEdge { Raised, Lowered };

// The one 3D edge painter: a ring on the outermost pixels of r, light above and left and dark
// below and right when raised, the other way round when lowered. The bottom and right lines
// are drawn last, so they take the corners they share with the others.
void drawBevel(QPainter &p, const QRect &r, BevelEdge edge, unsigned sides = bvsAll, TColor light = clBtnHighlight,
               TColor dark = clBtnShadow);

inline constexpr int ScreenPixelsPerInch = 96;

// A font as the toolkit describes it. Height in pixels, negative for the character
// height without internal leading (what a point size gives); size in points follows
// from it at 96 pixels per inch. Every change calls onChange, which is how a control
// or canvas keeps its widget in step. Copies take the values, never the observer.
class TFont {
public:
    TFont();
    TFont(const TFont &other);
    TFont &operator=(const TFont &other);

    const QString &name() const { return name_; }
    void setName(const QString &name);
    int height() const { return height_; }
    void setHeight(int height);
    int size() const;
    void setSize(int points);
    bool bold() const { return bold_; }
    void setBold(bool on);
    bool italic() const { return italic_; }
    void setItalic(bool on);
    bool underline() const { return underline_; }
    void setUnderline(bool on);
    bool strikeOut() const { return strikeOut_; }
    void setStrikeOut(bool on);
    TColor color() const { return color_; }
    void setColor(TColor color);
    // Kept for what the design asks; glyphs come from Unicode fonts regardless.
    int charset() const { return charset_; }
    void setCharset(int charset);

    // Takes every value of other and reports one change.
    void assign(const TFont &other);
    bool sameAs(const TFont &other) const;
    QFont toQFont() const;

    std::function<void()> onChange;

private:
    void changed();

    QString name_;
    int height_;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    bool strikeOut_ = false;
    TColor color_;
    int charset_ = 1;
    // What toQFont made last; painting asks for it for every cell and every text.
    mutable QFont qfont_;
    mutable bool qfontValid_ = false;
};

// Character set values of the design.
inline constexpr int ANSI_CHARSET = 0;
inline constexpr int DEFAULT_CHARSET = 1;
