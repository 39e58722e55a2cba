// SPDX-License-Identifier: MIT
#include "AutoClose.h"

#include "platform/core/Dispatch.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

// Closes one window per timer tick, so an unattended run gets past its dialogs without a user. The
// timer starts only for a positive interval; otherwise the caller gets null and nothing is closed.
// Ticks also arrive inside a modal dialog's own event loop, which is how a blocking box gets
// closed.
AutoClose *AutoClose::fromEnvironment(QObject *parent)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("DURF_HOST_AUTOCLOSE_MS", &ok);
    return ok && ms > 0 ? new AutoClose(ms, parent) : nullptr;
}

AutoClose::AutoClose(int intervalMs, QObject *parent)
    : QObject(parent)
{
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { dispatch::guarded([this] { tick(); }); });
    timer_.start();
}

void AutoClose::tick()
{
    QWidget *target = QApplication::activeModalWidget();
    if (!target) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == QLatin1String("TaxpayerWindow")) {
                target = w;
                break;
            }
        }
    }
    if (!target)
        return;
    const QString pictures = qEnvironmentVariable("DURF_HOST_SCREENSHOT_DIR");
    // The number advances only when pictures are taken, so file names start at window-1.png.
    if (!pictures.isEmpty())
        target->grab().save(QDir(pictures).filePath(QStringLiteral("window-%1.png").arg(++closed_)));
    // Read before close(), after which the window may be on its way to deletion.
    QString closed = target->windowTitle();
    // Unattended, the log is the only place where what the box said can be read.
    if (auto *box = qobject_cast<QMessageBox *>(target))
        closed += QStringLiteral(": ") + box->text();
    std::printf("autoclose: %s\n", qPrintable(closed));
    std::fflush(stdout);
    target->close();
}
