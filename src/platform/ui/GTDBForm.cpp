// SPDX-License-Identifier: MIT
#include "platform/ui/GTDBForm.h"

#include <algorithm>
#include <cmath>

GTDBForm::GTDBForm(TComponent *owner) : TComponent(owner), form_(dynamic_cast<TForm *>(owner))
{
    if (form_)
        form_->setSizer(this);
}

GTDBForm::~GTDBForm()
{
    if (form_ && form_->sizer() == this)
        form_->setSizer(nullptr);
}

void GTDBForm::setFreeResizing(bool on)
{
    aspectLock_ = !on;
    autoScroll_ = !on;
}

void GTDBForm::formCreated()
{
    // The design client area first, so the recorded bounds belong to it; the resize
    // handling starts only once they are recorded.
    form_->setClientWidth(gtClientWidth_);
    form_->setClientHeight(std::max(gtClientHeight_, MinimumClientHeight));
    record();
    if (GTOnCreate)
        GTOnCreate(form_);
}

void GTDBForm::formShow()
{
    if (GTOnShow)
        GTOnShow(form_);
}

void GTDBForm::formActivated()
{
    // A size change that came while the form was inactive is caught up before the
    // activation handler sees the form.
    if (pending_) {
        pending_ = false;
        rescale();
        if (GTOnResize)
            GTOnResize(form_);
    }
    if (GTOnActivate)
        GTOnActivate(form_);
}

void GTDBForm::formClose(TCloseAction &action)
{
    if (GTOnClose)
        GTOnClose(form_, action);
}

void GTDBForm::formKeyDown(quint16 &key, TShiftState shift)
{
    if (GTOnKeyDown)
        GTOnKeyDown(form_, key, shift);
}

bool GTDBForm::mayResize() const
{
    return !form_->isVisible() || form_->isActiveWindow();
}

void GTDBForm::clientResized()
{
    if (!recorded_)
        return;
    if (!mayResize()) {
        pending_ = true;
        return;
    }
    pending_ = false;
    rescale();
    if (GTOnResize)
        GTOnResize(form_);
}

void GTDBForm::record()
{
    design_.clear();
    designClient_ = QSize(form_->clientWidth(), form_->clientHeight());
    for (int i = 0; i < form_->componentCount(); ++i) {
        auto *control = dynamic_cast<TControl *>(form_->component(i));
        if (!control)
            continue;
        design_.push_back({control, control->widget(), control->boundsRect(), control->font().height()});
    }
    recorded_ = true;
}

void GTDBForm::rescale()
{
    if (designClient_.width() <= 0 || designClient_.height() <= 0)
        return;
    const double rx = static_cast<double>(form_->clientWidth()) / designClient_.width();
    const double ry = static_cast<double>(form_->clientHeight()) / designClient_.height();
    auto scale = [](int v, double ratio) { return static_cast<int>(std::lround(v * ratio)); };
    // Edges are scaled rather than sizes, so neighbours that touched still touch.
    for (const Design &d : design_) {
        if (!d.widget)
            continue;
        const int l = scale(d.bounds.left(), rx);
        const int t = scale(d.bounds.top(), ry);
        const int r = scale(d.bounds.left() + d.bounds.width(), rx);
        const int b = scale(d.bounds.top() + d.bounds.height(), ry);
        d.control->setBounds(l, t, r - l, b - t);
    }
    // Fonts after all bounds: a parent's new font reaches the children that take it.
    // A font follows the height ratio, but never grows faster than the widths do: on a
    // screen less wide than the design's proportions texts would otherwise run out of
    // the controls that hold them.
    const double rf = std::min(rx, ry);
    for (const Design &d : design_) {
        if (!d.widget || d.control->tag() == ignoreTag_ || d.control->parentFont())
            continue;
        int h = scale(d.fontHeight, rf);
        if (h == 0)
            h = d.fontHeight < 0 ? -1 : 1;
        d.control->font().setHeight(h);
    }
}

QSize GTDBForm::limitOuterSize(QSize size) const
{
    if (rtMinimumWidth_ > 0)
        size.setWidth(std::max(size.width(), rtMinimumWidth_));
    if (rtMaximumWidth_ > 0)
        size.setWidth(std::min(size.width(), rtMaximumWidth_));
    if (rtMinimumHeight_ > 0)
        size.setHeight(std::max(size.height(), rtMinimumHeight_));
    if (rtMaximumHeight_ > 0)
        size.setHeight(std::min(size.height(), rtMaximumHeight_));
    return size;
}
