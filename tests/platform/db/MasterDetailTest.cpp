// SPDX-License-Identifier: MIT
#include "support/DbFixture.h"

#include "data/Schema.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <functional>

// The taxpayer table as master, the loss lines as detail over ID, linked the way the form does
// it: both opened, the master positioned by a key search, then the link set.
class MasterDetailFixture : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM) VALUES (7, 'Jansen'), (8, 'De Vries')"));
        // The lines of both taxpayers are interleaved on purpose: x and y belong to 8, a and b to
        // 7. A correct filter yields "ab" or "xy", and a stray row or a wrong order changes the
        // string.
        for (const auto &[clientId, text] : {std::pair{8, "x"}, {7, "a"}, {8, "y"}, {7, "b"}})
            exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING) VALUES (?1, ?2)"),
                 {clientId, QString::fromLatin1(text)});
        master = table(QStringLiteral("Belplichtige.db"));
        masterSource.setDataSet(master.get());
        detail = table(QStringLiteral("Pga_Durfkapitaal"));
        master->open();
        detail->open();
    }

    void TearDown() override
    {
        // The detail lets go of its source before the master closes and the source drops its data
        // set, so neither end of the link is left pointing at a table that is gone.
        detail->close();
        detail->setMasterSource(nullptr);
        master->close();
        masterSource.setDataSet(nullptr);
        detail.reset();
        master.reset();
        DbFixture::TearDown();
    }

    // Works on an open detail as well as a closed one. The source alone does not make a link; the
    // rows follow the master once the master fields are set too.
    void link()
    {
        detail->setIndexName(LossLinesIndex);
        detail->setMasterSource(&masterSource);
        detail->setMasterFields(QStringLiteral("ID"));
    }

    // Joins the descriptions in the order the detail presents them. The walk moves the detail's
    // cursor and leaves it at the end.
    QString shown()
    {
        QString texts;
        for (detail->first(); !detail->eof(); detail->next())
            texts += detail->fieldByName(QStringLiteral("OMSCHRIJVING"))->asString();
        return texts;
    }

    // Counts in the database itself, past any filter the link puts on the detail.
    int storedRows() { return scalar(QStringLiteral("SELECT COUNT(*) FROM Pga_Durfkapitaal")).toInt(); }

    std::unique_ptr<TTable> master;
    std::unique_ptr<TTable> detail;
    TDataSource masterSource;
};

using MasterDetailTest = OnEachDriver<MasterDetailFixture>;

TEST_P(MasterDetailTest, DetailShowsOnlyTheMastersRowsAndFollowsIt)
{
    ASSERT_TRUE(master->findKey({7}));
    link();
    EXPECT_EQ(shown(), QStringLiteral("ab"));
    EXPECT_EQ(detail->recordCount(), 2);
    // Nothing is called on the detail here: moving the master from 7 to 8 is enough to change its
    // rows from "ab" to "xy".
    master->next();
    EXPECT_EQ(master->fieldByName(QStringLiteral("ID"))->asInteger(), 8);
    EXPECT_EQ(shown(), QStringLiteral("xy"));
}

TEST_P(MasterDetailTest, ANewDetailRowTakesTheMastersId)
{
    ASSERT_TRUE(master->findKey({8}));
    link();
    detail->append();
    // The test never assigns ID. The value is there straight after append(), taken from the
    // master's current row, and post() stores it.
    EXPECT_EQ(detail->fieldByName(QStringLiteral("ID"))->asInteger(), 8);
    detail->fieldByName(QStringLiteral("OMSCHRIJVING"))->setAsString(QStringLiteral("z"));
    detail->post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM Pga_Durfkapitaal WHERE OMSCHRIJVING = 'z'")).toInt(), 8);
    EXPECT_EQ(shown(), QStringLiteral("xyz"));
}

TEST_P(MasterDetailTest, LinkSetBeforeOpeningHoldsFromTheStart)
{
    // The fixture has opened the detail already, so it is closed first. The master is positioned
    // after linking but before the detail opens, and the first rows shown must already be those of
    // 8.
    detail->close();
    link();
    ASSERT_TRUE(master->findKey({8}));
    detail->open();
    EXPECT_EQ(shown(), QStringLiteral("xy"));
}

