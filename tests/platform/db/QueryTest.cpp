// SPDX-License-Identifier: MIT
#include "support/DbFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <optional>
#include <vector>

namespace {
// The totals statement exactly as the module issues it.
void setTotalsStatement(TQuery &q)
{
    // Clearing first lets the statement replace whatever text the query held; append() alone would
    // add to it.
    q.sql().clear();
    q.sql().append(QStringLiteral("UPDATE \"Tot_Pga.db\" SET Durfkapitaal = (SELECT SUM (BEDRAG) FROM \"Pga_Durfkapitaal.db\""));
    // The same name stands in the inner and the outer WHERE, so the sum and the row it goes to
    // cannot be for different taxpayers.
    q.sql().append(QStringLiteral("WHERE ID = :IDD) WHERE ID = :IDD"));
}
} // namespace

class QueryFixture : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        query.setDatabaseName(Alias);
    }
    void TearDown() override
    {
        // The query is a member and outlives TearDown, so it is closed by hand before the base
        // fixture takes the database away.
        query.close();
        DbFixture::TearDown();
    }
    TQuery query;
};

using QueryTest = OnEachDriver<QueryFixture>;

TEST_P(QueryTest, OneNameUsedTwiceIsOneParameter)
{
    setTotalsStatement(query);
    EXPECT_EQ(query.paramCount(), 1);
    // Comparing addresses shows that both spellings reach the same parameter object, not two that
    // happen to be equal. ID, a column in the text and the start of IDD, is no parameter.
    EXPECT_EQ(&query.paramByName(QStringLiteral("idd")), &query.paramByName(QStringLiteral("IDD")));
    EXPECT_THROW(query.paramByName(QStringLiteral("ID")), EDatabaseError);
}

// A query is given one text after another; the parameters are always those of the text now.
TEST_P(QueryTest, TheParametersAreThoseOfTheCurrentText)
{
    setTotalsStatement(query);
    query.paramByName(QStringLiteral("IDD")).setAsInteger(7);
    query.sql().clear();
    query.sql().append(QStringLiteral("DELETE FROM \"Tot_Pga.db\" WHERE ID = :WEG AND DURFKAPITAAL = :BEDRAG"));
    EXPECT_EQ(query.paramCount(), 2);
    EXPECT_THROW(query.paramByName(QStringLiteral("IDD")), EDatabaseError);
    query.paramByName(QStringLiteral("WEG")).setAsInteger(7);
    // Writes into the existing line, without clear() or append(). The parameters must follow such
    // a change as well: BEDRAG disappears and WEG stays.
    query.sql().last() = QStringLiteral("DELETE FROM \"Tot_Pga.db\" WHERE ID = :WEG");
    EXPECT_EQ(query.paramCount(), 1);
    EXPECT_THROW(query.paramByName(QStringLiteral("BEDRAG")), EDatabaseError);
    exec(QStringLiteral("INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES (7, 10000)"));
    // WEG got its 7 under the previous text and is not set again. One deleted row shows that a
    // parameter present in both texts keeps its value.
    query.execSQL();
    EXPECT_EQ(query.rowsAffected(), 1);
}

TEST_P(QueryTest, AParameterWithoutValueIsRefused)
{
    setTotalsStatement(query);
    try {
        query.execSQL();
        ADD_FAILURE() << "ran without a value";
    } catch (const EDatabaseError &e) {
        // The message names the parameter, so the caller can tell which value is missing. The
        // statement is refused and does not run with an empty value.
        EXPECT_EQ(e.message(), QStringLiteral("No value for parameter 'IDD'"));
    }
}

// One run of the totals statement. An amount of nullopt becomes a line with an empty BEDRAG, which
// is not the same as having no line.
struct TotalsCase {
    const char *name;
    std::vector<std::optional<qint64>> amounts; // loss lines of taxpayer 7, ten-thousandths
    std::optional<qint64> expected;             // DURFKAPITAAL afterwards; nullopt = empty
};

