// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/TControl.h"

#include <QWidget>

// A progress bar: position between min and max, moved by setPosition or stepIt.
class TProgressBar : public QWidget, public TWinControl {
public:
    explicit TProgressBar(TComponent *owner = nullptr);
    ~TProgressBar() override;
    DURF_CLASS_NAME(TProgressBar)
    DURF_CONTROL

    int min() const { return min_; }
    void setMin(int value);
    int max() const { return max_; }
    void setMax(int value);
    // Kept within min and max.
    int position() const { return position_; }
    void setPosition(int value);
    int step() const { return step_; }
    void setStep(int value) { step_ = value; }
    // Moves the position by step; past max it starts again from min.
    void stepIt();
    void stepBy(int delta);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int step_ = 10;
};
