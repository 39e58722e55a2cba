// SPDX-License-Identifier: MIT
#include "support/DbFixture.h"

#include "data/Schema.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/SqlDriver.h"
#include "platform/db/Table.h"

#include <algorithm>
#include <string>

// Enough loss lines that a range spans several of the chunks keys are read in: positions,
// counts and moves must agree with the database's own order wherever a chunk ends.
class TableKeysFixture : public DbFixture {
protected:
    static constexpr int Lines = 510;
    static constexpr int NullLines = 70; // every seventh line from the fourth on, the first 70

    void SetUp() override
    {
        DbFixture::SetUp();
        exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM) VALUES (7, 'Jansen'), (8, 'De Vries')"));
        exec(QStringLiteral("BEGIN"));
        // Interleaved, so a range's rows are not one run of keys; some lines belong to nobody.
        for (int i = 0; i < Lines; ++i) {
            const QVariant id = i % 7 == 3 && i / 7 < NullLines ? QVariant() : QVariant(i % 3 == 0 && i < 420 ? 8 : 7);
            exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING) VALUES (?1, ?2)"),
                 {id, QStringLiteral("line %1").arg(i)});
        }
        exec(QStringLiteral("COMMIT"));
        master = table(QStringLiteral("Belplichtige"));
        masterSource.setDataSet(master.get());
        lines = table(QStringLiteral("Pga_Durfkapitaal"), LossLinesIndex);
        master->open();
        lines->open();
    }

    void TearDown() override
    {
        lines->close();
        lines->setMasterSource(nullptr);
        master->close();
        masterSource.setDataSet(nullptr);
        lines.reset();
        master.reset();
        DbFixture::TearDown();
    }

    void link(int taxpayer)
    {
        ASSERT_TRUE(master->findKey({taxpayer}));
        lines->setMasterSource(&masterSource);
        lines->setMasterFields(QStringLiteral("ID"));
    }

    // The lines (their texts, all distinct) in the order the database gives them: ID (nulls
    // first), then key.
    std::vector<std::string> expectedKeys(const QVariant &taxpayer)
    {
        const QString where = taxpayer.isValid() ? QStringLiteral(" WHERE ID = ?1") : QString();
        std::vector<std::string> keys;
        for (const QVariantList &row :
             rows(QStringLiteral("SELECT OMSCHRIJVING FROM Pga_Durfkapitaal") + where + QStringLiteral(" ORDER BY ID IS NOT NULL, ID, ROW_KEY"),
                  taxpayer.isValid() ? QVariantList{taxpayer} : QVariantList{}))
            keys.push_back(row.at(0).toString().toStdString());
        return keys;
    }

    std::string currentKey() { return lines->fieldByName(QStringLiteral("OMSCHRIJVING"))->asString().toStdString(); }

    // Every way of reaching a position agrees with the database's order.
    void expectPositionsMatch(const std::vector<std::string> &expected)
    {
        ASSERT_EQ(lines->recordCount(), static_cast<int>(expected.size()));
        const int n = static_cast<int>(expected.size());
        for (int recNo : {1, 63, 64, 65, 129, n / 2, n - 1, n}) {
            if (recNo > n)
                continue;
            lines->setRecNo(recNo);
            EXPECT_EQ(currentKey(), expected[static_cast<size_t>(recNo - 1)]) << "setRecNo " << recNo;
            EXPECT_EQ(lines->recNo(), recNo);
        }
        std::vector<std::string> walked;
        for (lines->first(); !lines->eof(); lines->next())
            walked.push_back(currentKey());
        EXPECT_EQ(walked, expected);
        lines->last();
        EXPECT_EQ(currentKey(), expected.back());
        EXPECT_EQ(lines->moveBy(-n), -(n - 1));
        EXPECT_TRUE(lines->bof());
        EXPECT_EQ(currentKey(), expected.front());
    }

    // A post re-reads the row and finds its place anew, without the keys before it read.
    void expectPostKeepsPosition(int recNo)
    {
        lines->setRecNo(recNo);
        const std::string key = currentKey();
        lines->edit();
        lines->fieldByName(QStringLiteral("BEDRAG"))->setAsInteger(recNo);
        lines->post();
        EXPECT_EQ(currentKey(), key);
        EXPECT_EQ(lines->recNo(), recNo) << "after posting row " << recNo;
    }

    std::unique_ptr<TTable> master;
    std::unique_ptr<TTable> lines;
    TDataSource masterSource;
};