class TotalsStatementTest : public OnEachDriverWith<QueryFixture, TotalsCase> {};

TEST_P(TotalsStatementTest, SetsTheSumForTheIdAndNothingElse)
{
    // No case expects the 990000 of taxpayer 7, so a total left untouched fails. Taxpayer 8 has a
    // line of 50000 under a total of 120000; if the statement reached that row, the total would
    // change to 50000.
    exec(QStringLiteral("INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES (7, 990000), (8, 120000)"));
    exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, BEDRAG) VALUES (8, 50000)"));
    // An empty QVariant is bound as NULL.
    for (const auto &a : testCase().amounts)
        exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, BEDRAG) VALUES (7, ?1)"), {a ? QVariant(*a) : QVariant()});
    setTotalsStatement(query);
    query.paramByName(QStringLiteral("IDD")).setAsInteger(7);
    query.execSQL();
    EXPECT_EQ(query.rowsAffected(), 1);
    const QVariant total = scalar(QStringLiteral("SELECT DURFKAPITAAL FROM Tot_Pga WHERE ID = 7"));
    // SUM over no lines, or over empty amounts only, gives NULL and not 0, so the total becomes
    // empty. One empty amount beside 50000 is passed over and leaves 50000.
    if (testCase().expected)
        EXPECT_EQ(total.toLongLong(), *testCase().expected);
    else
        EXPECT_TRUE(total.isNull()) << total.toString().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT DURFKAPITAAL FROM Tot_Pga WHERE ID = 8")).toLongLong(), 120000);
}

// In ten-thousandths, 3000000 and 7010000 are 300 and 701, which makes 10010000, or 1001. The
// negative case mirrors it.
DURF_CASES_ON_EACH_DRIVER(
    Lines, TotalsStatementTest,
    ::testing::Values(TotalsCase{"TwoLines", {3000000, 7010000}, 10010000},
                      TotalsCase{"NegativeLines", {-3000000, -7010000}, -10010000},
                      TotalsCase{"EmptyAmountAddsNothing", {std::nullopt, 50000}, 50000},
                      TotalsCase{"NoLinesGiveAnEmptyTotal", {}, std::nullopt},
                      TotalsCase{"OnlyEmptyAmountsGiveAnEmptyTotal", {std::nullopt}, std::nullopt}),
    [](const auto &c) { return c.name; });

TEST_P(QueryTest, TotalsStatementCreatesNoRowForATaxpayerWithout)
{
    exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, BEDRAG) VALUES (7, 50000)"));
    setTotalsStatement(query);
    query.paramByName(QStringLiteral("IDD")).setAsInteger(7);
    // An UPDATE that finds no row is no error. Only rowsAffected() tells the caller that the total
    // was not stored anywhere.
    query.execSQL();
    EXPECT_EQ(query.rowsAffected(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Tot_Pga")).toInt(), 0);
}

TEST_P(QueryTest, ValuesAreBoundNeverPastedIntoTheText)
{
    exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM) VALUES (7, 'Jansen')"));
    query.sql().append(QStringLiteral("UPDATE \"Belplichtige.db\" SET CORRESP_NAAM = :NAAM WHERE ID = :ID"));
    // Pasted into the text, the quote would end the literal and the rest would run as SQL. Bound,
    // the whole string arrives as the name, character for character.
    query.paramByName(QStringLiteral("NAAM")).setAsString(QStringLiteral("x'; DELETE FROM Belplichtige--"));
    query.paramByName(QStringLiteral("ID")).setAsInteger(7);
    query.execSQL();
    EXPECT_EQ(scalar(QStringLiteral("SELECT CORRESP_NAAM FROM Belplichtige")).toString(),
              QStringLiteral("x'; DELETE FROM Belplichtige--"));
}

