// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "form/InputRecovery.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Exceptions.h"
#include "platform/testing/RecordingDialogs.h"

#include <QApplication>
#include <QTest>
#include <functional>

namespace {

// As an error raised in any handler Qt called reaches the application.
template <class E>
void raiseFromHandler(const QString &message)
{
    // The throw happens inside the guard, so the error takes the guard's path to the application's
    // handling and does not unwind into the test body. The call returns normally, and the tests
    // read the outcome from the dialogs and the controls.
    dispatch::guarded([&] { throw E(message); });
}

// Gives an empty string both when the grid has no cell editor and when the editor is empty. A test
// that must tell the two apart checks inplaceEditor() itself.
QString editorText(TDBGrid *grid)
{
    return grid->inplaceEditor() ? grid->inplaceEditor()->text() : QString();
}

// An empty result is what a test without dialogs expects; in the other checks the joined texts
// only explain a failure.
std::string texts(RecordingDialogs &dialogs)
{
    return dialogs.texts().join(u'\n').toStdString();
}

class Recovery : public ModuleFixture {
protected:
    // Keys pressed without a named form go to the control that has the focus, so a test waits here
    // before typing. ASSERT cannot be used in a function that returns a value; after a timeout the
    // failure is recorded and the test goes on.
    TDBGrid *focusedGrid(TFrm_Hoofd &form)
    {
        TDBGrid *grid = form.DBGrid_Durfkapitaal;
        EXPECT_TRUE(waitFor([&] { return grid->focused(); }));
        return grid;
    }
    // The three fields are looked up through DataModule1 at each call, so they show the current
    // record at that moment. None of them may be called while there is no data module.
    TField *amount() const { return DataModule1->Tbl_Pga_DurfkapitaalBEDRAG; }
    TField *description() const { return DataModule1->Tbl_Pga_DurfkapitaalOMSCHRIJVING; }
    TField *share() const { return DataModule1->Tbl_Pga_DurfkapitaalAlgAANDEELPARTNER; }
};

TEST_F(Recovery, BadAmountStoredFromTheGridIsWipedWithoutAMessage)
{
    addLossLine(clientId(), QStringLiteral("Alfa BV"), 10);
    addLossLine(clientId(), QStringLiteral("Beta BV"), 20);
    runModal([&](TFrm_Hoofd &form) {
        TDBGrid *grid = focusedGrid(form);
        // Moves from the description to the amount, so the text typed next goes into a numeric
        // field.
        pressKey(Qt::Key_Right);
        typeText(QStringLiteral("12%"));
        ASSERT_NE(grid->inplaceEditor(), nullptr);
        ASSERT_EQ(grid->inplaceEditor()->text(), QStringLiteral("12%")) << "the filter lets it through";

        // A click on the other line takes the focus from the cell editor before the
        // value is stored, so the grid itself is the active control when it fails.
        const QRect other = grid->cellRect(1, 1);
        // Only two lines exist and the typing was done on Beta BV, so this click aims at Alfa BV.
        // Had the failed store let the cursor move, the description read below would be Alfa BV.
        QTest::mouseClick(grid->widget(), Qt::LeftButton, Qt::NoModifier, other.center());
        // Lets whatever the click left in the event queue run before the results are read.
        QCoreApplication::processEvents();

        EXPECT_EQ(texts(dialogs()), "") << "nothing is shown";
        EXPECT_EQ(grid->inplaceEditor()->text(), QString());
        EXPECT_EQ(grid->inplaceEditor()->color(), clRed);
        EXPECT_TRUE(amount()->isNull()) << "the amount of the line is emptied";
        EXPECT_EQ(description()->asString(), QStringLiteral("Beta BV")) << "still on the line typed in";

        // The next key paints the editor yellow again.
        pressKey(Qt::Key_Left);
        EXPECT_EQ(grid->inplaceEditor()->color(), clYellow);
    });
}

TEST_F(Recovery, BadPartnerShareIsShownWithTheDataLayersMessageAndKept)
{
    addShare(clientId(), 10);
    runModal([&](TFrm_Hoofd &form) {
        focusedGrid(form);
        // Turns to the page with the partner's share; the same key further down tries to leave
        // that page, which forces the typed text to be stored.
        pressKey(Qt::Key_PageDown);
        ASSERT_TRUE(waitFor([&] { return form.DBEdit4->focused(); }));
        // The caret goes behind the stored share so that the backspaces remove it. More backspaces
        // than characters do no harm, but one character left over would change the '12%' quoted in
        // the message.
        pressKey(Qt::Key_End);
        for (int i = 0; i < 8; ++i)
            pressKey(Qt::Key_Backspace);
        typeText(QStringLiteral("12%"));
        pressKey(Qt::Key_PageDown);

        // Must stop the test when it fails, because front() below needs at least one record.
        ASSERT_EQ(dialogs().count(), 1) << texts(dialogs());
        const DialogRecord &box = dialogs().shown().front();
        EXPECT_EQ(box.kind, DialogRecord::ErrorBox);
        // The box adds its full stop only after a character that sorts after "."; this
        // message ends in a quote, so the stop is the box's business, not the hook's.
        EXPECT_EQ(box.text, exceptionBoxText(
                                QStringLiteral("'12%' is not a valid floating point value for field 'AANDEELPARTNER'")));
        EXPECT_EQ(form.DBEdit4->text(), QStringLiteral("12%")) << "what was typed stays";
        EXPECT_EQ(form.PageControl1->activePageIndex(), 1) << "the page is not left";
    });
    // Read after the form has closed: the refused text changed nothing in the table. An absent row
    // would fail here too, since an empty optional differs from 10.
    EXPECT_EQ(storedShare(clientId()), std::optional<double>(10));
}

TEST_F(Recovery, ConvertErrorInTheShareEditEmptiesItAndTurnsItRed)
{
    addShare(clientId(), 10);
    runModal([&](TFrm_Hoofd &form) {
        focusedGrid(form);
        pressKey(Qt::Key_PageDown);
        ASSERT_TRUE(waitFor([&] { return form.DBEdit4->focused(); }));
        // One typed character puts the table into edit state, which the wipe depends on; the next
        // test leaves this step out and gets the error box instead.
        typeText(QStringLiteral("5"));
        ASSERT_EQ(DataModule1->Tbl_Pga_DurfkapitaalAlg->state(), TDataSetState::dsEdit);

        // The 5 that was typed is a valid number. The error is raised by hand, with the share edit
        // still the active control.
        raiseFromHandler<EConvertError>(QStringLiteral("'x' is not a valid floating point value"));

        EXPECT_EQ(texts(dialogs()), "");
        EXPECT_TRUE(share()->isNull());
        EXPECT_EQ(form.DBEdit4->text(), QString());
        EXPECT_EQ(form.DBEdit4->color(), clRed);
        EXPECT_EQ(form.DBEdit4->font().color(), clWhite) << "the highlight's text colour stays";
    });
}

TEST_F(Recovery, ShareEditThatCannotBeWipedShowsTheOriginalError)
{
    addShare(clientId(), 10);
    runModal([&](TFrm_Hoofd &form) {
        focusedGrid(form);
        pressKey(Qt::Key_PageDown);
        ASSERT_TRUE(waitFor([&] { return form.DBEdit4->focused(); }));
        ASSERT_EQ(DataModule1->Tbl_Pga_DurfkapitaalAlg->state(), TDataSetState::dsBrowse);

        // Nothing typed, so the table is not editing and the field cannot be emptied.
        raiseFromHandler<EConvertError>(QStringLiteral("Ongeldige waarde"));

        // Comparing the whole list also proves that there was just one dialog. The message ends in
        // a letter, which sorts after ".", so the box adds the full stop.
        EXPECT_EQ(dialogs().texts(), QStringList{QStringLiteral("Ongeldige waarde.")});
        EXPECT_FALSE(share()->isNull());
        EXPECT_NE(form.DBEdit4->color(), clRed);
    });
    EXPECT_EQ(storedShare(clientId()), std::optional<double>(10));
}

// Which error, raised while which control is active, is repaired and which is shown.
enum class Active { CellEditor, GridEditing, GridWithoutEditor };

// One row of the decision table: the error to raise, the control that is active at that moment,
// and the two results to expect. The results are independent, since a plain Exception in the grid
// is both repaired and shown.
struct HookCase {
    const char *label;
    // An instance of raiseFromHandler, so the row fixes the type of the error while the test
    // supplies the message.
    std::function<void(const QString &)> raise;
    Active active;
    bool shown;
    // For the cell editor this means emptied and red; for the grid being edited the selected field
    // is emptied as well.
    bool repaired;
};

// Lets a failing case print its label; without it the test library would dump the bytes of the
// struct.
void PrintTo(const HookCase &c, std::ostream *os)
{
    *os << c.label;
}

class HookCases : public Recovery, public ::testing::WithParamInterface<HookCase> {};

TEST_P(HookCases, RepairOrShow)
{
    const HookCase &c = GetParam();
    addLossLine(clientId(), QStringLiteral("Alfa BV"), 10);
    runModal([&](TFrm_Hoofd &form) {
        TDBGrid *grid = focusedGrid(form);
        // Typing opens the cell editor, and the wait makes sure it has become the active control.
        // The case without an editor skips this and leaves the grid untouched.
        if (c.active != Active::GridWithoutEditor) {
            typeText(QStringLiteral("x"));
            ASSERT_TRUE(waitFor([&] { return form.activeControl() == grid->inplaceEditor(); }));
        }
        // Escape hands the activity back to the grid while the table must still be editable, so
        // edit() is called directly: typing again would make the cell editor active instead of the
        // grid.
        if (c.active == Active::GridEditing) {
            pressKey(Qt::Key_Escape);
            ASSERT_TRUE(waitFor([&] { return form.activeControl() == grid; }));
            DataModule1->Tbl_Pga_Durfkapitaal->edit();
        }
        // Taken before the error is raised, so that an editor which is not repaired can be shown
        // to keep its text, such as the "x" typed above.
        const QString before = editorText(grid);

        c.raise(QStringLiteral("Mislukt"));

        EXPECT_EQ(dialogs().count(), c.shown ? 1 : 0) << texts(dialogs());
        // The count is tested again because EXPECT does not stop the test, and front() must not be
        // called on an empty list.
        if (c.shown && dialogs().count() == 1) {
            EXPECT_EQ(dialogs().shown().front().kind, DialogRecord::ErrorBox);
            EXPECT_EQ(dialogs().shown().front().text, QStringLiteral("Mislukt."));
        }
        if (grid->inplaceEditor()) {
            EXPECT_EQ(grid->inplaceEditor()->color() == clRed, c.repaired);
            EXPECT_EQ(editorText(grid), c.repaired ? QString() : before);
        } else {
            EXPECT_FALSE(c.repaired);
        }
        // No arrow key was pressed, so the selected field is the description. In the other cases
        // the amount of 10 must still be there.
        if (c.active == Active::GridEditing)
            EXPECT_EQ(description()->isNull(), c.repaired) << "the grid's selected field is emptied";
        else
            EXPECT_FALSE(amount()->isNull()) << "the cell editor's repair leaves the field";
    });
}

// The label also becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HookCases,
    ::testing::Values(
        HookCase{"ConvertErrorInTheCellEditor", raiseFromHandler<EConvertError>, Active::CellEditor, false, true},
        HookCase{"EditErrorInTheCellEditor", raiseFromHandler<EDBEditError>, Active::CellEditor, false, true},
        // Not an input error of its own kind: the data layer's message is the user's answer.
        HookCase{"DatabaseErrorInTheCellEditor", raiseFromHandler<EDatabaseError>, Active::CellEditor, true, false},
        HookCase{"DatabaseErrorInTheGrid", raiseFromHandler<EDatabaseError>, Active::GridEditing, false, true},
        HookCase{"RangeErrorInTheGrid", raiseFromHandler<ERangeError>, Active::GridEditing, false, true},
        // The plain base class is always shown, even after the grid was repaired.
        HookCase{"PlainExceptionInTheGrid", raiseFromHandler<Exception>, Active::GridEditing, true, true},
        // Nothing typed yet, so nothing to wipe: the error is not lost.
        HookCase{"GridBeforeAnyEdit", raiseFromHandler<EDatabaseError>, Active::GridWithoutEditor, true, false}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(Recovery, NoActiveControlMeansShown)
{
    TForm bare(nullptr);
    // False reports that nothing was repaired. A form without an active control and no form at all
    // give the same answer.
    EXPECT_FALSE(HandleInputException(EConvertError(QStringLiteral("x")), &bare));
    EXPECT_FALSE(HandleInputException(EConvertError(QStringLiteral("x")), nullptr));
}

TEST_F(Recovery, HighlightNeedsADataEdit)
{
    runModal([&](TFrm_Hoofd &form) {
        // A memo and a grid are refused by their type before any colour is set; DBEdit5 below is
        // of the accepted kind.
        EXPECT_THROW(HighlightEditOn(form.Memo_Durf), EInvalidCast);
        EXPECT_THROW(HighlightEditOff(form.DBGrid_Durfkapitaal), EInvalidCast);
        HighlightEditOn(form.DBEdit5);
        EXPECT_EQ(form.DBEdit5->color(), TColor(0x00C08000));
    });
}

} // namespace
