// SPDX-License-Identifier: MIT
#include "platform/ui/TProgressBar.h"

#include <QAccessible>

#include "platform/core/Dispatch.h"

#include <QPainter>

#include <algorithm>
#include <climits>

// Keeps an integer position within a range and paints it as a filled share of a bevelled bar. A
// change to either limit goes back through setPosition, which limits the value, repaints and
// reports a real change to accessibility clients; stepIt works out its wrapped position itself and
// stores it directly.
TProgressBar::TProgressBar(TComponent *owner) : QWidget(nullptr), TWinControl(owner, this)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

TProgressBar::~TProgressBar()
{
    destroyComponents();
}

void TProgressBar::setMin(int value)
{
    min_ = value;
    setPosition(position_);
    update();
}

void TProgressBar::setMax(int value)
{
    max_ = value;
    setPosition(position_);
    update();
}

void TProgressBar::setPosition(int value)
{
    // As the native bar keeps it: within the range, once the range is a range.
    const int was = position_;
    // std::clamp needs a low bound no higher than the high one. Between setMin(200) and
    // setMax(300) on a 0 to 100 bar the position stays 0, then becomes 200.
    position_ = min_ <= max_ ? std::clamp(value, min_, max_) : value;
    update();
    if (position_ != was && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, position_);
        QAccessible::updateAccessibility(&event);
    }
}

void TProgressBar::stepIt()
{
    if (min_ >= max_)
        return;
    long long next = static_cast<long long>(position_) + step_;
    const long long span = static_cast<long long>(max_) - min_;
    // Past the end the bar starts over from the beginning.
    if (next > max_)
        next = (next - min_) % span + min_;
    // The remainder keeps its sign, so stepping -10 from 5 in 0 to 100 gives -5, then 95.
    if (next < min_)
        next = (next - min_) % span + max_;
    position_ = static_cast<int>(next);
    update();
}

void TProgressBar::stepBy(int delta)
{
    setPosition(static_cast<int>(std::clamp<long long>(static_cast<long long>(position_) + delta, INT_MIN, INT_MAX)));
}

void TProgressBar::paintEvent(QPaintEvent *)
{
    dispatch::guarded([&] {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, toQColor(clBtnFace));
        drawBevel(p, r, BevelEdge::Lowered);
        if (max_ <= min_)
            return;
        const QRect inner = r.adjusted(1, 1, -1, -1);
        const long long done = static_cast<long long>(position_) - min_;
        // Multiplied before dividing, in 64 bits, so the fraction is not lost: 50 of 100 over 198
        // pixels fills 99.
        const int w = static_cast<int>(done * inner.width() / (static_cast<long long>(max_) - min_));
        if (w > 0)
            p.fillRect(QRect(inner.left(), inner.top(), w, inner.height()), toQColor(clHighlight));
    });
}
