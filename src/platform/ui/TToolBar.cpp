// SPDX-License-Identifier: MIT
#include "platform/ui/TToolBar.h"

#include "platform/core/Dispatch.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

// Paints a button bar with up to two one-pixel edge lines on a side, and the picture buttons that
// sit on it. Canvas drawing goes into an off-screen image as large as the client area, and each
// paint lays that image over the background and edges. Edge settings and size changes lead to
// layoutClient, which places the client area and replaces the image when its size differs. A
// button on a bar takes its height from the bar and works out its transparent pixels once, when
// the glyph is set.
void drawEdgeLine(QPainter &p, const QRect &r, TEdgeStyle style, TEdgeBorders sides)
{
    if (style != esNone)
        drawBevel(p, r, style == esRaised ? BevelEdge::Raised : BevelEdge::Lowered, static_cast<unsigned>(sides));
}

} // namespace

TToolBar::TToolBar(TComponent *owner) : QFrame(nullptr), TWinControl(owner, this), client_(new QWidget(this))
{
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // The bar paints its own background; the client area lets it show through.
    client_->setAutoFillBackground(false);
    // overlay_ is still a null image here; layoutClient below gives it pixels. Later images are
    // assigned to this same member, so its address does not change.
    canvas_.setDevice(&overlay_);
    // Canvas coordinates start at the client area's corner, but update() takes the bar's own: with
    // a 2-pixel top edge, y 5 on the canvas is y 7 on the bar.
    canvas_.onChange = [this](const QRect &changed) { update(changed.translated(client_->pos())); };
    canvas_.onText = [this](const QString &text) { shownTexts_ << text; };
    layoutClient();
}

TToolBar::~TToolBar()
{
    destroyComponents();
}

void TToolBar::setAutoSize(bool on)
{
    autoSize_ = on;
    if (on)
        setHeight(autoHeight());
}

void TToolBar::setButtonHeight(int height)
{
    buttonHeight_ = height;
    if (autoSize_)
        setHeight(autoHeight());
}

void TToolBar::setFlat(bool on)
{
    flat_ = on;
    update();
}

void TToolBar::setEdgeBorders(TEdgeBorders borders)
{
    edgeBorders_ = borders;
    layoutClient();
    if (autoSize_)
        setHeight(autoHeight());
    update();
}

void TToolBar::setEdgeInner(TEdgeStyle style)
{
    edgeInner_ = style;
    // Setting the borders to what they already are runs the layout, automatic height and repaint
    // that a new edge style needs.
    setEdgeBorders(edgeBorders_);
}

void TToolBar::setEdgeOuter(TEdgeStyle style)
{
    edgeOuter_ = style;
    setEdgeBorders(edgeBorders_);
}

int TToolBar::edgeWidth(TEdgeBorder side) const
{
    if (!(edgeBorders_ & side))
        return 0;
    return (edgeOuter_ != esNone ? 1 : 0) + (edgeInner_ != esNone ? 1 : 0);
}

// With the starting values this is 22 + 2 + 0 = 24: both edge styles draw a line at the top, and
// the bottom has no border.
int TToolBar::autoHeight() const
{
    return buttonHeight_ + edgeWidth(ebTop) + edgeWidth(ebBottom);
}

void TToolBar::setBounds(int left, int top, int width, int height)
{
    TWinControl::setBounds(left, top, width, autoSize_ ? autoHeight() : height);
}

void TToolBar::repaint()
{
    overlay_.fill(Qt::transparent);
    shownTexts_.clear();
    // The class name is required: a plain repaint() would call this method again without end.
    QWidget::repaint();
}

void TToolBar::layoutClient()
{
    const int l = edgeWidth(ebLeft);
    const int t = edgeWidth(ebTop);
    // A bar smaller than its edges gets an empty client area, not a negative size: height 1 under
    // a 2-pixel top edge gives 0.
    const QRect r(l, t, std::max(0, QWidget::width() - l - edgeWidth(ebRight)),
                  std::max(0, QWidget::height() - t - edgeWidth(ebBottom)));
    if (client_->geometry() != r)
        client_->setGeometry(r);
    ensureOverlay();
}

void TToolBar::ensureOverlay()
{
    // At least one pixel each way, because a QImage of zero size is null and cannot be painted on.
    const QSize size = client_->size().expandedTo(QSize(1, 1));
    if (overlay_.size() == size)
        return;
    // A drawing placed for the old size (a banner aligned to the right end) would stand
    // in the wrong place; a new size starts clean.
    overlay_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show as noise if not cleared.
    overlay_.fill(Qt::transparent);
    shownTexts_.clear();
}

