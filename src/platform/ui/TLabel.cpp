// SPDX-License-Identifier: MIT
#include "platform/ui/TLabel.h"

#include <QFontMetrics>

TLabel::TLabel(TComponent *owner) : QLabel(nullptr), TControl(owner, this)
{
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setAlignment(alignment_);
    // Until a colour of its own is set the label shows its parent's colour, which is
    // what the toolkit's label does by taking the parent's colour.
    setAutoFillBackground(false);
}

TLabel::~TLabel()
{
    destroyComponents();
}

void TLabel::setCaption(const QString &caption)
{
    TControl::setCaption(caption);
    QLabel::setText(caption);
    adjustBounds();
}

void TLabel::setAutoSize(bool on)
{
    autoSize_ = on;
    adjustBounds();
}

void TLabel::setTransparent(bool on)
{
    transparent_ = on;
    if (on)
        setAutoFillBackground(false);
    else if (ownColor_)
        TControl::applyColor();
    update();
}

void TLabel::setAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    const Qt::Alignment h = alignment == taLeftJustify ? Qt::AlignLeft
        : alignment == taRightJustify                  ? Qt::AlignRight
                                                       : Qt::AlignHCenter;
    QLabel::setAlignment(h | Qt::AlignTop);
}

void TLabel::applyColor()
{
    ownColor_ = true;
    if (!transparent_)
        TControl::applyColor();
}

void TLabel::applyFont()
{
    TControl::applyFont();
    adjustBounds();
}

int TLabel::textWidth() const
{
    const QString text = TControl::caption();
    return text.isEmpty() ? 0 : QFontMetrics(TControl::font().toQFont()).horizontalAdvance(text);
}

int TLabel::textHeight() const
{
    // Laid out as the label draws it: ascent and descent each rounded up, which can be a
    // pixel more than the font's own height.
    const QFontMetrics metrics(TControl::font().toQFont());
    const QString text = TControl::caption().isEmpty() ? QStringLiteral(" ") : TControl::caption();
    return metrics.boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::AlignLeft | Qt::AlignTop, text).height();
}

void TLabel::setBounds(int left, int top, int width, int height)
{
    TControl::setBounds(left, top, autoSize_ ? textWidth() : width, height);
}

void TLabel::adjustBounds()
{
    if (!autoSize_)
        return;
    const int h = QFontMetrics(TControl::font().toQFont()).height();
    if (textWidth() != TControl::width() || h != TControl::height())
        setBounds(left(), top(), textWidth(), h);
}
