// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <functional>

// Calls back once, from the event loop, when the first paint of a modal window (the module's
// form, a dialog) has ended: the moment a user first sees the window shown and filled. The
// window paints all its widgets in one go, so the call comes after the last of them.
class ModalPaintWatch : public QObject {
public:
    explicit ModalPaintWatch(std::function<void()> painted) : painted_(std::move(painted))
    {
        qApp->installEventFilter(this);
    }
    // Watches for the next first paint.
    void arm() { armed_ = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (armed_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window()->isModal()) {
            armed_ = false;
            QMetaObject::invokeMethod(this, painted_, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> painted_;
    bool armed_ = true;
};