TEST_P(MasterDetailTest, KeySearchByFieldsFindsOrStandsOnNoRow)
{
    master->setKey();
    EXPECT_EQ(master->state(), TDataSetState::dsSetKey);
    // In dsSetKey an assignment to a field supplies a search value and does not edit the record.
    // gotoKey() then runs the search and returns the table to dsBrowse.
    master->fieldByName(QStringLiteral("ID"))->setAsInteger(8);
    EXPECT_TRUE(master->gotoKey());
    EXPECT_EQ(master->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(master->fieldByName(QStringLiteral("CORRESP_NAAM"))->asString(), QStringLiteral("De Vries"));

    // A failed search does not stay on the previous row, here 8. The table stands on no row at
    // all, with bof and eof both true and its fields null.
    EXPECT_FALSE(master->findKey({99}));
    EXPECT_TRUE(master->eof());
    EXPECT_TRUE(master->bof());
    EXPECT_TRUE(master->fieldByName(QStringLiteral("ID"))->isNull());
}

using DetailOperation = std::function<void(TTable &)>;

// Each case pairs a name, used for the test's own name, with the operation tried on the detail.
class DetailWithoutMasterTest : public OnEachDriverWith<MasterDetailFixture, std::pair<const char *, DetailOperation>> {};

TEST_P(DetailWithoutMasterTest, ShowsNoRowsAndTakesNone)
{
    link();
    // The link is intact, but the missed search leaves the master without a row, so there is no ID
    // to filter by or to give a new line.
    ASSERT_FALSE(master->findKey({99}));
    EXPECT_EQ(detail->recordCount(), 0);
    EXPECT_TRUE(detail->isEmpty());
    EXPECT_THROW(testCase().second(*detail), EDatabaseError);
    EXPECT_EQ(detail->state(), TDataSetState::dsBrowse);
    // All four lines are still stored: the empty detail comes from the filter, and the refused
    // operation wrote nothing.
    EXPECT_EQ(storedRows(), 4);
}

DURF_CASES_ON_EACH_DRIVER(Operations, DetailWithoutMasterTest,
                         ::testing::Values(std::pair<const char *, DetailOperation>{"Append", [](TTable &t) { t.append(); }},
                                           std::pair<const char *, DetailOperation>{"Insert", [](TTable &t) { t.insert(); }},
                                           std::pair<const char *, DetailOperation>{"Edit", [](TTable &t) { t.edit(); }}),
                         [](const auto &c) { return c.first; });

TEST_P(MasterDetailTest, APendingDetailRowIsPostedBeforeTheMasterMoves)
{
    ASSERT_TRUE(master->findKey({7}));
    link();
    detail->append();
    detail->fieldByName(QStringLiteral("OMSCHRIJVING"))->setAsString(QStringLiteral("c"));
    // No post() is called on the detail; the master's move triggers it. The line must be stored
    // under 7, the row being left, and not under 8, the row being entered.
    master->next();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM Pga_Durfkapitaal WHERE OMSCHRIJVING = 'c'")).toInt(), 7);
    EXPECT_EQ(shown(), QStringLiteral("xy"));
}

// A detail that requires a master, left in each way linking can fail half-way.
enum class BrokenLink { NeverLinked, SourceWithoutFields, FieldsWithoutSource, SourceRemoved, MasterClosed, MasterOnNoRow };

class RequiresMasterTest : public OnEachDriverWith<MasterDetailFixture, BrokenLink> {
protected:
    // Expects the master to stand on a row already, as the caller arranges with key 7. Otherwise
    // the cases that leave the master alone would not test the link by itself.
    void leave(BrokenLink how)
    {
        switch (how) {
        case BrokenLink::NeverLinked:
            break;
        case BrokenLink::SourceWithoutFields:
            detail->setMasterSource(&masterSource);
            break;
        case BrokenLink::FieldsWithoutSource:
            detail->setMasterFields(QStringLiteral("ID"));
            break;
        case BrokenLink::SourceRemoved:
            // The full link comes first, so this case covers a detail that has shown rows and then
            // loses its source, unlike NeverLinked.
            link();
            detail->setMasterSource(nullptr);
            break;
        case BrokenLink::MasterClosed:
            link();
            master->close();
            break;
        case BrokenLink::MasterOnNoRow:
            link();
            master->findKey({99});
            break;
        }
    }
};

TEST_P(RequiresMasterTest, ShowsNoTaxpayersRowsAndWritesNone)
{
    // Without this setting an unlinked detail shows the lines of every taxpayer, four in this
    // fixture. It is set before the link is broken, so it has to hold in each state leave()
    // produces.
    detail->setRequiresMaster(true);
    ASSERT_TRUE(master->findKey({7}));
    leave(testCase());
    EXPECT_EQ(detail->recordCount(), 0);
    EXPECT_TRUE(detail->isEmpty());
    EXPECT_TRUE(detail->fieldByName(QStringLiteral("OMSCHRIJVING"))->isNull());
    const std::pair<const char *, DetailOperation> operations[] = {
        {"Append", [](TTable &t) { t.append(); }},
        {"Insert", [](TTable &t) { t.insert(); }},
        {"Edit", [](TTable &t) { t.edit(); }},
        {"Delete", [](TTable &t) { t.deleteRecord(); }},
    };
    for (const auto &[name, operation] : operations) {
        // The trace adds the operation's name to a failure, since all four share the same
        // assertions.
        SCOPED_TRACE(name);
        EXPECT_THROW(operation(*detail), EDatabaseError);
        EXPECT_EQ(detail->state(), TDataSetState::dsBrowse);
    }
    // Comparing IDs and texts, not just a count, also catches a line that was changed or moved to
    // another taxpayer. ROW_KEY gives the order of insertion.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, OMSCHRIJVING FROM Pga_Durfkapitaal ORDER BY ROW_KEY")),
              (std::vector<QVariantList>{{8LL, QStringLiteral("x")},
                                         {7LL, QStringLiteral("a")},
                                         {8LL, QStringLiteral("y")},
                                         {7LL, QStringLiteral("b")}}));
}