using TableKeysTest = OnEachDriver<TableKeysFixture>;

TEST_P(TableKeysTest, PositionsOfTheWholeTableFollowTheIndexWithNullsFirst)
{
    expectPositionsMatch(expectedKeys(QVariant()));
    for (int recNo : {1, NullLines, NullLines + 1, 200, Lines})
        expectPostKeepsPosition(recNo);
}

TEST_P(TableKeysTest, PositionsOfALinkedRangeFollowTheMasterAsItMoves)
{
    link(7);
    expectPositionsMatch(expectedKeys(7));
    expectPostKeepsPosition(250);
    master->next();
    EXPECT_EQ(master->fieldByName(QStringLiteral("ID"))->asInteger(), 8);
    const std::vector<std::string> of8 = expectedKeys(8);
    expectPositionsMatch(of8);
    expectPostKeepsPosition(static_cast<int>(of8.size()));
}

TEST_P(TableKeysTest, AKeySearchFindsTheRowsPlaceBeyondTheKeysRead)
{
    const std::vector<std::string> all = expectedKeys(QVariant());
    ASSERT_TRUE(lines->findKey({8}));
    const std::vector<std::string> of7 = expectedKeys(7);
    EXPECT_EQ(lines->recNo(), NullLines + static_cast<int>(of7.size()) + 1);
    EXPECT_EQ(currentKey(), all[static_cast<size_t>(NullLines + of7.size())]);
    lines->next();
    EXPECT_EQ(currentKey(), all[static_cast<size_t>(NullLines + of7.size() + 1)]);
}

TEST_P(TableKeysTest, RowsStoredElsewhereShowAfterARefreshAndAnAppendStandsLast)
{
    link(8);
    lines->setRecNo(100);
    exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING) VALUES (8, 'other')"));
    lines->refresh();
    const int stored = static_cast<int>(expectedKeys(8).size());
    ASSERT_GT(stored, 100);
    expectPositionsMatch(expectedKeys(8));

    lines->append();
    lines->fieldByName(QStringLiteral("OMSCHRIJVING"))->setAsString(QStringLiteral("mine"));
    lines->post();
    EXPECT_EQ(lines->recNo(), stored + 1);
    EXPECT_EQ(lines->recordCount(), stored + 1);
    lines->next();
    EXPECT_TRUE(lines->eof());
}

// From the last row backwards the rows come in reverse order, also where the range's order
// values are null for most of its rows, across the chunks read from either end, and within a
// taxpayer's range.
TEST_P(TableKeysTest, FromTheLastRowBackTheRowsComeInReverseOrder)
{
    exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < 600; ++i)
        exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (OMSCHRIJVING) VALUES (?1)"), {QStringLiteral("loose %1").arg(i)});
    exec(QStringLiteral("COMMIT"));
    lines->refresh();
    const auto walkBack = [&](const QVariant &taxpayer) {
        SCOPED_TRACE(taxpayer.toString().toStdString());
        std::vector<std::string> expected = expectedKeys(taxpayer);
        std::reverse(expected.begin(), expected.end());
        lines->last();
        std::vector<std::string> walked;
        for (; !lines->bof(); lines->prior()) {
            walked.push_back(currentKey());
            ASSERT_EQ(lines->recNo(), static_cast<int>(expected.size() - walked.size() + 1)) << currentKey();
        }
        EXPECT_EQ(walked, expected);
    };
    walkBack(QVariant());
    link(7);
    walkBack(7);
}