TEST_P(QueryTest, ASelectShowsItsRowsReadOnly)
{
    exec(QStringLiteral("INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES (7, 10000), (8, 20000), (9, 30000)"));
    // The table name is written in another case and with another spelling of the extension than
    // elsewhere, and must still lead to the same table.
    query.sql().append(QStringLiteral("SELECT ID, DURFKAPITAAL FROM \"tot_pga.DB\" WHERE ID >= :VAN ORDER BY ID"));
    query.paramByName(QStringLiteral("VAN")).setAsInteger(8);
    query.open();
    EXPECT_EQ(query.recordCount(), 2);
    EXPECT_EQ(query.fieldByName(QStringLiteral("ID"))->asInteger(), 8);
    query.next();
    // Of 7, 8 and 9 the condition keeps 8 and 9; the second row's stored 30000 reads as 3 through
    // the field.
    EXPECT_EQ(query.fieldByName(QStringLiteral("DURFKAPITAAL"))->asInteger(), 3);
    EXPECT_THROW(query.edit(), EDatabaseError);
}

// A statement that must fail, with the kind the driver should assign and a fragment of the message
// that both engines share.
struct EngineErrorCase {
    const char *name;
    const char *sql;
    DbErrorKind kind;
    const char *inMessage; // the engine's own words
};

class EngineErrorTest : public OnEachDriverWith<QueryFixture, EngineErrorCase> {};

TEST_P(EngineErrorTest, CarriesItsKindAndTheEnginesMessage)
{
    // Gives the DuplicateKey case a row 7 to collide with; the other cases do not use it.
    exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM) VALUES (7, 'Jansen')"));
    query.sql().append(QString::fromLatin1(testCase().sql));
    try {
        query.execSQL();
        ADD_FAILURE() << "the statement ran";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.kind(), testCase().kind) << e.message().toStdString();
        // Case is ignored because the engines differ in it: SQLite writes UNIQUE in capitals,
        // PostgreSQL in small letters.
        EXPECT_TRUE(e.message().contains(QString::fromLatin1(testCase().inMessage), Qt::CaseInsensitive)) << e.message().toStdString();
        EXPECT_NE(e.nativeCode(), 0);
    }
}

DURF_CASES_ON_EACH_DRIVER(
    Statements, EngineErrorTest,
    ::testing::Values(
        EngineErrorCase{"MissingTable", "UPDATE \"Bestaatniet.db\" SET X = 1", DbErrorKind::MissingObject, "Bestaatniet"},
        EngineErrorCase{"MissingColumn", "UPDATE \"Tot_Pga.db\" SET GEEN_KOLOM = 1", DbErrorKind::MissingObject, "GEEN_KOLOM"},
        EngineErrorCase{"MissingInsertColumn", "INSERT INTO \"Tot_Pga.db\" (GEEN_KOLOM) VALUES (1)",
                        DbErrorKind::MissingObject, "GEEN_KOLOM"},
        EngineErrorCase{"DuplicateKey", "INSERT INTO \"Belplichtige.db\" (ID) VALUES (7)", DbErrorKind::Constraint, "UNIQUE"},
        EngineErrorCase{"Syntax", "UPDAT Tot_Pga SET ID = 1", DbErrorKind::Other, "syntax error"}),
    [](const auto &c) { return c.name; });

TEST_P(QueryTest, AnEngineErrorKeepsItsKindWhenStoredAndRaisedLater)
{
    query.sql().append(QStringLiteral("UPDATE \"Bestaatniet.db\" SET X = 1"));
    std::unique_ptr<Exception> stored;
    try {
        query.execSQL();
    } catch (const Exception &e) {
        // The catch is by the base type, so clone() has to copy the actual exception; a plain copy
        // of e would lose the kind.
        stored = e.clone();
    }
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->className(), QStringLiteral("EDBEngineError"));
    try {
        // raise() must throw the derived type again. Anything else would pass this handler by and
        // fail the test as an unexpected exception.
        stored->raise();
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::MissingObject);
        EXPECT_EQ(e.message(), stored->message());
    }
}

DURF_ON_EACH_DRIVER(QueryTest);
