// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Component.h"
#include "platform/win/WinTypes.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <functional>

class Exception;
class QCoreApplication;
class QTranslator;

using TExceptionEvent = std::function<void(TComponent *sender, Exception &e)>;

// The application object: owner of the data module and the forms, and the one place
// every error caught at the edge of Qt ends up. While it exists the dispatch helper
// hands errors to handleException: onException when set, the standard error box
// otherwise; the silent abort goes nowhere.
//
// The library has no application window of its own (handle() is 0) and runs no message
// loop of its own; the host's QApplication does that. What Qt itself shows (an edit's
// context menu, its standard buttons) is in Dutch from the moment this object exists, in
// the host's application and in any later one that instance() is asked for under.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    DURF_CLASS_NAME(TApplication)

    // The application object, created on first use (a QApplication must exist).
    static TApplication *instance();

    HWND handle() const { return 0; }
    // The caption of the standard error box; the program's name unless set.
    QString title() const;
    void setTitle(const QString &title) { title_ = title; }
    QIcon icon() const { return icon_; }
    // Also the icon of every window of the process.
    void setIcon(const QIcon &icon);
    // Whether regional settings are reloaded when the desktop changes them. The platform
    // never reloads them; the flag is kept so code that switches it off reads as before.
    bool updateFormatSettings() const { return updateFormatSettings_; }
    void setUpdateFormatSettings(bool on) { updateFormatSettings_ = on; }

    TExceptionEvent onException;

    // Reports the error being handled; call only inside a catch block.
    void handleException(TComponent *sender);
    // Reports the error: onException when set, else the standard error box. EAbort
    // goes nowhere. An error raised by onException itself goes to the box.
    void handleException(const Exception &e, TComponent *sender = nullptr);
    // The standard error box for e: stop icon, OK, the title as caption.
    void showException(const Exception &e);

private:
    void translateQt();

    QString title_;
    QIcon icon_;
    bool updateFormatSettings_ = true;
    QPointer<QCoreApplication> translatedApplication_;
    QPointer<QTranslator> qtTranslator_;
};

// The application object of the process; null until instance() or the constructor ran.
extern TApplication *Application;
