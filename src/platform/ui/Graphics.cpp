// SPDX-License-Identifier: MIT
#include "platform/ui/Graphics.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QRect>

#include <cstdlib>

namespace {
// The system colours of the desktop the design was made on, as 0x00BBGGRR, indexed by
// the low byte of the system colour constant.
constexpr TColor kSystemColors[] = {
    0xC8C8C8, // scroll bar
    0x000000, // desktop background
    0xD1B499, // active caption
    0xDBCDBF, // inactive caption
    0xF0F0F0, // menu
    0xFFFFFF, // window
    0x646464, // window frame
    0x000000, // menu text
    0x000000, // window text
    0x000000, // caption text
    0xB4B4B4, // active border
    0xFCF7F4, // inactive border
    0xABABAB, // application work space
    0xD77800, // highlight
    0xFFFFFF, // highlight text
    0xF0F0F0, // button face
    0xA0A0A0, // button shadow
    0x6D6D6D, // grey text
    0x000000, // button text
    0x000000, // inactive caption text
    0xFFFFFF, // button highlight
    0x696969, // 3-D dark shadow
    0xE3E3E3, // 3-D light
    0x000000, // tooltip text
    0xE1FFFF, // tooltip background
};

// Windows' MulDiv: a * b / c rounded to the nearest, halves away from zero.
int mulDiv(int a, int b, int c)
{
    const long long num = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    const long long q = (num >= 0) == (c >= 0) ? (std::llabs(num) + half) / std::llabs(c)
                                               : -((std::llabs(num) + half) / std::llabs(c));
    return static_cast<int>(q);
}
} // namespace

TColor ColorToRGB(TColor color)
{
    if (color & 0x80000000u) {
        const unsigned index = color & 0xFFu;
        if (index < std::size(kSystemColors))
            return kSystemColors[index];
        return 0x000000;
    }
    if (color == clNone || color == clDefault)
        return 0x000000;
    return color & 0x00FFFFFFu;
}

