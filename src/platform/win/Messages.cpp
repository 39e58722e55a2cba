// SPDX-License-Identifier: MIT
#include "platform/win/Messages.h"

#include "platform/win/Window.h"

#include <QCoreApplication>
#include <QWidget>

TMessageEvent::TMessageEvent(UINT message, WPARAM wp, LPARAM lp)
    : QEvent(eventType()), msg(message), wParam(wp), lParam(lp)
{
}

QEvent::Type TMessageEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    QWidget *w = widgetFromHandle(hwnd);
    if (!w)
        return false;
    // Qt drops events still queued for a widget that is destroyed, as Windows does for
    // a destroyed window.
    QCoreApplication::postEvent(w, new TMessageEvent(msg, wParam, lParam));
    return true;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    QWidget *w = widgetFromHandle(hwnd);
    if (!w)
        return 0;
    TMessageEvent event(msg, wParam, lParam);
    QCoreApplication::sendEvent(w, &event);
    return event.result;
}
