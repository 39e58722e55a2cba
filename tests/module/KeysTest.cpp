// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QTest>

namespace {

// Checks what Return, Insert, Delete, the page keys and typed text do in the form. Each test
// stores the rows it needs, then sends its keys from the callback given to runModal and compares
// the controls, the dialogs or the stored rows with what is expected. The keys name no target
// control, so the tests first wait until the grid or the edit has the focus. Within a test the
// steps build on each other: page, line and column stay where the last key left them.
QString editorText(TDBGrid *grid)
{
    // Without an open cell editor this gives a null string, which compares equal to an empty one.
    return grid->inplaceEditor() ? grid->inplaceEditor()->text() : QString();
}

using Lines = std::vector<std::pair<QVariant, QVariant>>;

std::string show(const Lines &lines)
{
    std::string out;
    for (const auto &[description, amount] : lines)
        out += "(" + description.toString().toStdString() + ", " + amount.toString().toStdString() + ") ";
    return out;
}

class Keys : public ModuleFixture {
protected:
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    // After a timeout the test therefore goes on with an unfocused grid.
    TDBGrid *focusedGrid(TFrm_Hoofd &form)
    {
        TDBGrid *grid = form.DBGrid_Durfkapitaal;
        EXPECT_TRUE(waitFor([&] { return grid->focused(); })) << "the grid has the focus when the form opens";
        return grid;
    }
};

TEST_F(Keys, EnterWalksTheLineAndAppendsWithoutPilingUpEmptyLines)
{
    addLossLine(clientId(), QStringLiteral("Alfa BV"), 10);
    runModal([&](TFrm_Hoofd &form) {
        TDBGrid *grid = focusedGrid(form);
        TTable *table = DataModule1->Tbl_Pga_Durfkapitaal;
        ASSERT_EQ(grid->selectedIndex(), 0);

        pressKey(Qt::Key_Return);
        EXPECT_EQ(grid->selectedIndex(), 1) << "description -> amount";
        EXPECT_EQ(grid->row(), 1) << "on the same line";
        pressKey(Qt::Key_Return);
        EXPECT_EQ(table->state(), TDataSetState::dsInsert) << "amount -> a new line";
        EXPECT_EQ(grid->selectedIndex(), 0) << "the new line starts in the description";
        EXPECT_EQ(grid->row(), 2);

        typeText(QStringLiteral("Beta BV"));
        pressKey(Qt::Key_Return);
        EXPECT_EQ(grid->selectedIndex(), 1);
        typeText(QStringLiteral("1250"));
        pressKey(Qt::Key_Return);
        EXPECT_EQ(show(lossLines(clientId())), show({{QStringLiteral("Alfa BV"), 10.0}, {QStringLiteral("Beta BV"), 1250.0}}))
            << "the line left behind was saved";

        // Six presses make three rounds of description, amount, new line. Each round drops the
        // untouched line before a new one is begun, so the row stays at 3 instead of climbing to
        // 6.
        for (int i = 0; i < 6; ++i)
            pressKey(Qt::Key_Return);
        EXPECT_EQ(lossLineCount(clientId()), 2) << "an untouched new line is dropped, not saved";
        EXPECT_EQ(grid->row(), 3);
    });
}

// The text sent key by key, and what the field must hold afterwards.
struct TypedCase {
    const char *typed;
    const char *kept;
};

TEST_F(Keys, AmountColumnTakesWholeNumbersOnly)
{
    // The decimal comma and the full stop are not among them: they are refused out loud
    // (AmountInputTest).
    const TypedCase cases[] = {{"1250", "1250"}, {"12e3", "123"}, {"-40", "-40"}, {"7Ab ", "7"}};
    runModal([&](TFrm_Hoofd &form) {
        TDBGrid *grid = focusedGrid(form);
        // Insert is pressed only once: the Return that ends each round begins the line for the
        // next case.
        pressKey(Qt::Key_Insert);
        for (const TypedCase &c : cases) {
            ASSERT_EQ(DataModule1->Tbl_Pga_Durfkapitaal->state(), TDataSetState::dsInsert);
            // Right skips the description, so these lines have only an amount. They are still
            // saved, with a null description.
            pressKey(Qt::Key_Right);
            ASSERT_EQ(grid->selectedIndex(), 1);
            typeText(QString::fromLatin1(c.typed));
            EXPECT_EQ(editorText(grid), QString::fromLatin1(c.kept)) << "typed " << c.typed;
            EXPECT_EQ(form.StatusBar_Durfkapitaal->panels()->items(1)->text(), QStringLiteral("Bedrag"));
            pressKey(Qt::Key_Return);
        }
        // Four lines, not five: the last Return began one more line, which is still empty and not
        // stored.
        EXPECT_EQ(show(lossLines(clientId())),
                  show({{QVariant(), 1250.0}, {QVariant(), 123.0}, {QVariant(), -40.0}, {QVariant(), 7.0}}));
    });
    EXPECT_EQ(dialogs().count(), 0) << "dropped silently";
}

TEST_F(Keys, PartnerShareTakesDecimalNumbersAndIsHighlightedWhileFocused)
{
    addShare(clientId(), 10);
    // Comma and full stop both pass here, unlike in the amount column. Letters are dropped one by
    // one, so "1e2" leaves "12" and is not read as 100.
    const TypedCase cases[] = {{"12,5", "12,5"}, {"1e2", "12"}, {"3.5", "3.5"}, {"x9q", "9"}};
    runModal([&](TFrm_Hoofd &form) {
        TDBEdit *edit = form.DBEdit4;
        pressKey(Qt::Key_PageDown);
        ASSERT_TRUE(waitFor([&] { return edit->focused(); }));
        EXPECT_EQ(edit->color(), TColor(0x00C08000));
        EXPECT_EQ(edit->font().color(), clWhite);
        for (const TypedCase &c : cases) {
            // The kept texts are at most four characters long, so eight Backspaces from the end
            // clear the one before. Otherwise the next case would be added to it.
            pressKey(Qt::Key_End);
            for (int i = 0; i < 8; ++i)
                pressKey(Qt::Key_Backspace);
            typeText(QString::fromLatin1(c.typed));
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.kept)) << "typed " << c.typed;
        }
        pressKey(Qt::Key_PageDown);
        ASSERT_EQ(form.PageControl1->activePageIndex(), 2);
        EXPECT_EQ(edit->color(), clWhite);
        EXPECT_EQ(edit->font().color(), clBlack);
        // The 9 comes from the last case, "x9q". Adding a case after it changes the value expected
        // here.
        EXPECT_EQ(storedShare(clientId()), std::optional<double>(9)) << "the last text was saved on leaving";
    });
}

