// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>

// For unattended runs (tests, screenshots): with DURF_HOST_AUTOCLOSE_MS set, every that many
// milliseconds the active modal window is asked to close as its title bar's close button
// would, or, when none is shown, the host's main window. Each close is reported on stdout as
// "autoclose: <window title>", for a message box followed by ": <its text>". With
// DURF_HOST_SCREENSHOT_DIR set as well, a picture of each window is saved there
// (window-1.png, ...) just before it is closed.
class AutoClose : public QObject {
public:
    // Null when the variable is not set (or not a positive number).
    static AutoClose *fromEnvironment(QObject *parent);

private:
    AutoClose(int intervalMs, QObject *parent);
    void tick();

    QTimer timer_;
    int closed_ = 0;
};
