// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/Graphics.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

class QImage;
class QPaintDevice;
class QPainter;
class QPixmap;

enum TBrushStyle { bsSolid, bsClear };
enum TPenStyle { psSolid, psDash, psDot, psClear };

struct TBrush {
    TColor color = clWhite;
    TBrushStyle style = bsSolid;
    void setColor(TColor c) { color = c; }
};

struct TPen {
    TColor color = clBlack;
    int width = 1;
    TPenStyle style = psSolid;
    void setColor(TColor c) { color = c; }
};

// A drawing surface as the toolkit has it: brush, pen and font set beforehand, then
// plain drawing calls in pixel coordinates. It draws either through a painter lent by
// a paint event (beginPaint/endPaint) or on a device of its own (an image), opening a
// painter for each call so the device stays free between calls.
class TCanvas {
public:
    TCanvas() = default;
    explicit TCanvas(QPaintDevice *device) : device_(device) {}
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    void setDevice(QPaintDevice *device) { device_ = device; }
    QPaintDevice *device() const { return device_; }
    void beginPaint(QPainter *painter) { painter_ = painter; }
    void endPaint() { painter_ = nullptr; }
    // Whether drawing calls reach anything now.
    bool active() const { return painter_ || device_; }

    TBrush &brush() { return brush_; }
    TPen &pen() { return pen_; }
    TFont &font() { return font_; }
    const TFont &font() const { return font_; }
    QPoint penPos() const { return penPos_; }

    void fillRect(const QRect &rect);
    void frameRect(const QRect &rect);
    void rectangle(const QRect &rect);
    void drawFocusRect(const QRect &rect);
    void moveTo(int x, int y) { penPos_ = QPoint(x, y); }
    void lineTo(int x, int y);
    // The text with its cell's top-left corner at (x, y), on the brush unless bsClear.
    void textOut(int x, int y, const QString &text);
    // As textOut, clipped to rect; rect is filled with the brush first.
    void textRect(const QRect &rect, int x, int y, const QString &text);
    void draw(int x, int y, const QImage &image);
    void draw(int x, int y, const QPixmap &pixmap);
    int textWidth(const QString &text) const;
    int textHeight(const QString &text) const;

    // Called after every drawing call (a control repaints the part it shows).
    std::function<void(const QRect &changed)> onChange;
    // Called before every drawing call: whoever put a painting off draws it now, under
    // what comes next.
    std::function<void()> onBeforeDraw;
    // Called with every text drawn (what is painted can be told to a screen reader).
    std::function<void(const QString &text)> onText;

private:
    template <class F>
    void paintWith(const QRect &changed, F &&draw);
    void applyPen(QPainter &p) const;

    QPaintDevice *device_ = nullptr;
    QPainter *painter_ = nullptr;
    TBrush brush_;
    TPen pen_;
    TFont font_;
    QPoint penPos_;
};
