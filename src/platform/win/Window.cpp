// SPDX-License-Identifier: MIT
#include "platform/win/Window.h"

#include "platform/win/NativeWindow.h"

#include <QApplication>
#include <QWidget>

QWidget *widgetFromHandle(HWND handle)
{
    if (handle == 0)
        return nullptr;
    // internalWinId() rather than winId(): asking a widget for its id would give it a
    // native window as a side effect, and a widget without one cannot own this handle.
    const auto topLevels = QApplication::topLevelWidgets();
    for (QWidget *w : topLevels) {
        if (w->internalWinId() == handle)
            return w;
    }
    return QWidget::find(handle);
}

bool ShowWindow(HWND hwnd, int nCmdShow)
{
    QWidget *w = widgetFromHandle(hwnd);
    if (!w) {
        bool wasVisible = false;
        return native::showForeignWindow(hwnd, nCmdShow, &wasVisible) && wasVisible;
    }
    if (!w->isWindow())
        return false;
    const bool wasVisible = w->isVisible();
    switch (nCmdShow) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        w->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        break;
    case SW_SHOW:
        w->show();
        break;
    case SW_SHOWNOACTIVATE: {
        const bool before = w->testAttribute(Qt::WA_ShowWithoutActivating);
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w->showNormal();
        w->setAttribute(Qt::WA_ShowWithoutActivating, before);
        break;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    default:
        w->showNormal();
        break;
    }
    return wasVisible;
}
