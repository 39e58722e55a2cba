// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/Commit.h"
#include "form/ControlCommit.h"
#include "data/DataModule.h"
#include "data/Totals.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QTest>

namespace {

// Triggers on the second connection count what the engine writes to the loss and totals tables.
class CommitFixture : public ModuleFixture {
protected:
    // The triggers are in place before the rows are seeded, so seeding is recorded too;
    // openCounting wipes those entries. The stored total starts at 0, which makes a later
    // recomputation over seeded lines visible as a change.
    void SetUp() override
    {
        ModuleFixture::SetUp();
        // The triggers insert into this table, so it has to exist before the first row is written.
        db().exec(QStringLiteral("CREATE TABLE writes (tbl TEXT)"));
        // Three tables times two events: each insert or update adds one row holding the table's
        // name. Deletes are not recorded, so a count of 0 says nothing about removed rows.
        for (const char *table : {"Pga_Durfkapitaal", "Pga_DurfkapitaalAlg", "Tot_Pga"})
            for (const char *when : {"INSERT", "UPDATE"})
                afterRowWrite(QString::fromLatin1(table), QString::fromLatin1(when),
                              QStringLiteral("INSERT INTO writes VALUES ('%1')").arg(QString::fromLatin1(table)));
        addTaxpayer(clientId());
        addTotals(clientId(), 0);
    }
    int writesTo(const char *table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM writes WHERE tbl = ?"), {QString::fromLatin1(table)}).toInt();
    }
    // Seeding is done: from here on every write counts.
    void openCounting()
    {
        db().exec(QStringLiteral("DELETE FROM writes"));
        // Opening comes after the wipe, so a write made while the form opens is counted as well.
        openForm();
    }
    // Both helpers read DataModule1 anew at each call, and the tests call them only inside
    // runModal, while the form is there.
    static TTable *lines() { return DataModule1->Tbl_Pga_Durfkapitaal; }
    static TTable *general() { return DataModule1->Tbl_Pga_DurfkapitaalAlg; }
};

// An empty optional means the field is not set at all, which differs from setting it to 0. The
// flag kept says whether the new line must be in the table after the page is left.
struct NewLineCase {
    const char *name;
    std::optional<const char *> description;
    std::optional<int> amount;
    bool kept;
};

class NewLineOnLeavingTest : public OnEachDriverWith<CommitFixture, NewLineCase> {};

TEST_P(NewLineOnLeavingTest, AnUntouchedLineIsDroppedAnythingEnteredIsKept)
{
    const NewLineCase c = testCase();
    addLossLine(clientId(), QStringLiteral("Bestaand"), 100);
    openCounting();
    runModal([&](TFrm_Hoofd &form) {
        // The line is filled through its fields and not by typing, so the outcome rests on the
        // record alone and not on text in a cell editor.
        lines()->append();
        if (c.description)
            DataModule1->Tbl_Pga_DurfkapitaalOMSCHRIJVING->setAsString(QString::fromLatin1(*c.description));
        if (c.amount)
            DataModule1->Tbl_Pga_DurfkapitaalBEDRAG->setAsInteger(*c.amount);
        clickTab(form, 1);
        EXPECT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 1; }));
        EXPECT_EQ(lines()->state(), TDataSetState::dsBrowse);
    });
    // One line was stored beforehand, so a kept line makes two and a dropped one leaves one.
    EXPECT_EQ(lossLineCount(clientId()), c.kept ? 2 : 1);
    if (c.kept) {
        // The new line is expected last, after "Bestaand". A field that was not set must come back
        // as null: AmountZero gives a null description and 0.0, OnlyDescription gives "Fonds B"
        // and a null amount.
        const auto stored = lossLines(clientId()).back();
        EXPECT_EQ(stored.first, c.description ? QVariant(QString::fromLatin1(*c.description)) : QVariant());
        EXPECT_EQ(stored.second, c.amount ? QVariant(static_cast<double>(*c.amount)) : QVariant());
    }
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
}

DURF_CASES_ON_EACH_DRIVER(Lines, NewLineOnLeavingTest,
                         ::testing::Values(NewLineCase{"Untouched", std::nullopt, std::nullopt, false},
                                           NewLineCase{"OnlyDescription", "Fonds B", std::nullopt, true},
                                           NewLineCase{"OnlyAmount", std::nullopt, 250, true},
                                           NewLineCase{"AmountZero", std::nullopt, 0, true}),
                         [](const auto &c) { return c.name; });

