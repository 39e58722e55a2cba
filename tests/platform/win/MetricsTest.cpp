// SPDX-License-Identifier: MIT
#include "platform/win/ScrollBar.h"
#include "platform/win/SystemMetrics.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the Windows-style metric and scroll bar calls against Qt. Metrics come from the primary
// screen and the style unless a ScopedScreenMetrics is alive, whose numbers then take their place.
// ShowScrollBar is tried on a widget that manages its own bars, on a plain widget, on null and on
// a scroll area; its result tells whether anything took the request.
TEST(SystemMetrics, ProductionAsksTheScreenAndTheStyle)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.width());
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.height());
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
    EXPECT_EQ(GetSystemMetrics(999), 0);
}

TEST(SystemMetrics, ScopedDoubleNestsAndRestores)
{
    // Read before any override exists, to compare with once both scopes have ended.
    const int productionWidth = GetSystemMetrics(SM_CXSCREEN);
    {
        ScopedScreenMetrics outer(1280, 1024, 17);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
        EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
        {
            ScopedScreenMetrics inner(640, 480, 16);
            EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
        }
        // Ending the inner scope brings back the outer one's numbers, not those of the real
        // screen.
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    }
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), productionWidth);
}

// Records each request it gets. Its two bases are unrelated, so a caller that holds only a QWidget
// pointer has to find the ScrollBarOwner side at run time.
class OwnBars : public QWidget, public ScrollBarOwner {
public:
    std::vector<bool> calls;
    void showVerticalScrollBar(bool show) override { calls.push_back(show); }
};

TEST(ShowScrollBar, ReachesTheOwnerThroughTheWidget)
{
    OwnBars grid;
    QWidget *asWidget = &grid;
    EXPECT_TRUE(ShowScrollBar(asWidget, SB_VERT, true));
    EXPECT_TRUE(ShowScrollBar(asWidget, SB_BOTH, false));
    // Only the vertical bar can be passed on: SB_BOTH counts as a request for it, while SB_HORZ is
    // refused and leaves no entry in calls.
    EXPECT_FALSE(ShowScrollBar(asWidget, SB_HORZ, true));
    EXPECT_EQ(grid.calls, (std::vector<bool>{true, false}));
}

TEST(ShowScrollBar, PlainWidgetsAndScrollAreas)
{
    QWidget plain;
    EXPECT_FALSE(ShowScrollBar(&plain, SB_VERT, true));
    EXPECT_FALSE(ShowScrollBar(nullptr, SB_VERT, true));
    QScrollArea area;
    EXPECT_TRUE(ShowScrollBar(&area, SB_VERT, true));
    EXPECT_EQ(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Asking for the vertical bar leaves the horizontal one at Qt's default policy.
    EXPECT_EQ(area.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

} // namespace
