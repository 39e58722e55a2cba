// SPDX-License-Identifier: MIT
// Two clerks on one taxpayer's line, in two processes: each save writes only what its clerk
// changed, so both changes survive; where both changed the same field, the later save is
// refused with a message naming the line, keeps what was typed, and the next save stores it.
#include "support/ModuleFixture.h"
#include "support/Workstation.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QTest>

namespace {

// The other workstation's visit of the same taxpayer, linked before the test goes on.
class SecondClerk : public Workstation {
public:
    explicit SecondClerk(int clientId) : Workstation(clientId) { EXPECT_EQ(line(), QStringLiteral("ready")); }
};

class SecondClerkFixture : public ModuleFixture {
protected:
    // Description first, amount second. It needs at least one stored line.
    std::pair<QVariant, QVariant> storedLine() { return lossLines(clientId()).at(0); }
};

using SecondClerkTest = OnEachDriver<SecondClerkFixture>;

TEST_P(SecondClerkTest, ChangesToDifferentFieldsBothSurvive)
{
    addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    openForm();
    SecondClerk other(clientId());
    // The other clerk's change is pending before this form saves, so both start from Fonds A with
    // 100. The stored line then goes from (Fonds Z, 100) to (Fonds Z, 200).
    ASSERT_EQ(other.command(QStringLiteral("edit BEDRAG 200")), QStringLiteral("pending"));

    runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        typeText(QStringLiteral("Fonds Z"));
        pressKey(Qt::Key_PageDown);
        ASSERT_EQ(form.PageControl1->activePageIndex(), 1);
        EXPECT_EQ(storedLine(), (std::pair<QVariant, QVariant>{QStringLiteral("Fonds Z"), 100.0}));

        EXPECT_EQ(other.command(QStringLiteral("post")), QStringLiteral("saved"));
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_EQ(storedLine(), (std::pair<QVariant, QVariant>{QStringLiteral("Fonds Z"), 200.0}));
    // Neither save may have added a line of its own.
    EXPECT_EQ(lossLineCount(clientId()), 1);
}

TEST_P(SecondClerkTest, TheLaterSaveOfTheSameFieldIsRefusedAndKeptForTheNextSave)
{
    addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    openForm();
    SecondClerk other(clientId());

    runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        pressKey(Qt::Key_Right);
        typeText(QStringLiteral("300"));
        ASSERT_EQ(DataModule1->Tbl_Pga_Durfkapitaal->state(), TDataSetState::dsEdit);

        // The other clerk edits and saves while the 300 is typed but not stored, which makes this
        // form's save the later one.
        ASSERT_EQ(other.command(QStringLiteral("edit BEDRAG 200")), QStringLiteral("pending"));
        ASSERT_EQ(other.command(QStringLiteral("post")), QStringLiteral("saved"));

        pressKey(Qt::Key_PageDown);
        EXPECT_EQ(form.PageControl1->activePageIndex(), 0) << "the refused save keeps the page";
        EXPECT_EQ(storedLine().second, QVariant(200.0)) << "nothing overwritten silently";
        EXPECT_EQ(DataModule1->Tbl_Pga_DurfkapitaalBEDRAG->asInteger(), 300) << "what was typed stays";
        bool named = false;
        // Other dialogs may be present; one text has to hold both the line's name and the word for
        // changed.
        for (const QString &text : dialogs().texts())
            named = named || (text.contains(QStringLiteral("\"Fonds A\"")) && text.contains(QStringLiteral("gewijzigd")));
        EXPECT_TRUE(named) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();

        // Cleared so that the count below covers the second save alone.
        dialogs().clear();
        pressKey(Qt::Key_PageDown);
        EXPECT_EQ(form.PageControl1->activePageIndex(), 1);
        EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
        pressKey(form, Qt::Key_F12);
    });
    // The repeated save replaces the other clerk's 200 with the 300 that was kept, and the
    // description is untouched.
    EXPECT_EQ(storedLine(), (std::pair<QVariant, QVariant>{QStringLiteral("Fonds A"), 300.0}));
}

DURF_ON_EACH_DRIVER(SecondClerkTest);

} // namespace