TEST_P(TableKeysTest, TheLastRowFollowsRowsStoredHereAndElsewhere)
{
    link(8);
    lines->last();
    const std::vector<std::string> before = expectedKeys(8);
    EXPECT_EQ(currentKey(), before.back());
    EXPECT_EQ(lines->recNo(), static_cast<int>(before.size()));

    exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING) VALUES (8, 'other')"));
    lines->refresh();
    EXPECT_EQ(lines->recordCount(), static_cast<int>(before.size()) + 1);
    lines->first();
    lines->last();
    EXPECT_EQ(currentKey(), "other");

    lines->append();
    lines->fieldByName(QStringLiteral("OMSCHRIJVING"))->setAsString(QStringLiteral("mine"));
    lines->post();
    lines->first();
    lines->last();
    EXPECT_EQ(currentKey(), "mine");
    EXPECT_EQ(lines->recNo(), static_cast<int>(before.size()) + 2);
    lines->prior();
    EXPECT_EQ(currentKey(), "other");
}

// Numbered from the end, a refresh after another writer deleted the current row and most of
// the range stands on the first row left, and knows where that is: its number, and a walk on
// through the rows that are left.
TEST_P(TableKeysTest, ARefreshAfterTheRangeShrankUnderARowNumberedFromTheEndStandsOnTheFirstLeft)
{
    link(8);
    const std::vector<std::string> before = expectedKeys(8);
    lines->last();
    for (int i = 0; i < 20; ++i)
        lines->prior();
    ASSERT_EQ(currentKey(), before.at(before.size() - 21));

    exec(QStringLiteral("DELETE FROM Pga_Durfkapitaal WHERE ID = 8 AND ROW_KEY NOT IN "
                        "(SELECT ROW_KEY FROM Pga_Durfkapitaal WHERE ID = 8 ORDER BY ROW_KEY DESC LIMIT 3)"));
    lines->refresh();
    const std::vector<std::string> left = expectedKeys(8);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(currentKey(), left.at(0));
    EXPECT_EQ(lines->recNo(), 1);
    std::vector<std::string> walked{currentKey()};
    for (lines->next(); !lines->eof(); lines->next())
        walked.push_back(currentKey());
    EXPECT_EQ(walked, left);
}

// The table's own posts and deletes leave the range as the database has it, whatever part
// of the range was read (from the start, from the end, only counted): ranges of every size
// across the first chunks. Deleting the last rows and storing a new one matters most: the
// engine may give the new row the key of a row just deleted.
TEST_P(TableKeysTest, OwnPostsAndDeletesLeaveTheRangeAsStoredAtEverySize)
{
    const auto add = [&](const QString &text) {
        lines->append();
        lines->fieldByName(QStringLiteral("OMSCHRIJVING"))->setAsString(text);
        lines->post();
        EXPECT_EQ(currentKey(), text.toStdString());
    };
    enum class Read { Start, End, Count };
    int taxpayer = 100;
    for (int size = 1; size <= 20; ++size) {
        for (const Read read : {Read::Start, Read::End, Read::Count}) {
            ++taxpayer;
            SCOPED_TRACE(std::to_string(size) + " lines, read " + std::to_string(static_cast<int>(read)));
            exec(QStringLiteral("INSERT INTO Belplichtige (ID) VALUES (?1)"), {taxpayer});
            for (int i = 0; i < size; ++i)
                exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING) VALUES (?1, ?2)"),
                     {taxpayer, QStringLiteral("%1 line %2").arg(taxpayer).arg(i)});
            link(taxpayer);
            if (read == Read::End)
                lines->last();
            if (read == Read::Count) {
                EXPECT_EQ(lines->recordCount(), size);
            }
            for (int i = 0; read != Read::Count && i < std::min(size, 2); ++i) {
                lines->last();
                lines->deleteRecord();
            }
            add(QStringLiteral("%1 new").arg(taxpayer));
            lines->edit();
            lines->fieldByName(QStringLiteral("BEDRAG"))->setAsInteger(size);
            lines->post();
            add(QStringLiteral("%1 newer").arg(taxpayer));
            const std::vector<std::string> expected = expectedKeys(taxpayer);
            EXPECT_EQ(lines->recNo(), static_cast<int>(expected.size()));
            std::vector<std::string> back;
            for (; !lines->bof(); lines->prior())
                back.push_back(currentKey());
            EXPECT_EQ(back, std::vector<std::string>(expected.rbegin(), expected.rend()));
            expectPositionsMatch(expected);
            if (HasFailure())
                return;
        }
    }
}

