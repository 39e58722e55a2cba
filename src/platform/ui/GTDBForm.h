// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

// The form sizer. It takes over the form's own events and raises them under its names,
// always with the form as Sender. At creation it gives the form its design client area
// and records every control's design bounds and font; whenever the client area changes
// while the form is active (or not yet shown) it rescales every control the form owns
// from those records, positions and widths by the width ratio, positions, heights and
// fonts by the height ratio (but never by more than the width ratio, so texts stay inside
// their controls), and only then raises GTOnResize.
class GTDBForm : public TComponent {
public:
    // The owner is the form the sizer works for.
    explicit GTDBForm(TComponent *owner);
    ~GTDBForm() override;
    DURF_CLASS_NAME(GTDBForm)

    TForm *form() const { return form_; }

    int rtMaximumHeight() const { return rtMaximumHeight_; }
    void setRtMaximumHeight(int v) { rtMaximumHeight_ = v; }
    int rtMinimumHeight() const { return rtMinimumHeight_; }
    void setRtMinimumHeight(int v) { rtMinimumHeight_ = v; }
    int rtMaximumWidth() const { return rtMaximumWidth_; }
    void setRtMaximumWidth(int v) { rtMaximumWidth_ = v; }
    int rtMinimumWidth() const { return rtMinimumWidth_; }
    void setRtMinimumWidth(int v) { rtMinimumWidth_ = v; }
    int gtClientHeight() const { return gtClientHeight_; }
    void setGTClientHeight(int v) { gtClientHeight_ = v; }
    int gtClientWidth() const { return gtClientWidth_; }
    void setGTClientWidth(int v) { gtClientWidth_ = v; }
    int ignoreTag() const { return ignoreTag_; }
    void setIgnoreTag(int v) { ignoreTag_ = v; }

    // Free resizing: no aspect-ratio lock (a resize keeps the height it was given
    // instead of being forced back to the design proportions) and no automatic scroll
    // bars on the form.
    void setFreeResizing(bool on);
    bool freeResizing() const { return !aspectLock_ && !autoScroll_; }
    bool aspectLock() const { return aspectLock_; }
    bool autoScroll() const { return autoScroll_; }

    // The smallest client height the sizer accepts.
    static constexpr int MinimumClientHeight = 100;

    TNotifyEvent GTOnCreate;
    TNotifyEvent GTOnShow;
    TNotifyEvent GTOnActivate;
    TCloseEvent GTOnClose;
    TKeyEvent GTOnKeyDown;
    TNotifyEvent GTOnResize;

    // Called by the form.
    void formCreated();
    void formShow();
    void formActivated();
    void formClose(TCloseAction &action);
    void formKeyDown(quint16 &key, TShiftState shift);
    void clientResized();
    // The outer size the form may take, from the Rt limits (0 is no limit).
    QSize limitOuterSize(QSize size) const;

private:
    struct Design {
        TControl *control;
        QPointer<QWidget> widget;
        QRect bounds;
        int fontHeight;
    };
    void record();
    void rescale();
    bool mayResize() const;

    TForm *form_;
    std::vector<Design> design_;
    QSize designClient_;
    bool recorded_ = false;
    bool pending_ = false;
    bool aspectLock_ = true;
    bool autoScroll_ = true;

    int rtMaximumHeight_ = 0;
    int rtMinimumHeight_ = 0;
    int rtMaximumWidth_ = 0;
    int rtMinimumWidth_ = 0;
    int gtClientHeight_ = 418;
    int gtClientWidth_ = 632;
    int ignoreTag_ = 1;
};
