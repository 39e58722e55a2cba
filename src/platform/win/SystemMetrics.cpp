// SPDX-License-Identifier: MIT
#include "platform/win/SystemMetrics.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

namespace {

// Answers Windows-style metric queries from whichever ScreenMetrics is in force: GetSystemMetrics
// asks screenMetrics(), which returns the installed object, or else a function-local static built
// on first use. The installed pointer is shared state that owns nothing, so an installed object
// must outlive its time in force. ScopedScreenMetrics objects nest like a stack through their
// saved previous_ pointer and must be destroyed in reverse order of creation.
class ProductionScreenMetrics final : public ScreenMetrics {
public:
    int screenWidth() const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->size().width() : 0;
    }
    int screenHeight() const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->size().height() : 0;
    }
    int verticalScrollBarWidth() const override
    {
        // The cast gives null when there is no application object or it is not a widget one; the
        // style is then not asked for and the width is 0.
        const QStyle *style = qobject_cast<QApplication *>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
        return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    }
};

const ScreenMetrics *installed = nullptr;

} // namespace

const ScreenMetrics &screenMetrics()
{
    static const ProductionScreenMetrics production;
    return installed ? *installed : production;
}

void setScreenMetrics(const ScreenMetrics *metrics)
{
    installed = metrics;
}

ScopedScreenMetrics::ScopedScreenMetrics(int screenWidth, int screenHeight, int verticalScrollBarWidth)
    : width_(screenWidth), height_(screenHeight), scrollBar_(verticalScrollBarWidth), previous_(installed)
{
    installed = this;
}

ScopedScreenMetrics::~ScopedScreenMetrics()
{
    installed = previous_;
}

int GetSystemMetrics(int nIndex)
{
    const ScreenMetrics &m = screenMetrics();
    switch (nIndex) {
    case SM_CXSCREEN:
        return m.screenWidth();
    case SM_CYSCREEN:
        return m.screenHeight();
    case SM_CXVSCROLL:
        return m.verticalScrollBarWidth();
    default:
        return 0;
    }
}
