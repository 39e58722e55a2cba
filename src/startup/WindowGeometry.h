// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>
#include <QString>
#include <QtGlobal>
#include <functional>

// The stored window geometry as the form is given it. A stored value that cannot make a
// usable window on the screen takes its default instead, and the key's other values
// still apply:
// - Left and Top keep the window's corner on the screen (default 0);
// - Width and Height lie between the smallest client area plus the window's chrome and
//   the screen's size (default the screen's size, or the smallest size on a screen
//   smaller than that);
// - TabHeight lies between 1 and a quarter of the client height the stored height leaves
//   (default 30), so the pages keep the rest.

// What the window has to fit: the screen, and what the frame and the menu bar add to the
// client area.
struct WindowLimits {
    QSize screen;
    QSize chrome;
};

// The smallest client area a stored size may leave, both ways the sizer's own smallest
// client height.
inline constexpr QSize SmallestClientSize(100, 100);
inline constexpr int DefaultTabHeight = 30;

// Where the restored values go, each as soon as it is known: setting the width and the
// height already lays the form out.
class WindowGeometryTarget {
public:
    virtual ~WindowGeometryTarget() = default;
    virtual void setLeft(int value) = 0;
    virtual void setTop(int value) = 0;
    virtual void setWidth(int value) = 0;
    virtual void setHeight(int value) = 0;
    virtual void setTabHeight(qint16 value) = 0;
};

// The stored integer Name, or fallback when nothing is stored; throws for a value it
// cannot read as an integer.
using StoredIntegerReader = std::function<int(const QString &name, int fallback)>;

// Reads Left, Top, Width, Height and TabHeight in that order and hands each on before
// the next is read, so an error of the reader ends the restoring at that value. A
// TabHeight outside the 16 bits of the tab height raises ERangeError.
void RestoreWindowGeometry(const StoredIntegerReader &read, const WindowLimits &limits, WindowGeometryTarget &target);