void TToolBar::paintEvent(QPaintEvent *)
{
    dispatch::guarded([&] {
        QPainter p(this);
        p.fillRect(rect(), toQColor(color()));
        const QRect outer = rect();
        drawEdgeLine(p, outer, edgeOuter_, edgeBorders_);
        const bool hasOuter = edgeOuter_ != esNone;
        // The inner line moves in by one pixel only on sides that have an outer line; elsewhere it
        // keeps to the bar's rim.
        const QRect inner = outer.adjusted((hasOuter && (edgeBorders_ & ebLeft)) ? 1 : 0,
                                           (hasOuter && (edgeBorders_ & ebTop)) ? 1 : 0,
                                           (hasOuter && (edgeBorders_ & ebRight)) ? -1 : 0,
                                           (hasOuter && (edgeBorders_ & ebBottom)) ? -1 : 0);
        drawEdgeLine(p, inner, edgeInner_, edgeBorders_);
        // The program's drawing lies on top of the bar's own painting.
        p.drawImage(client_->pos(), overlay_);
    });
}

void TToolBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    dispatch::guarded([&] { layoutClient(); });
}

void TToolBar::applyColor()
{
    update();
}

void TToolBar::boundsChanged()
{
    // Running the layout again for a size already handled leaves the overlay alone, so the canvas
    // drawing survives.
    layoutClient();
}

TSpeedButton::TSpeedButton(TComponent *owner) : QAbstractButton(nullptr), TControl(owner, this)
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { dispatch::guarded([this] { click(); }); });
}

TSpeedButton::~TSpeedButton()
{
    destroyComponents();
}

void TSpeedButton::setGlyph(const QImage &image)
{
    glyph_ = image;
    if (image.isNull()) {
        drawnGlyph_ = QImage();
    } else {
        drawnGlyph_ = image.convertToFormat(QImage::Format_ARGB32);
        // Alpha is masked off, so pixels match by colour alone, and matches inside the picture
        // turn transparent too, not just those around it. The 32-bit format set above lets the
        // loop read each scan line as QRgb values.
        const QRgb transparent = drawnGlyph_.pixel(0, drawnGlyph_.height() - 1) & 0x00FFFFFFu;
        for (int y = 0; y < drawnGlyph_.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(drawnGlyph_.scanLine(y));
            for (int x = 0; x < drawnGlyph_.width(); ++x)
                if ((line[x] & 0x00FFFFFFu) == transparent)
                    line[x] = 0;
        }
    }
    update();
}

void TSpeedButton::loadGlyph(const QString &fileName)
{
    // Loaded into a local image first, so a failed load throws with the old glyph still in place.
    QImage image;
    if (!image.load(fileName))
        throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    setGlyph(image);
}

void TSpeedButton::setBounds(int left, int top, int width, int height)
{
    // The cast gives null for another kind of parent or for none, and the given height then
    // stands.
    if (auto *bar = dynamic_cast<TToolBar *>(parent()))
        height = bar->buttonHeight();
    TControl::setBounds(left, top, width, height);
}

void TSpeedButton::setFlat(bool on)
{
    flat_ = on;
    update();
}

void TSpeedButton::setCaption(const QString &caption)
{
    TControl::setCaption(caption);
    update();
}

void TSpeedButton::paintEvent(QPaintEvent *)
{
    dispatch::guarded([&] {
        QPainter p(this);
        const QRect r = rect();
        const bool down = isDown();
        // A flat button shows its edge only under the mouse or while pressed.
        if (!flat_ || hot_ || down) {
            drawBevel(p, r, down ? BevelEdge::Lowered : BevelEdge::Raised);
        }
        const QString text = caption();
        const QFontMetrics fm(QWidget::font());
        const int textHeight = text.isEmpty() ? 0 : fm.height();
        const int offset = down ? 1 : 0;
        // Glyph and caption are centred as one block: in a height of 30, a 16-pixel glyph and
        // 12-pixel text start at y 1, with the text at 17. A null glyph has height 0, so the
        // caption is centred alone.
        int y = (r.height() - drawnGlyph_.height() - textHeight) / 2 + offset;
        if (!drawnGlyph_.isNull()) {
            if (!isEnabled())
                p.setOpacity(0.4);
            p.drawImage((r.width() - drawnGlyph_.width()) / 2 + offset, y, drawnGlyph_);
            // Restored so that the caption is not faded as well; a disabled caption has its own
            // grey.
            p.setOpacity(1.0);
            y += drawnGlyph_.height();
        }
        if (!text.isEmpty()) {
            p.setPen(toQColor(isEnabled() ? TControl::font().color() : clGrayText));
            p.drawText(QRect(offset, y, r.width(), textHeight), Qt::AlignHCenter | Qt::AlignTop, text);
        }
    });
}

void TSpeedButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // Tracked for raised buttons too, so one made flat under the mouse still shows its edge.
    hot_ = true;
    update();
}

void TSpeedButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    hot_ = false;
    update();
}
