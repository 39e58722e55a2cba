// SPDX-License-Identifier: MIT
#pragma once

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;

// Where the screen's size and the scroll bar's width come from. The production service
// asks the primary screen and the application's style; tests install a fixed one.
class ScreenMetrics {
public:
    virtual ~ScreenMetrics() = default;
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual int verticalScrollBarWidth() const = 0;
};

// The service in force: the installed one, else the production one.
const ScreenMetrics &screenMetrics();
// Installs a service (not owned); nullptr goes back to production.
void setScreenMetrics(const ScreenMetrics *metrics);

// Fixed metrics for the lifetime of the object; the previous service comes back after.
class ScopedScreenMetrics : public ScreenMetrics {
public:
    ScopedScreenMetrics(int screenWidth, int screenHeight, int verticalScrollBarWidth);
    ~ScopedScreenMetrics() override;
    ScopedScreenMetrics(const ScopedScreenMetrics &) = delete;
    ScopedScreenMetrics &operator=(const ScopedScreenMetrics &) = delete;

    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    int verticalScrollBarWidth() const override { return scrollBar_; }

private:
    int width_;
    int height_;
    int scrollBar_;
    const ScreenMetrics *previous_;
};

// The metric asked for, in pixels; 0 for an index it does not know, as Windows answers.
int GetSystemMetrics(int nIndex);
