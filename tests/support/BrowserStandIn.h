// SPDX-License-Identifier: MIT
#pragma once

#include <QDesktopServices>
#include <QTextBrowser>
#include <QUrl>

// Stands in for the desktop's browser for its lifetime: every local file that is handed to
// the desktop to open is shown here instead, and no outside program starts.
class BrowserStandIn {
public:
    BrowserStandIn() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "setSource"); }
    ~BrowserStandIn() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    BrowserStandIn(const BrowserStandIn &) = delete;
    BrowserStandIn &operator=(const BrowserStandIn &) = delete;

    // The file shown; empty while none was.
    QString shown() const { return browser.source().toLocalFile(); }

    QTextBrowser browser;
};