// What the table keeps across its own writes is dropped when it may not hold: another
// program stored a row meanwhile, another table on the same connection removed one, or the
// transaction the table's writes ran in was undone.
TEST_P(TableKeysTest, OwnWritesKeepNothingOthersChangedOrThatWasUndone)
{
    link(8);
    lines->last();
    const auto add = [&](const QString &text) {
        lines->append();
        lines->fieldByName(QStringLiteral("OMSCHRIJVING"))->setAsString(text);
        lines->post();
    };
    exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING) VALUES (8, 'other')"));
    add(QStringLiteral("mine"));
    {
        SCOPED_TRACE("a row stored by another program");
        expectPositionsMatch(expectedKeys(8));
    }

    std::unique_ptr<TTable> second = table(QStringLiteral("Pga_Durfkapitaal"), LossLinesIndex);
    second->open();
    ASSERT_TRUE(second->findKey({8}));
    second->deleteRecord();
    second->close();
    add(QStringLiteral("after the other table"));
    {
        SCOPED_TRACE("a row deleted by another table");
        expectPositionsMatch(expectedKeys(8));
    }

    lines->last();
    const std::shared_ptr<SqlDriver> connection = Session().database(Alias);
    EXPECT_THROW(connection->transaction([&] {
        add(QStringLiteral("undone"));
        lines->last();
        lines->deleteRecord();
        lines->last();
        lines->deleteRecord();
        throw EDatabaseError(QStringLiteral("undo"));
    }),
                 EDatabaseError);
    add(QStringLiteral("after the undo"));
    SCOPED_TRACE("writes undone");
    expectPositionsMatch(expectedKeys(8));
}

// A count up to a limit reads no further than the limit and is the real count below it, also
// with a new row pending and after the table's own writes.
TEST_P(TableKeysTest, ACountUpToALimitIsExactBelowIt)
{
    link(7);
    const int n = static_cast<int>(expectedKeys(7).size());
    ASSERT_GT(n, 20);
    EXPECT_EQ(lines->displayRecordCountUpTo(20), 20);
    EXPECT_EQ(lines->displayRecordCountUpTo(n + 5), n);
    EXPECT_EQ(lines->displayRecordCountUpTo(n), n);
    lines->append();
    EXPECT_EQ(lines->displayRecordCountUpTo(n + 5), n + 1);
    lines->fieldByName(QStringLiteral("OMSCHRIJVING"))->setAsString(QStringLiteral("mine"));
    lines->post();
    lines->first();
    lines->deleteRecord();
    lines->deleteRecord();
    EXPECT_EQ(lines->displayRecordCountUpTo(n + 5), n - 1);
    master->next();
    master->prior();
    EXPECT_EQ(lines->displayRecordCountUpTo(n - 1), n - 1);
    EXPECT_EQ(lines->displayRecordCountUpTo(n + 5), n - 1);
    EXPECT_EQ(lines->recordCount(), n - 1);
}

