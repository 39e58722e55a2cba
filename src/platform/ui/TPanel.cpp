// SPDX-License-Identifier: MIT
#include "platform/ui/TPanel.h"

#include "platform/core/Dispatch.h"

#include <QPainter>

namespace {

// Draws width rings of a bevel just inside r and returns what is left inside them.
QRect frame3D(QPainter &p, QRect r, TBevelCut cut, int width)
{
    // bvNone takes no room at all, while bvSpace draws nothing but still insets the result by
    // width.
    if (cut == bvNone || width <= 0)
        return r;
    if (cut != bvSpace) {
        for (int i = 0; i < width; ++i) {
            const QRect ring = r.adjusted(i, i, -i, -i);
            // On a panel too small for all its rings, drawing stops at the first one with no area.
            if (ring.width() <= 0 || ring.height() <= 0)
                break;
            drawBevel(p, ring, cut == bvRaised ? BevelEdge::Raised : BevelEdge::Lowered);
        }
    }
    return r.adjusted(width, width, -width, -width);
}

} // namespace

TPanel::TPanel(TComponent *owner) : QFrame(nullptr), TWinControl(owner, this)
{
    // The base class draws no frame, since paintEvent draws the bevels itself.
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

TPanel::~TPanel()
{
    destroyComponents();
}

void TPanel::setBevelInner(TBevelCut cut)
{
    bevelInner_ = cut;
    update();
}

void TPanel::setBevelOuter(TBevelCut cut)
{
    bevelOuter_ = cut;
    update();
}

void TPanel::setBevelWidth(int width)
{
    // Zero and negative widths become 1; a bevel is switched off with bvNone, not by its width.
    bevelWidth_ = std::max(1, width);
    update();
}

void TPanel::setAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    update();
}

void TPanel::setCaption(const QString &caption)
{
    TWinControl::setCaption(caption);
    update();
}

void TPanel::paintEvent(QPaintEvent *)
{
    dispatch::guarded([&] {
        QPainter p(this);
        // The fill covers the whole panel, so it must come before the bevels and text.
        p.fillRect(rect(), toQColor(color()));
        QRect r = frame3D(p, rect(), bevelOuter_, bevelWidth_);
        // The inner bevel starts where the outer one ended. With both raised and a width of 2, the
        // caption gets the panel less 4 pixels on each side.
        r = frame3D(p, r, bevelInner_, bevelWidth_);
        const QString text = caption();
        if (text.isEmpty())
            return;
        const Qt::Alignment h = alignment_ == taLeftJustify ? Qt::AlignLeft
            : alignment_ == taRightJustify                  ? Qt::AlignRight
                                                            : Qt::AlignHCenter;
        p.setFont(TControl::font().toQFont());
        p.setPen(toQColor(TControl::font().color()));
        // No mnemonic flag is passed, so an ampersand is drawn as it stands.
        p.drawText(r, static_cast<int>(h | Qt::AlignVCenter | Qt::TextSingleLine), text);
    });
}

void TPanel::applyColor()
{
    // A repaint is enough, because paintEvent reads the colour afresh.
    update();
}