using CommitTest = OnEachDriver<CommitFixture>;

TEST_P(CommitTest, AStoredEmptyLineBeingBrowsedStays)
{
    // This line has no description and no amount, just like one nobody typed, but it is already
    // stored and merely browsed. Neither NoEmptyRecord nor leaving the page may remove it.
    addLossLine(clientId(), QString(), std::nullopt);
    openCounting();
    runModal([&](TFrm_Hoofd &form) {
        NoEmptyRecord(form.DBGrid_Durfkapitaal);
        clickTab(form, 1);
        EXPECT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 1; }));
    });
    EXPECT_EQ(lossLineCount(clientId()), 1);
}

TEST_P(CommitTest, AnEditedLineEmptiedGetsItsStoredValuesBack)
{
    addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    openCounting();
    runModal([&](TFrm_Hoofd &form) {
        lines()->edit();
        DataModule1->Tbl_Pga_DurfkapitaalOMSCHRIJVING->clear();
        DataModule1->Tbl_Pga_DurfkapitaalBEDRAG->clear();
        // Emptying both fields of a stored line is not a way to delete it: the edit is given up,
        // the table returns to browsing and 100 stays stored.
        NoEmptyRecord(form.DBGrid_Durfkapitaal);
        EXPECT_EQ(lines()->state(), TDataSetState::dsBrowse);
        EXPECT_EQ(DataModule1->Tbl_Pga_DurfkapitaalOMSCHRIJVING->asString(), QStringLiteral("Fonds A"));
    });
    EXPECT_EQ(lossLines(clientId()).front().second, QVariant(100.0));
}

TEST_P(CommitTest, FromTheGridTheCurrentLineIsPostedAndTheTotalRecomputed)
{
    addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    addLossLine(clientId(), QStringLiteral("Fonds B"), 200);
    openCounting();
    runModal([&](TFrm_Hoofd &form) {
        CommitActiveControl(form.DBGrid_Durfkapitaal);
        EXPECT_EQ(lines()->state(), TDataSetState::dsBrowse);
        EXPECT_TRUE(TotalsCurrent);
    });
    // Posted, but nothing in it changed: the line itself is not written.
    EXPECT_EQ(writesTo("Pga_Durfkapitaal"), 0);
    // The seeded total is 0 and the lines add up to 100 + 200 = 300, so the recomputation has
    // something to store and must do so in a single write.
    EXPECT_EQ(writesTo("Tot_Pga"), 1);
    EXPECT_EQ(storedTotal(clientId()), 300.0);
}

// A line nobody typed is never stored, by whichever road it would be saved.
TEST_P(CommitTest, NoEmptyLineIsStoredByAnyRoad)
{
    // Three roads in turn: CommitActiveControl on a grid without lines, PostPendingEdits after an
    // append, and the table's own post after an append. The last has no helper in between, so the
    // rule must hold in the table's own handling too.
    openCounting();
    runModal([&](TFrm_Hoofd &form) {
        CommitActiveControl(form.DBGrid_Durfkapitaal);
        EXPECT_EQ(lines()->state(), TDataSetState::dsBrowse);
        lines()->append();
        PostPendingEdits();
        lines()->append();
        lines()->post();
        EXPECT_EQ(lines()->state(), TDataSetState::dsBrowse);
    });
    EXPECT_EQ(lossLineCount(clientId()), 0);
    EXPECT_EQ(writesTo("Pga_Durfkapitaal"), 0);
}

