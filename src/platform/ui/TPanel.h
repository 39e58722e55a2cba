// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/TControl.h"

#include <QFrame>

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A plain container with a caption: the outer bevel, then the inner bevel, each
// bevelWidth pixels, drawn inside the panel; the caption centred vertically with the
// chosen alignment. Children sit at positions relative to the panel's top-left corner.
class TPanel : public QFrame, public TWinControl {
public:
    explicit TPanel(TComponent *owner = nullptr);
    ~TPanel() override;
    DURF_CLASS_NAME(TPanel)
    DURF_CONTROL

    TBevelCut bevelInner() const { return bevelInner_; }
    void setBevelInner(TBevelCut cut);
    TBevelCut bevelOuter() const { return bevelOuter_; }
    void setBevelOuter(TBevelCut cut);
    int bevelWidth() const { return bevelWidth_; }
    void setBevelWidth(int width);
    TAlignment alignment() const { return alignment_; }
    void setAlignment(TAlignment alignment);

    void setCaption(const QString &caption) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void applyColor() override;

private:
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    TAlignment alignment_ = taCenter;
};
