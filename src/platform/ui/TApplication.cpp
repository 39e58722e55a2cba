// SPDX-License-Identifier: MIT
#include "platform/ui/TApplication.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

TApplication *Application = nullptr;

TApplication::TApplication()
{
    Application = this;
    dispatch::setHandler([this](const Exception &e) { handleException(e); });
    translateQt();
}

TApplication::~TApplication()
{
    // The host's application outlives the module; it gets its own texts back.
    delete qtTranslator_;
    destroyComponents();
    if (Application == this) {
        Application = nullptr;
        dispatch::setHandler(nullptr);
    }
}

TApplication *TApplication::instance()
{
    // Lives until the process ends unless the library's unload code deletes it.
    if (!Application)
        new TApplication;
    Application->translateQt();
    return Application;
}

void TApplication::translateQt()
{
    // Every Qt application keeps its own translators: a host that makes a new one after
    // the first needs Dutch installed again. The translator is the application's child,
    // so it goes with it.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || translatedApplication_ == app)
        return;
    translatedApplication_ = app;
    delete qtTranslator_;
    auto *translator = new QTranslator(app);
    // Without Qt's Dutch on the system Qt's texts simply stay English.
    if (!translator->load(QStringLiteral("qtbase_nl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    qtTranslator_ = translator;
}

QString TApplication::title() const
{
    return title_.isEmpty() ? QCoreApplication::applicationName() : title_;
}

void TApplication::setIcon(const QIcon &icon)
{
    icon_ = icon;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setWindowIcon(icon);
}

void TApplication::handleException(TComponent *sender)
{
    try {
        throw;
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        handleException(e, sender);
    } catch (const std::exception &e) {
        handleException(Exception(QString::fromUtf8(e.what())), sender);
    } catch (...) {
        handleException(Exception(QStringLiteral("Unknown error")), sender);
    }
}

void TApplication::handleException(const Exception &e, TComponent *sender)
{
    if (dynamic_cast<const EAbort *>(&e))
        return;
    if (!onException) {
        showException(e);
        return;
    }
    // The event may change the error it is given; the caller's stays as it was, and the
    // copy keeps the exact class handlers tell errors apart by.
    const std::unique_ptr<Exception> copy = e.clone();
    try {
        onException(sender ? sender : this, *copy);
    } catch (const EAbort &) {
    } catch (const Exception &inner) {
        showException(inner);
    } catch (const std::exception &inner) {
        showException(Exception(QString::fromUtf8(inner.what())));
    }
}

void TApplication::showException(const Exception &e)
{
    dialogService().errorBox(title(), exceptionBoxText(e.message()));
}
