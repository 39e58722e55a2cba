// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QTest>

namespace {

class VisitTest : public ModuleFixture {};

TEST_F(VisitTest, ClosingWithF12HandsTheSharesOverAndEndsTheVisit)
{
    addTaxpayer(clientId(), QStringLiteral("J"));
    addLossLine(clientId(), QStringLiteral("Fonds A"), 300);
    addLossLine(clientId(), QStringLiteral("Fonds B"), 701);
    addShare(clientId(), 50);
    addTotals(clientId(), 1001);
    openForm();

    const bool closed = runModal([&](TFrm_Hoofd &form) {
        EXPECT_FALSE(hostWindow()->isVisible());
        QTest::keyClick(&form, Qt::Key_F12);
    });

    EXPECT_TRUE(closed);
    EXPECT_EQ(endTotalTaxpayer(clientId()), 501.0);
    EXPECT_EQ(endTotalPartner(clientId()), 501.0);
    EXPECT_TRUE(hostWindow()->isVisible());
    for (TTable *t : {DataModule1->Tbl_Pga_DurfkapitaalAlg, DataModule1->Tbl_Pga_Durfkapitaal,
                      DataModule1->Tbl_Totalen, DataModule1->Tbl_B_EindTotalen, DataModule1->Tbl_P_EindTotalen,
                      DataModule1->Tbl_Belastingplichtige})
        EXPECT_FALSE(t->active()) << t->name().toStdString();
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
}

} // namespace
