// SPDX-License-Identifier: MIT
// The library's load and unload, and the steps of one call, seen from inside the module.
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "startup/CallContext.h"
#include "entry/ModuleLifetime.h"
#include "entry/Visit.h"
#include "form/Hoofd.h"
#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

namespace {

// Drives whole visits through RunVisit, and the load and unload around them, checking the module's
// globals from inside a running form and again after it has closed.
class EntryTest : public ModuleFixture {
protected:
    // One call as the entry point makes it; body runs inside the modal loop once the form
    // is active, then F12 closes it. Returns the result written, -1 when none was.
    int call(int id, const TAnchorPosition &anchor, const std::function<void(TFrm_Hoofd &)> &body)
    {
        // Set only after body has run, so a visit whose form never became active also fails the
        // check after RunVisit.
        bool ran = false;
        // Queued before RunVisit, because RunVisit does not return until the form closes and the
        // closing key is sent from in here.
        whenTheLoopRuns(qApp, [&] {
            TFrm_Hoofd *form = Frm_Hoofd;
            const bool active = form && waitFor([&] { return form->isVisible() && QApplication::activeWindow() == form; });
            EXPECT_TRUE(active) << "the form did not become active";
            if (!active) {
                // No F12 is sent on this path, so whatever modal window is up must be closed here
                // or RunVisit would keep the test waiting.
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
                return;
            }
            // A fatal assertion inside body returns from body alone, so F12 still follows and the
            // visit ends.
            body(*form);
            ran = true;
            pressKey(*form, Qt::Key_F12);
        });
        // The tests expect 1, so a visit that writes nothing stays recognisable by the -1.
        std::int32_t result = -1;
        RunVisit(id, hostWindow()->winId(), anchor, &result);
        EXPECT_TRUE(ran);
        return result;
    }
};

TEST_F(EntryTest, LoadMakesTheDataModuleUnderTheApplicationBoundToTheAliasWithNothingOpen)
{
    // Clears away the present data module, so that the one checked below is LoadModule's own.
    delete DataModule1;
    LoadModule();

    ASSERT_NE(DataModule1, nullptr);
    ASSERT_NE(Application, nullptr);
    EXPECT_EQ(DataModule1->owner(), Application);
    for (TTable *t : {DataModule1->Tbl_Pga_Durfkapitaal, DataModule1->Tbl_Pga_DurfkapitaalAlg, DataModule1->Tbl_Totalen,
                      DataModule1->Tbl_B_EindTotalen, DataModule1->Tbl_P_EindTotalen, DataModule1->Tbl_Belastingplichtige}) {
        EXPECT_FALSE(t->active()) << t->name().toStdString();
        EXPECT_EQ(t->databaseName(), QStringLiteral("OVIX11")) << t->name().toStdString();
    }
    EXPECT_EQ(DataModule1->Qry_Totalen->databaseName(), QStringLiteral("OVIX11"));

    // The unload has to null both globals as well as release what they point to, since they are
    // compared with nullptr right after.
    UnloadModule();
    EXPECT_EQ(DataModule1, nullptr);
    EXPECT_EQ(Application, nullptr);
}

TEST_F(EntryTest, EachCallStoresItsContextAndGetsANewFormOverTheSameDataModule)
{
    addTaxpayer(clientId());
    addTaxpayer(otherClientId());
    TDataModule1 *const module = DataModule1;
    // A QPointer becomes null when its object is destroyed, so the form's release can be checked
    // after the call without touching freed memory.
    QPointer<TFrm_Hoofd> first;

    const int firstResult = call(clientId(), {100, 50}, [&](TFrm_Hoofd &form) {
        first = &form;
        EXPECT_EQ(Frm_Hoofd, &form);
        EXPECT_EQ(ClientId, clientId());
        EXPECT_EQ(DeclarantCode, 1);
        EXPECT_EQ(HostWindow, hostWindow()->winId());
        EXPECT_EQ(AnchorPosition.Left, 100);
        EXPECT_EQ(AnchorPosition.Top, 50);
        EXPECT_EQ(DataModule1, module);
        // Marks this instance: a later form could be allocated at the same address, so comparing
        // pointers would not prove it is new.
        form.setProperty("entry_first", true);
    });
    EXPECT_EQ(firstResult, 1);
    EXPECT_TRUE(first.isNull()) << "the finished form was not released";
    EXPECT_EQ(Frm_Hoofd, nullptr);
    // The context outlives the call.
    EXPECT_EQ(ClientId, clientId());
    EXPECT_EQ(AnchorPosition.Left, 100);

    // Client and anchor both differ from the first call, so a leftover 100 or 50 would show up in
    // the context or in the form's position.
    const int secondResult = call(otherClientId(), {30, 40}, [&](TFrm_Hoofd &form) {
        EXPECT_FALSE(form.property("entry_first").isValid()) << "the first call's form came back";
        EXPECT_EQ(ClientId, otherClientId());
        EXPECT_EQ(AnchorPosition.Left, 30);
        EXPECT_EQ(AnchorPosition.Top, 40);
        EXPECT_EQ(DataModule1, module);
        EXPECT_EQ(form.left(), 30);
        EXPECT_EQ(form.top(), 40);
    });
    EXPECT_EQ(secondResult, 1);
    EXPECT_EQ(DataModule1, module);
}

} // namespace