TEST_P(CommitTest, FromTheShareEditTheGeneralRecordIsPostedWithoutRecomputing)
{
    openCounting();
    runModal([&](TFrm_Hoofd &form) {
        TotalsCurrent = false; // a recomputation would run if it were asked for
        CommitActiveControl(form.DBEdit4);
        EXPECT_FALSE(TotalsCurrent);
        EXPECT_EQ(general()->state(), TDataSetState::dsBrowse);
    });
    // No share row was seeded, so the one counted here was made during the visit, without a
    // percentage being typed, and it already carries the declarant '1'.
    EXPECT_EQ(shareRowCount(clientId()), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AANGEVER FROM Pga_DurfkapitaalAlg")).toString(), QStringLiteral("1"));
    EXPECT_EQ(writesTo("Tot_Pga"), 0);
}

TEST_P(CommitTest, FromAnyOtherControlNothingHappens)
{
    // A line of 100 against a stored total of 0, with TotalsCurrent false below, makes an unwanted
    // recomputation visible both in the flag and as a write to Tot_Pga.
    addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    openCounting();
    runModal([&](TFrm_Hoofd &form) {
        TotalsCurrent = false;
        CommitActiveControl(form.PageControl1);
        CommitActiveControl(nullptr);
        EXPECT_EQ(lines()->state(), TDataSetState::dsBrowse);
        EXPECT_FALSE(TotalsCurrent);
    });
    EXPECT_EQ(writesTo("Pga_Durfkapitaal") + writesTo("Pga_DurfkapitaalAlg") + writesTo("Tot_Pga"), 0);
}

TEST_P(CommitTest, ARejectedPostIsReportedAndTheCallerGoesOn)
{
    addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    refuseRowWrites(QStringLiteral("Pga_Durfkapitaal"), QStringLiteral("UPDATE"), QStringLiteral("regel vergrendeld"));
    openCounting();
    // Becomes true only if CommitActiveControl returns normally; an exception out of it would skip
    // the assignment.
    bool returned = false;
    runModal([&](TFrm_Hoofd &form) {
        lines()->edit();
        DataModule1->Tbl_Pga_DurfkapitaalBEDRAG->setAsInteger(150);
        TotalsCurrent = true;
        CommitActiveControl(form.DBGrid_Durfkapitaal);
        returned = true;
        // A refused post leaves the line in edit with the typed 150, so the clerk's value is not
        // lost.
        EXPECT_EQ(lines()->state(), TDataSetState::dsEdit);
        EXPECT_EQ(DataModule1->Tbl_Pga_DurfkapitaalBEDRAG->asInteger(), 150);
        // Giving up the edit leaves nothing to post against the trigger when the visit ends; the
        // exact count of two boxes below relies on that.
        lines()->cancel();
    });
    EXPECT_TRUE(returned);
    // The order matters: first the error naming the table, then the warning that carries the
    // trigger's own text.
    ASSERT_EQ(dialogs().count(), 2) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(dialogs().shown().at(0).text, QStringLiteral("Fout bij opslaan (Durfkapitaal)/Pga "));
    EXPECT_EQ(dialogs().shown().at(0).type, mtError);
    const DialogRecord &warning = dialogs().shown().at(1);
    EXPECT_EQ(warning.type, mtWarning);
    EXPECT_TRUE(warning.text.startsWith(QStringLiteral("Fout: \n")));
    EXPECT_TRUE(warning.text.contains(QStringLiteral("regel vergrendeld"))) << warning.text.toStdString();
    EXPECT_EQ(lossLines(clientId()).front().second, QVariant(100.0));
}

TEST_P(CommitTest, PendingEditsArePostedAndBrowsingTablesLeftAlone)
{
    addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    addShare(clientId(), 40);
    openCounting();
    runModal([&](TFrm_Hoofd &) {
        PostPendingEdits();
        // Checked before the first edit, so these zeros belong to a PostPendingEdits call that
        // finds every table browsing.
        EXPECT_EQ(writesTo("Pga_Durfkapitaal") + writesTo("Pga_DurfkapitaalAlg") + writesTo("Tot_Pga"), 0);
        general()->edit();
        DataModule1->Tbl_Pga_DurfkapitaalAlgAANDEELPARTNER->setAsInteger(60);
        PostPendingEdits();
        EXPECT_EQ(general()->state(), TDataSetState::dsBrowse);
    });
    // The share going from 40 to 60 is one update; the loss line, which was not being edited, is
    // not written along with it.
    EXPECT_EQ(writesTo("Pga_DurfkapitaalAlg"), 1);
    EXPECT_EQ(writesTo("Pga_Durfkapitaal"), 0);
    EXPECT_EQ(storedShare(clientId()), 60.0);
}

// A TEST_P body runs only when its suite is instantiated; the CommitTest cases above depend on
// this line.
DURF_ON_EACH_DRIVER(CommitTest);

} // namespace
