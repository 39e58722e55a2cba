// SPDX-License-Identifier: MIT
#include "form/Hoofd.h"

#include "platform/db/Session.h"
#include "platform/ui/GTDBForm.h"
#include "platform/ui/TApplication.h"
#include "platform/win/SystemMetrics.h"
#include "startup/Config.h"
#include "startup/Startup.h"
#include "startup/WindowGeometry.h"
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

// A stored height the sizer raised to its own minimum would not apply as stored.
static_assert(SmallestClientSize.height() >= GTDBForm::MinimumClientHeight);

class FormGeometry final : public WindowGeometryTarget {
public:
    explicit FormGeometry(TFrm_Hoofd &form) : form_(form) {}
    void setLeft(int value) override { form_.setLeft(value); }
    void setTop(int value) override { form_.setTop(value); }
    void setWidth(int value) override { form_.setWidth(value); }
    void setHeight(int value) override { form_.setHeight(value); }
    void setTabHeight(qint16 value) override { form_.PageControl1->setTabHeight(value); }

private:
    TFrm_Hoofd &form_;
};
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

    const QString key = RegistryBaseKey + WindowInfoKey;
    const WindowLimits limits{QSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)),
                              QSize(width() - clientWidth(), height() - clientHeight())};
    FormGeometry geometry(*this);
    RestoreWindowGeometry([&key](const QString &name, int fallback) { return ReadRegistryInteger(key, name, fallback); },
                          limits, geometry);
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
