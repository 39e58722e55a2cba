// SPDX-License-Identifier: MIT
#include "startup/WindowGeometry.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <limits>

namespace {

// All sums are taken in 64 bits: stored values and screen metrics may each be anywhere in
// the int range.
bool within(qint64 value, qint64 low, qint64 high)
{
    return low <= value && value <= high;
}

int toInt(qint64 value)
{
    // Clamps first, because a smallest size plus chrome can exceed the int range and a bare cast
    // would change its value.
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int usablePosition(int stored, int screenExtent)
{
    // The last valid position is one less than the extent: 1920 allows 0 to 1919. An extent of 0
    // allows none, so the result is 0.
    return within(stored, 0, qint64(screenExtent) - 1) ? stored : 0;
}

int usableSize(int stored, int screenExtent, int chrome, int smallestClient)
{
    const qint64 smallest = qint64(smallestClient) + chrome;
    // With chrome 60 and smallest client 100, a 1080 screen accepts 160 to 1080, and a stored 150
    // becomes 1080. On a 120 screen that range is empty and the result is 160.
    return within(stored, smallest, screenExtent) ? stored : toInt(std::max<qint64>(screenExtent, smallest));
}

} // namespace

void RestoreWindowGeometry(const StoredIntegerReader &read, const WindowLimits &limits, WindowGeometryTarget &target)
{
    const QSize screen = limits.screen;
    target.setLeft(usablePosition(read(QStringLiteral("Left"), 0), screen.width()));
    target.setTop(usablePosition(read(QStringLiteral("Top"), 0), screen.height()));
    target.setWidth(usableSize(read(QStringLiteral("Width"), screen.width()), screen.width(), limits.chrome.width(),
                               SmallestClientSize.width()));
    const int height = usableSize(read(QStringLiteral("Height"), screen.height()), screen.height(),
                                  limits.chrome.height(), SmallestClientSize.height());
    target.setHeight(height);

    const int tabHeight = read(QStringLiteral("TabHeight"), DefaultTabHeight);
    // Checked before the cast to qint16 below; by now the other four values have already been
    // handed to the target.
    if (tabHeight < std::numeric_limits<qint16>::min() || tabHeight > std::numeric_limits<qint16>::max())
        throw ERangeError(QStringLiteral("Range check error"));
    // Uses the height actually set, not the stored one: height 700 with chrome 60 leaves 640, so
    // tabs up to 160 are kept and 200 becomes 30.
    const qint64 clientHeight = qint64(height) - limits.chrome.height();
    target.setTabHeight(static_cast<qint16>(within(tabHeight, 1, clientHeight / 4) ? tabHeight : DefaultTabHeight));
}