TEST_F(Keys, PageKeysWalkThePagesRoundInBothDirections)
{
    struct Step {
        Qt::Key key;
        int page;
        const char *caption;
    };
    // The order matters, as each step starts from the page the one before reached. The third step
    // wraps from the last page to the first, the fourth wraps back.
    const Step steps[] = {
        {Qt::Key_PageDown, 1, "Durfkapitaal algemeen"}, {Qt::Key_PageDown, 2, "Overzicht Durfkapitaal"},
        {Qt::Key_PageDown, 0, "Durfkapitaal"},          {Qt::Key_PageUp, 2, "Overzicht Durfkapitaal"},
        {Qt::Key_PageUp, 1, "Durfkapitaal algemeen"},   {Qt::Key_PageUp, 0, "Durfkapitaal"},
    };
    runModal([&](TFrm_Hoofd &form) {
        focusedGrid(form);
        for (const Step &s : steps) {
            pressKey(s.key);
            EXPECT_EQ(form.PageControl1->activePageIndex(), s.page) << "expected " << s.caption;
            EXPECT_EQ(form.caption(), QString::fromLatin1(s.caption));
        }
    });
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(u'\n').toStdString();
}

TEST_F(Keys, DeleteAsksOnTheLossPageAndDeletesOnlyAfterOk)
{
    addLossLine(clientId(), QStringLiteral("Alfa BV"), 10);
    addLossLine(clientId(), QStringLiteral("Beta BV"), 20);
    runModal([&](TFrm_Hoofd &form) {
        focusedGrid(form);
        // The answer is set before the key, because the question is asked and answered while the
        // key press is handled.
        dialogs().answer(mrCancel);
        pressKey(Qt::Key_Delete);
        ASSERT_EQ(dialogs().count(), 1);
        const DialogRecord &box = dialogs().shown().front();
        EXPECT_EQ(box.text, QStringLiteral("Regel verwijderen ?"));
        EXPECT_EQ(box.type, mtConfirmation);
        EXPECT_EQ(box.buttons, TMsgDlgButtons({mbOK, mbCancel}));
        EXPECT_EQ(lossLineCount(clientId()), 2) << "Cancel deletes nothing";

        dialogs().answer(mrOk);
        pressKey(Qt::Key_Delete);
        // No key moved to another line, so the one deleted is the line the form opened on, Beta
        // BV.
        EXPECT_EQ(show(lossLines(clientId())), show({{QStringLiteral("Alfa BV"), 10.0}})) << "the current (last) line went";

        // Forgets the two questions asked so far, so that the count of 0 below covers only the
        // other two pages.
        dialogs().clear();
        pressKey(Qt::Key_PageDown);
        pressKey(Qt::Key_Delete);
        pressKey(Qt::Key_PageDown);
        pressKey(Qt::Key_Delete);
        EXPECT_EQ(dialogs().count(), 0) << "no question on the other pages";
        EXPECT_EQ(lossLineCount(clientId()), 1);
    });
}

TEST_F(Keys, DeleteOnAnEmptyLossPageAsksAndDoesNothing)
{
    runModal([&](TFrm_Hoofd &form) {
        TDBGrid *grid = focusedGrid(form);
        dialogs().answer(mrOk);
        pressKey(Qt::Key_Delete);
        // Comparing the whole list also proves that the question came exactly once.
        EXPECT_EQ(dialogs().texts(), QStringList{QStringLiteral("Regel verwijderen ?")});
        EXPECT_TRUE(grid->focused());
        EXPECT_EQ(lossLineCount(clientId()), 0);
    });
}

TEST_F(Keys, DeleteWhileTypingAsksAndAfterCancelStillReachesTheEditor)
{
    runModal([&](TFrm_Hoofd &form) {
        TDBGrid *grid = focusedGrid(form);
        pressKey(Qt::Key_Insert);
        typeText(QStringLiteral("Gamma"));
        // With the cursor before the G, Delete has a letter to remove. At the end of the text the
        // check could not tell whether the key arrived.
        pressKey(Qt::Key_Home);
        dialogs().answer(mrCancel);
        pressKey(Qt::Key_Delete);
        EXPECT_EQ(dialogs().count(), 1);
        EXPECT_EQ(editorText(grid), QStringLiteral("amma"));
    });
}

} // namespace
