// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/TControl.h"

#include <QLabel>

// Static text at the top-left of its bounds. With autoSize the bounds follow the
// caption and font when either changes; a height set afterwards stays, while the width
// always stays that of the text, so that a rescaled label never cuts its text off.
class TLabel : public QLabel, public TControl {
public:
    explicit TLabel(TComponent *owner = nullptr);
    ~TLabel() override;
    DURF_CLASS_NAME(TLabel)
    DURF_CONTROL

    void setCaption(const QString &caption) override;
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    // A transparent label shows its parent through; otherwise it fills with its colour.
    bool transparent() const { return transparent_; }
    void setTransparent(bool on);
    // Whether the label has a colour of its own (set with setColor) to fill with.
    bool ownColor() const { return ownColor_; }
    TAlignment alignment() const { return alignment_; }
    void setAlignment(TAlignment alignment);

    void setBounds(int left, int top, int width, int height) override;
    // How high the caption stands when drawn in the label's font, descenders included:
    // a label lower than this cuts its text off at the bottom.
    int textHeight() const;

protected:
    void applyColor() override;
    void applyFont() override;

private:
    void adjustBounds();
    int textWidth() const;

    bool autoSize_ = true;
    bool transparent_ = false;
    bool ownColor_ = false;
    TAlignment alignment_ = taLeftJustify;
};
