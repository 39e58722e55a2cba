// SPDX-License-Identifier: MIT
#include "entry/ModuleLifetime.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QPointer>
#include <QThreadPool>

namespace {

// QApplication keeps references to argc and argv for its whole life.
int applicationArgc = 1;
char applicationName[] = "Durfkapitaal";
char *applicationArgv[] = {applicationName, nullptr};

// The QApplication this library made because the host had none; null otherwise.
QApplication *ownApplication = nullptr;
// The application whose end releases the module; a second host application gets its own hook.
QPointer<QCoreApplication> hookedApplication;

bool HaveGuiApplication()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

void CreateApplicationAndDataModule()
{
    TApplication *application = TApplication::instance();
    if (!DataModule1)
        DataModule1 = new TDataModule1(application);

    QCoreApplication *qtApp = QCoreApplication::instance();
    if (qtApp != ownApplication && hookedApplication != qtApp) {
        // A host's application may end before the library is unloaded; the forms and the
        // data module must go while it is still whole.
        hookedApplication = qtApp;
        QObject::connect(qtApp, &QCoreApplication::aboutToQuit, qtApp,
                         [] { dispatch::guarded(UnloadModule); });
    }
}

// The static object whose construction and destruction are the library's load and unload.
// It is built last: the entry target links this file's library after every other one, so
// the module's and the platform's own statics are in place when LoadModule runs.
struct LibraryLifetime {
    LibraryLifetime() { dispatch::guarded(LoadModule); }
    ~LibraryLifetime() { dispatch::guarded(UnloadModule); }
};

} // namespace

void LoadModule()
{
    if (HaveGuiApplication())
        CreateApplicationAndDataModule();
}

void PrepareModuleForCall()
{
    if (!QCoreApplication::instance()) {
        ownApplication = new QApplication(applicationArgc, applicationArgv);
        // Nobody runs this application's own loop; without this the first form that
        // closes with no other window shown would make every later modal loop end at once.
        QApplication::setQuitOnLastWindowClosed(false);
        // This application ends at the library's unload, and ending it joins the threads of
        // Qt's global pool (images are converted and scaled on them). On Windows the unload
        // runs under the loader's lock, which a thread needs to end: a pool thread still
        // waiting for work there would never end, and the unload never return. Threads that
        // end as soon as their work is done leave nothing to wait for.
        QThreadPool::globalInstance()->setExpiryTimeout(0);
    }
    if (!HaveGuiApplication())
        throw Exception(QStringLiteral("Durfkapitaal needs a Qt GUI application; the host has a console one"));
    CreateApplicationAndDataModule();
}

void UnloadModule()
{
    if (!QCoreApplication::instance())
        return;
    // Forms first: their data controls hang on the data module's data sources.
    delete Frm_Hoofd;
    delete DataModule1;
    delete Application;
    if (ownApplication) {
        delete ownApplication;
        ownApplication = nullptr;
    }
}

namespace {
LibraryLifetime libraryLifetime;
}