QColor toQColor(TColor color)
{
    if (color == clNone)
        return QColor(Qt::transparent);
    const TColor rgb = ColorToRGB(color);
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

TColor fromQColor(const QColor &color)
{
    if (!color.isValid() || color.alpha() == 0)
        return clNone;
    return static_cast<TColor>(color.red()) | (static_cast<TColor>(color.green()) << 8)
        | (static_cast<TColor>(color.blue()) << 16);
}

TFont::TFont()
    : name_(QStringLiteral("MS Sans Serif")), height_(-11), color_(clWindowText)
{
}

TFont::TFont(const TFont &other)
    : name_(other.name_), height_(other.height_), bold_(other.bold_), italic_(other.italic_),
      underline_(other.underline_), strikeOut_(other.strikeOut_), color_(other.color_),
      charset_(other.charset_)
{
}

TFont &TFont::operator=(const TFont &other)
{
    if (this != &other)
        assign(other);
    return *this;
}

void TFont::assign(const TFont &other)
{
    name_ = other.name_;
    height_ = other.height_;
    bold_ = other.bold_;
    italic_ = other.italic_;
    underline_ = other.underline_;
    strikeOut_ = other.strikeOut_;
    color_ = other.color_;
    charset_ = other.charset_;
    changed();
}

bool TFont::sameAs(const TFont &o) const
{
    return name_ == o.name_ && height_ == o.height_ && bold_ == o.bold_ && italic_ == o.italic_
        && underline_ == o.underline_ && strikeOut_ == o.strikeOut_ && color_ == o.color_
        && charset_ == o.charset_;
}

void TFont::setName(const QString &name)
{
    if (name_ != name) {
        name_ = name;
        changed();
    }
}

void TFont::setHeight(int height)
{
    if (height_ != height) {
        height_ = height;
        changed();
    }
}

int TFont::size() const
{
    return -mulDiv(height_, 72, ScreenPixelsPerInch);
}

void TFont::setSize(int points)
{
    setHeight(-mulDiv(points, ScreenPixelsPerInch, 72));
}

void TFont::setBold(bool on)
{
    if (bold_ != on) {
        bold_ = on;
        changed();
    }
}

void TFont::setItalic(bool on)
{
    if (italic_ != on) {
        italic_ = on;
        changed();
    }
}

void TFont::setUnderline(bool on)
{
    if (underline_ != on) {
        underline_ = on;
        changed();
    }
}

void TFont::setStrikeOut(bool on)
{
    if (strikeOut_ != on) {
        strikeOut_ = on;
        changed();
    }
}

void TFont::setColor(TColor color)
{
    if (color_ != color) {
        color_ = color;
        changed();
    }
}

void TFont::setCharset(int charset)
{
    if (charset_ != charset) {
        charset_ = charset;
        changed();
    }
}

namespace {

// The Windows typefaces the designs name are not on these machines. Their metric twins take
// their place where installed, so texts keep the widths they were laid out for; fontconfig
// picks something for every other name. The twin is asked for by its own name: Qt then makes
// one engine, and works out one list of fallbacks, per family the form really shows, instead
// of one for every design name that stands for it.
QString installedFamily(const QString &name)
{
    static const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                  QStringLiteral("DejaVu Sans")};
    static const QStringList mono{QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
                                  QStringLiteral("DejaVu Sans Mono")};
    static const QHash<QString, const QStringList *> twins{
        {QStringLiteral("ms sans serif"), &sans}, {QStringLiteral("microsoft sans serif"), &sans},
        {QStringLiteral("tahoma"), &sans},        {QStringLiteral("arial"), &sans},
        {QStringLiteral("ms shell dlg"), &sans},  {QStringLiteral("courier new"), &mono},
    };
    // The font database belongs to the application; without one there is nothing to ask.
    if (!qGuiApp)
        return name;
    static QHash<QString, QString> resolved;
    const auto known = resolved.constFind(name);
    if (known != resolved.constEnd())
        return *known;
    QString family = name;
    // By the names installed: hasFamily() also says yes to a name fontconfig has an alias for,
    // which Qt then does not match.
    const QStringList *candidates = twins.value(name.toLower());
    const QStringList installed = candidates ? QFontDatabase::families() : QStringList();
    if (candidates && !installed.contains(name, Qt::CaseInsensitive)) {
        for (const QString &twin : *candidates) {
            if (installed.contains(twin, Qt::CaseInsensitive)) {
                family = twin;
                break;
            }
        }
    }
    resolved.insert(name, family);
    return family;
}

} // namespace

QFont TFont::toQFont() const
{
    if (qfontValid_)
        return qfont_;
    QFont f(installedFamily(name_));
    // A negative height is the em height, which is what a pixel size means to Qt; a
    // positive one includes the internal leading, about a fifth of it.
    const int px = height_ < 0 ? -height_ : (height_ * 4 + 2) / 5;
    f.setPixelSize(px > 0 ? px : 1);
    f.setBold(bold_);
    f.setItalic(italic_);
    f.setUnderline(underline_);
    f.setStrikeOut(strikeOut_);
    qfont_ = f;
    qfontValid_ = true;
    return f;
}

void TFont::changed()
{
    qfontValid_ = false;
    if (onChange)
        onChange();
}

void drawBevel(QPainter &p, const QRect &r, BevelEdge edge, unsigned sides, TColor light, TColor dark)
{
    const bool raised = edge == BevelEdge::Raised;
    const QColor topLeft = toQColor(raised ? light : dark);
    const QColor bottomRight = toQColor(raised ? dark : light);
    p.setPen(topLeft);
    if (sides & bvsTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (sides & bvsLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    if (sides & bvsBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
    if (sides & bvsRight)
        p.drawLine(r.topRight(), r.bottomRight());
}