std::string brokenLinkName(BrokenLink link)
{
    static const char *const names[] = {"NeverLinked",   "SourceWithoutFields", "FieldsWithoutSource",
                                        "SourceRemoved", "MasterClosed",        "MasterOnNoRow"};
    // The enumerator's value is the index, so the names must keep the order of BrokenLink:
    // SourceRemoved is 3 and picks the fourth name. A new enumerator needs a name here, a case in
    // leave() and an entry in the list of values below.
    return names[static_cast<int>(link)];
}

DURF_CASES_ON_EACH_DRIVER(Links, RequiresMasterTest,
                         ::testing::Values(BrokenLink::NeverLinked, BrokenLink::SourceWithoutFields,
                                           BrokenLink::FieldsWithoutSource, BrokenLink::SourceRemoved,
                                           BrokenLink::MasterClosed, BrokenLink::MasterOnNoRow),
                         brokenLinkName);

TEST_P(MasterDetailTest, ADetailThatRequiresAMasterWorksOnceLinked)
{
    EXPECT_EQ(detail->recordCount(), 4);
    detail->setRequiresMaster(true);
    // The setting takes effect on the open detail at once: four rows become none without
    // reopening, and linking then brings back those of 8.
    EXPECT_EQ(detail->recordCount(), 0);
    ASSERT_TRUE(master->findKey({8}));
    link();
    EXPECT_EQ(shown(), QStringLiteral("xy"));
    detail->append();
    detail->fieldByName(QStringLiteral("OMSCHRIJVING"))->setAsString(QStringLiteral("z"));
    detail->post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM Pga_Durfkapitaal WHERE OMSCHRIJVING = 'z'")).toInt(), 8);
}

DURF_ON_EACH_DRIVER(MasterDetailTest);
