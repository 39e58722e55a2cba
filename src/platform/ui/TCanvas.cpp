// SPDX-License-Identifier: MIT
#include "platform/ui/TCanvas.h"

#include "platform/ui/FontMetricsCache.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>

// Each drawing method hands its painting here as a lambda. A painter lent by beginPaint wins over
// the device; with neither, onBeforeDraw has still run but nothing is drawn and onChange stays
// silent.
template <class F>
void TCanvas::paintWith(const QRect &changed, F &&draw)
{
    // Runs before a painter is opened on the device. A handler that draws through this canvas
    // comes back in here, so it must clear its own pending state first.
    if (onBeforeDraw)
        onBeforeDraw();
    if (painter_) {
        // Pen, brush, font and clip set by one call must not leak into the next one on the lent
        // painter.
        painter_->save();
        draw(*painter_);
        painter_->restore();
    } else if (device_) {
        // The painter ends with this block, so the device is free again when onChange runs.
        QPainter p(device_);
        draw(p);
    } else {
        return;
    }
    if (onChange)
        onChange(changed);
}

void TCanvas::applyPen(QPainter &p) const
{
    if (pen_.style == psClear) {
        p.setPen(Qt::NoPen);
        return;
    }
    QPen pen(toQColor(pen_.color));
    pen.setWidth(pen_.width);
    pen.setStyle(pen_.style == psDash ? Qt::DashLine : pen_.style == psDot ? Qt::DotLine : Qt::SolidLine);
    p.setPen(pen);
}

void TCanvas::fillRect(const QRect &rect)
{
    // Returns before paintWith, so a clear brush triggers neither onBeforeDraw nor onChange.
    if (brush_.style == bsClear)
        return;
    paintWith(rect, [&](QPainter &p) { p.fillRect(rect, toQColor(brush_.color)); });
}

void TCanvas::frameRect(const QRect &rect)
{
    // The toolkit frames with the brush colour, one pixel wide, inside the rectangle.
    paintWith(rect, [&](QPainter &p) {
        p.setPen(toQColor(brush_.color));
        p.setBrush(Qt::NoBrush);
        // Qt's one-pixel outline runs one past the width and height: a rect of 10 by 10 at 0 is
        // passed as 9 by 9 and covers pixels 0 to 9.
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    });
}

void TCanvas::rectangle(const QRect &rect)
{
    paintWith(rect, [&](QPainter &p) {
        applyPen(p);
        if (brush_.style == bsClear)
            p.setBrush(Qt::NoBrush);
        else
            p.setBrush(toQColor(brush_.color));
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    });
}

void TCanvas::drawFocusRect(const QRect &rect)
{
    paintWith(rect, [&](QPainter &p) {
        // Takes only the pen's colour, so the dots show even under psClear.
        QPen pen(toQColor(pen_.color));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    });
}

void TCanvas::lineTo(int x, int y)
{
    const QPoint from = penPos_;
    const QPoint to(x, y);
    // Widened by the pen width to cover thick strokes: (2,5) to (10,5) with width 3 reports x -1
    // to 13, y 2 to 8.
    paintWith(QRect(from, to).normalized().adjusted(-pen_.width, -pen_.width, pen_.width, pen_.width),
              [&](QPainter &p) {
                  applyPen(p);
                  p.drawLine(from, to);
              });
    penPos_ = to;
}

void TCanvas::textOut(int x, int y, const QString &text)
{
    const QFont f = font_.toQFont();
    const QFontMetrics fm(f);
    const QRect cell(x, y, fm.horizontalAdvance(text), fm.height());
    paintWith(cell, [&](QPainter &p) {
        if (brush_.style != bsClear)
            p.fillRect(cell, toQColor(brush_.color));
        p.setFont(f);
        p.setPen(toQColor(font_.color()));
        // drawText wants the baseline, so the ascent is added to the cell's top: y 10 with ascent
        // 12 draws at 22.
        p.drawText(QPoint(x, y + fm.ascent()), text);
    });
    // Moves on even when nothing could be drawn; textRect leaves the pen position alone.
    penPos_ = QPoint(x + cell.width(), y);
    if (onText)
        onText(text);
}

void TCanvas::textRect(const QRect &rect, int x, int y, const QString &text)
{
    // A grid writes every cell through here: the metrics are the kept ones.
    const QFont f = font_.toQFont();
    const int ascent = metricsOf(font_).ascent();
    paintWith(rect, [&](QPainter &p) {
        // Replaces the clip of a lent painter until paintWith restores it.
        p.setClipRect(rect);
        if (brush_.style != bsClear)
            p.fillRect(rect, toQColor(brush_.color));
        p.setFont(f);
        p.setPen(toQColor(font_.color()));
        p.drawText(QPoint(x, y + ascent), text);
    });
    if (onText)
        onText(text);
}

void TCanvas::draw(int x, int y, const QImage &image)
{
    paintWith(QRect(QPoint(x, y), image.size()), [&](QPainter &p) { p.drawImage(x, y, image); });
}

void TCanvas::draw(int x, int y, const QPixmap &pixmap)
{
    paintWith(QRect(QPoint(x, y), pixmap.size()), [&](QPainter &p) { p.drawPixmap(x, y, pixmap); });
}

int TCanvas::textWidth(const QString &text) const
{
    return QFontMetrics(font_.toQFont()).horizontalAdvance(text);
}

int TCanvas::textHeight(const QString &) const
{
    // The cell height of the font, whatever the characters: what lines are spaced by.
    return QFontMetrics(font_.toQFont()).height();
}