// The connection lends its prepared statements out: the same text used twice at once gives
// two cursors, and a statement that failed is fit for the next use.
TEST_P(TableKeysTest, TheSameStatementTwiceAtOnceRunsTwoCursors)
{
    const std::shared_ptr<SqlDriver> db = connect();
    const QString sql = QStringLiteral("SELECT ID FROM Belplichtige ORDER BY ID");
    for (int round = 0; round < 2; ++round) {
        auto outer = db->prepare(sql);
        ASSERT_TRUE(outer->step());
        auto inner = db->prepare(sql);
        ASSERT_TRUE(inner->step());
        ASSERT_TRUE(inner->step());
        EXPECT_EQ(inner->value(0).toInt(), 8);
        EXPECT_EQ(outer->value(0).toInt(), 7);
        ASSERT_TRUE(outer->step());
        EXPECT_EQ(outer->value(0).toInt(), 8);
    }
    const QString insert = QStringLiteral("INSERT INTO Belplichtige (ID) VALUES (%1)").arg(db->dialect().placeholder(1));
    EXPECT_THROW(db->execute(insert, {7}), EDatabaseError);
    EXPECT_EQ(db->execute(insert, {9}), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Belplichtige")).toInt(), 3);
}

// A statement still lent out when a burst of one-off statements empties the connection's
// cache goes back to it afterwards and serves the next use of its text.
TEST_P(TableKeysTest, AStatementLentOutOutlivesTheCacheBeingEmptied)
{
    const std::shared_ptr<SqlDriver> db = connect();
    const QString sql = QStringLiteral("SELECT ID FROM Belplichtige ORDER BY ID");
    auto held = db->prepare(sql);
    ASSERT_TRUE(held->step());
    for (int n = 0; n < 200; ++n) {
        auto once = db->prepare(QStringLiteral("SELECT %1").arg(n));
        ASSERT_TRUE(once->step());
        EXPECT_EQ(once->value(0).toInt(), n);
    }
    held.reset();
    for (int round = 0; round < 2; ++round) {
        auto again = db->prepare(sql);
        ASSERT_TRUE(again->step());
        EXPECT_EQ(again->value(0).toInt(), 7);
    }
}

// Table descriptions are kept by the connection, but not past a change of the schema made
// by another program.
TEST_P(TableKeysTest, ATableSeesAnIndexMadeElsewhereSinceItsLastOpen)
{
    lines->close();
    lines->setIndexName(QStringLiteral("Extra"));
    EXPECT_THROW(lines->open(), EDatabaseError);
    exec(QStringLiteral("CREATE INDEX \"Pga_Durfkapitaal__Extra\" ON Pga_Durfkapitaal (OMSCHRIJVING)"));
    lines->open();
    lines->last();
    EXPECT_EQ(currentKey(), "line 99");
}

// Another program adds a line that sorts first and removes one further on while this table
// walks its rows: the walk shows no row twice and misses none of those that stayed.
TEST_P(TableKeysTest, AWalkShowsEachRowOnceWhileAnotherProgramChangesTheTable)
{
    const std::vector<std::string> before = expectedKeys(QVariant());
    lines->first();
    std::vector<std::string> walked{currentKey()};
    lines->next();
    walked.push_back(currentKey());
    exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ROW_KEY, ID, OMSCHRIJVING) VALUES (0, NULL, 'first')"));
    exec(QStringLiteral("DELETE FROM Pga_Durfkapitaal WHERE OMSCHRIJVING = ?1"), {QString::fromStdString(before.at(100))});
    for (lines->next(); !lines->eof(); lines->next())
        walked.push_back(currentKey());

    std::vector<std::string> sorted = walked;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a row shown twice";
    for (size_t i = 0; i < before.size(); ++i) {
        if (i != 100) {
            EXPECT_NE(std::find(walked.begin(), walked.end(), before[i]), walked.end()) << before[i];
        }
    }
}

DURF_ON_EACH_DRIVER(TableKeysTest);
