// SPDX-License-Identifier: MIT
#include "ModuleVisit.h"

#include "data/DataModule.h"
#include "startup/CallContext.h"
#include "entry/ModuleLifetime.h"
#include "form/Hoofd.h"
#include "platform/ui/TApplication.h"

void prepareModule()
{
    PrepareModuleForCall();
    // The form is made once and kept; later calls only repeat the call preparation.
    if (!Frm_Hoofd) {
        Frm_Hoofd = new TFrm_Hoofd(Application);
        Frm_Hoofd->afterConstruction();
    }
}

void openVisit(std::int32_t taxpayer)
{
    ClientId = taxpayer;
    DeclarantCode = 1;
    // The handler is called directly, without show(). It needs the form, so prepareModule() has to
    // run first.
    Frm_Hoofd->FormShow(Frm_Hoofd);
}

void closeVisit()
{
    TDataModule1 &dm = *DataModule1;
    TTable *const order[] = {dm.Tbl_Pga_DurfkapitaalAlg, dm.Tbl_Pga_Durfkapitaal, dm.Tbl_Totalen,
                             dm.Tbl_B_EindTotalen,       dm.Tbl_P_EindTotalen,    dm.Tbl_Belastingplichtige};
    // Tables that are not open are skipped, so calling this twice does no harm.
    for (TTable *t : order)
        if (t->active())
            t->close();
}
