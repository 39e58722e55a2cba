// SPDX-License-Identifier: MIT
#include "entry/Visit.h"

#include "entry/ModuleLifetime.h"
#include "form/Hoofd.h"
#include "platform/ui/TApplication.h"

namespace {

// Nothing uses the form of a finished visit; the next call makes a new one.
struct FormRelease {
    ~FormRelease() { delete Frm_Hoofd; }
};

} // namespace

void RunVisit(std::int32_t clientId, WId hostWindow, const TAnchorPosition &anchor, std::int32_t *result)
{
    PrepareModuleForCall();
    FormRelease release;
    // Frm_Hoofd is set before the creation code runs: FormCreate, the resize layout and a
    // move reported during creation all look for the new form there.
    Frm_Hoofd = new TFrm_Hoofd(Application);
    Frm_Hoofd->afterConstruction();

    ClientId = clientId;
    DeclarantCode = 1;
    HostWindow = hostWindow;
    // The host's window owns the form while it is shown.
    Frm_Hoofd->setOwnerWindow(HostWindow);
    AnchorPosition.Left = anchor.Left;
    AnchorPosition.Top = anchor.Top;

    Frm_Hoofd->showModal();
    *result = DeclarantCode;
}
