// SPDX-License-Identifier: MIT
#include "form/Hoofd.h"

#include "platform/db/Session.h"
#include "platform/ui/TApplication.h"
#include "platform/win/SystemMetrics.h"
#include "startup/Config.h"
#include "startup/Startup.h"
#include "startup/res/StartupResources.h"

#include <QIcon>
#include <QImage>
#include <QPointer>

namespace {
QIcon pijlIcon()
{
    initStartupResources();
    const QImage image(PijlIconResource);
    if (image.isNull())
        throw Exception(QStringLiteral("Icon image is not valid"));
    return QIcon(QPixmap::fromImage(image));
}
} // namespace

// An error in any step ends the creation code there; the sizer hands it to the
// application's error event and the form is still created and shown.
void TFrm_Hoofd::FormCreate(TComponent *Sender)
{
    (void)Sender;
    TApplication *application = TApplication::instance();
    SetDutchFormats();
    // A change of the desktop's regional settings while the module runs must not bring
    // the host's separators back into our amounts.
    application->setUpdateFormatSettings(false);
    // The stored window size rules, not the design's proportions.
    GTDBForm1->setFreeResizing(true);
    // The hook outlives a form that is released before the next one is created; errors
    // in between get the standard box instead of reaching a form that is gone.
    application->onException = [form = QPointer<TFrm_Hoofd>(this), application](TComponent *sender, Exception &e) {
        if (form)
            form->AppExceptionHook(sender, e);
        else
            application->showException(e);
    };
    application->setIcon(pijlIcon());

    // Each edge takes effect at once: the width and the height each run the resize layout.
    const QString key = RegistryBaseKey + WindowInfoKey;
    setLeft(ReadRegistryInteger(key, QStringLiteral("Left"), 0));
    setTop(ReadRegistryInteger(key, QStringLiteral("Top"), 0));
    setWidth(ReadRegistryInteger(key, QStringLiteral("Width"), GetSystemMetrics(SM_CXSCREEN)));
    setHeight(ReadRegistryInteger(key, QStringLiteral("Height"), GetSystemMetrics(SM_CYSCREEN)));
    const int tabHeight = ReadRegistryInteger(key, QStringLiteral("TabHeight"), 30);
    if (tabHeight < -32768 || tabHeight > 32767)
        throw ERangeError(QStringLiteral("Range check error"));
    PageControl1->setTabHeight(static_cast<qint16>(tabHeight));
    // Taller tabs make every page lower after the layout above was done for the new
    // size; without a second pass the memo and the page panels would reach under the
    // status bars.
    GTDBForm1GTOnResize(this);

    ToolBar->setColor(ToolbarColor);
    XPMenu1->setIconBackColor(MenuIconBackColor);
    XPMenu1->setSelectColor(MenuSelectColor);
    XPMenu1->setCheckedColor(MenuCheckedColor);
    XPMenu1->setColor(MenuColor);

    // The engine's network directory is the alias's own; an unknown alias leaves it empty.
    Session().setNetFileDir(GetAliasPath(DatabaseAlias));
}
