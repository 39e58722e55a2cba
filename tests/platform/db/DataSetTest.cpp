// SPDX-License-Identifier: MIT
#include "support/DbFixture.h"

#include "data/Schema.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/SqlDriver.h"
#include "platform/db/Table.h"

#include <QStringList>

namespace {
// Checks how a data set goes through opening, editing, inserting, posting, cancelling, deleting
// and refreshing, on each driver. The main fixture ties a table, three fields and a data source
// together and lets their handlers append to one log, with state changes written as the names
// given here. Rows are seeded and counted with plain SQL, so a test can compare what the objects
// report with what the database holds. A typical test seeds, opens quietly, acts, and then checks
// the log, the fields and the stored rows. A last test covers calculated fields on a table of its
// own.
QString stateName(TDataSetState s)
{
    switch (s) {
    case TDataSetState::dsInactive: return QStringLiteral("Inactive");
    case TDataSetState::dsBrowse: return QStringLiteral("Browse");
    case TDataSetState::dsEdit: return QStringLiteral("Edit");
    case TDataSetState::dsInsert: return QStringLiteral("Insert");
    case TDataSetState::dsSetKey: return QStringLiteral("SetKey");
    default: return QStringLiteral("Other");
    }
}
} // namespace

// The loss-lines table with persistent fields and a data source, every event logged. A
// trigger on the second connection counts the rows the engine writes.
class DataSetFixture : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        countWrites(QStringLiteral("Pga_Durfkapitaal"));
        // From here on a row described as "weiger" is refused with this message; the failed-post
        // test depends on it.
        refuseDescription(QStringLiteral("weiger"), QStringLiteral("regel geweigerd"));
        table_ = table(QStringLiteral("Pga_Durfkapitaal"), LossLinesIndex);
        for (auto *f : std::initializer_list<TField *>{&id, &description, &amount})
            f->setDataSet(table_.get());
        id.setFieldName(QStringLiteral("ID"));
        description.setFieldName(QStringLiteral("OMSCHRIJVING"));
        description.setSize(70);
        amount.setFieldName(QStringLiteral("BEDRAG"));
        amount.setCurrency(false);
        source.setDataSet(table_.get());

        // Makes a handler that logs a fixed text. The pointer is copied into the handler, which is
        // fine for string literals, as they last for the whole run.
        auto logged = [this](const char *name) { return [this, name](TDataSet *) { log << QString::fromLatin1(name); }; };
        t().onNewRecord = logged("OnNewRecord");
        t().beforeInsert = logged("BeforeInsert");
        t().afterInsert = logged("AfterInsert");
        t().beforeEdit = logged("BeforeEdit");
        t().afterEdit = logged("AfterEdit");
        // Taking the count of written rows inside the event shows on which side of the write the
        // event runs.
        t().beforePost = [this](TDataSet *) { log << QStringLiteral("BeforePost writes=%1").arg(writes()); };
        t().afterPost = [this](TDataSet *) { log << QStringLiteral("AfterPost writes=%1").arg(writes()); };
        t().afterDelete = logged("AfterDelete");
        t().afterCancel = logged("AfterCancel");
        source.onStateChange = [this](TDataSource *s) { log << QStringLiteral("State ") + stateName(s->state()); };
        source.onUpdateData = [this](TDataSource *) { log << QStringLiteral("OnUpdateData"); };
    }

    void TearDown() override
    {
        // The table is closed while everything is still attached. Source and fields are members
        // that outlive table_.reset(), so they are detached before the table is destroyed.
        t().close();
        source.setDataSet(nullptr);
        for (auto *f : std::initializer_list<TField *>{&id, &description, &amount})
            f->setDataSet(nullptr);
        table_.reset();
        DbFixture::TearDown();
    }

    TTable &t() { return *table_; }
    int writes() { return scalar(QStringLiteral("SELECT COUNT(*) FROM writes")).toInt(); }
    // Stores one row past the data set; raw is in ten-thousandths and an empty optional stores
    // NULL. The insert sets off the counting trigger too, so the counts are wiped and writes()
    // starts from zero for the test.
    void seed(int clientId, const QString &text, std::optional<qint64> raw)
    {
        exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG) VALUES (?1, ?2, ?3)"),
             {clientId, text, raw ? QVariant(*raw) : QVariant()});
        exec(QStringLiteral("DELETE FROM writes"));
    }
    // Opening logs a state change of its own; dropping it leaves only the events of the test's own
    // steps.
    void openQuietly()
    {
        t().open();
        log.clear();
    }
    int storedRows() { return scalar(QStringLiteral("SELECT COUNT(*) FROM Pga_Durfkapitaal")).toInt(); }

    std::unique_ptr<TTable> table_;
    TIntegerField id;
    TStringField description;
    TCurrencyField amount;
    TDataSource source;
    QStringList log;
};

using DataSetTest = OnEachDriver<DataSetFixture>;

TEST_P(DataSetTest, OpenAndCloseReportTheirStates)
{
    EXPECT_EQ(t().state(), TDataSetState::dsInactive);
    // Opened directly and not through openQuietly(), because the state change logged by opening is
    // part of what is compared.
    t().open();
    EXPECT_EQ(t().state(), TDataSetState::dsBrowse);
    EXPECT_TRUE(t().isEmpty());
    EXPECT_EQ(t().recordCount(), 0);
    t().close();
    EXPECT_EQ(log, (QStringList{QStringLiteral("State Browse"), QStringLiteral("State Inactive")}));
}

TEST_P(DataSetTest, EditOnAnEmptySetStartsInserting)
{
    openQuietly();
    // There is no record to edit, so edit() ends up in Insert with an empty record and runs
    // OnNewRecord, just as an append does.
    t().edit();
    EXPECT_EQ(t().state(), TDataSetState::dsInsert);
    EXPECT_TRUE(description.isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("OnNewRecord")));
}

TEST_P(DataSetTest, InsertRunsItsEventsInOrder)
{
    openQuietly();
    t().append();
    // The state is already Insert by the time OnNewRecord runs, and AfterInsert closes the
    // sequence.
    EXPECT_EQ(log, (QStringList{QStringLiteral("BeforeInsert"), QStringLiteral("State Insert"),
                                QStringLiteral("OnNewRecord"), QStringLiteral("AfterInsert")}));
}

TEST_P(DataSetTest, PostRunsItsEventsInOrderAroundTheWrite)
{
    seed(7, QStringLiteral("a"), 10000);
    openQuietly();
    t().edit();
    amount.setAsInteger(5);
    t().post();
    // The count is 0 in BeforePost and 1 in AfterPost, which places the single write between them.
    // OnUpdateData comes ahead of both, and the state is Browse again before AfterPost runs.
    EXPECT_EQ(log, (QStringList{QStringLiteral("BeforeEdit"), QStringLiteral("State Edit"), QStringLiteral("AfterEdit"),
                                QStringLiteral("OnUpdateData"), QStringLiteral("BeforePost writes=0"),
                                QStringLiteral("State Browse"), QStringLiteral("AfterPost writes=1")}));
}

TEST_P(DataSetTest, PostOfAnUnchangedRecordRunsItsEventsButWritesOnlyANewOne)
{
    seed(7, QStringLiteral("a"), 10000);
    openQuietly();
    t().edit();
    t().post();
    EXPECT_EQ(writes(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("AfterPost writes=0")));

    // A new record is written even with no field filled in. The unchanged edit above added nothing
    // to the count, so writes() is 1 here.
    t().append();
    t().post();
    EXPECT_EQ(storedRows(), 2);
    EXPECT_EQ(writes(), 1);
}

TEST_P(DataSetTest, CancelRestoresOrDropsThePendingRecord)
{
    seed(7, QStringLiteral("a"), 10000);
    openQuietly();
    t().edit();
    description.setAsString(QStringLiteral("veranderd"));
    t().cancel();
    EXPECT_EQ(description.asString(), QStringLiteral("a"));
    t().append();
    description.setAsString(QStringLiteral("nieuw"));
    // The new record was never stored, so cancelling drops it and the fields show row "a" again.
    t().cancel();
    EXPECT_EQ(t().state(), TDataSetState::dsBrowse);
    EXPECT_EQ(storedRows(), 1);
    EXPECT_EQ(writes(), 0);
    t().cancel(); // browsing: nothing to do
    EXPECT_EQ(description.asString(), QStringLiteral("a"));
}

TEST_P(DataSetTest, DeleteWhileInsertingOnlyDiscardsTheNewRecord)
{
    seed(7, QStringLiteral("a"), 10000);
    openQuietly();
    t().append();
    description.setAsString(QStringLiteral("nieuw"));
    // The pending record has not reached the database, so this works like a cancel: the seeded row
    // stays, AfterDelete does not run and the fields return to "a".
    t().deleteRecord();
    EXPECT_EQ(storedRows(), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("AfterDelete")));
    EXPECT_EQ(description.asString(), QStringLiteral("a"));
}

TEST_P(DataSetTest, DeleteRemovesTheCurrentRowAndStandsOnTheNext)
{
    seed(7, QStringLiteral("a"), 10000);
    seed(7, QStringLiteral("b"), 20000);
    seed(7, QStringLiteral("c"), 30000);
    openQuietly();
    // Moves to "b", which has a neighbour on either side, so ending on "c" proves that the next
    // row is taken and not the previous one.
    t().next();
    t().deleteRecord();
    EXPECT_EQ(description.asString(), QStringLiteral("c"));
    EXPECT_EQ(t().recordCount(), 2);
    EXPECT_EQ(storedRows(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("AfterDelete")));
}

// inserting chooses append() over edit(), changed tells whether a field is set before the refresh,
// and rowsAfter counts the stored rows, the one seeded row included.
struct RefreshCase {
    const char *name;
    bool inserting;
    bool changed;
    int rowsAfter;
};

class DataSetRefreshTest : public OnEachDriverWith<DataSetFixture, RefreshCase> {};

TEST_P(DataSetRefreshTest, EndsThePendingRecordFirst)
{
    const RefreshCase c = testCase();
    seed(7, QStringLiteral("a"), 10000);
    openQuietly();
    if (c.inserting)
        t().append();
    else
        t().edit();
    if (c.changed)
        description.setAsString(QStringLiteral("nieuw"));
    // The refresh has to settle the pending record by itself: a changed one is posted, an
    // untouched one is dropped without a write.
    t().refresh();
    EXPECT_EQ(t().state(), TDataSetState::dsBrowse);
    EXPECT_EQ(storedRows(), c.rowsAfter);
    EXPECT_EQ(writes(), c.changed ? 1 : 0);
    EXPECT_EQ(description.asString(), c.changed ? QStringLiteral("nieuw") : QStringLiteral("a"));
}

// A changed append takes the table from one row to two. A changed edit rewrites the seeded row, so
// the number of rows stays at one while a write is still counted.
DURF_CASES_ON_EACH_DRIVER(Pending, DataSetRefreshTest,
                         ::testing::Values(RefreshCase{"ChangedNewRecordIsPosted", true, true, 2},
                                           RefreshCase{"UntouchedNewRecordIsDropped", true, false, 1},
                                           RefreshCase{"ChangedEditIsPosted", false, true, 1},
                                           RefreshCase{"UnchangedEditIsDropped", false, false, 1}),
                         [](const auto &c) { return c.name; });

TEST_P(DataSetTest, RefreshReadsWhatOthersStoredAndKeepsTheCurrentRow)
{
    seed(7, QStringLiteral("a"), 10000);
    seed(7, QStringLiteral("b"), 20000);
    openQuietly();
    t().next();
    // This row sorts ahead of the others and pushes "b" from place 2 to place 3. Still standing on
    // "b" afterwards means that the refresh found the row itself again and did not just return to
    // the old position.
    exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING) VALUES (6, 'ervoor')"));
    exec(QStringLiteral("UPDATE Pga_Durfkapitaal SET BEDRAG = 25000 WHERE OMSCHRIJVING = 'b'"));
    t().refresh();
    EXPECT_EQ(description.asString(), QStringLiteral("b"));
    EXPECT_EQ(amount.asCurrency(), Currency::fromRaw(25000));
    EXPECT_EQ(t().recordCount(), 3);
    EXPECT_EQ(t().recNo(), 3);
}

// Whatever the handler before the commit makes of the row is what the fields show after it.
TEST_P(DataSetTest, APostShowsTheRowAsCommitted)
{
    seed(7, QStringLiteral("a"), 10000);
    openQuietly();
    // The handler changes the description after the row is written and before the commit. The
    // fields can show the suffix only if the post reads the row back.
    t().beforeCommit = [](TDataSet *) {
        Session().database(Alias)->execute(
            QStringLiteral("UPDATE Pga_Durfkapitaal SET OMSCHRIJVING = OMSCHRIJVING || ' bijgewerkt' WHERE ID = 7"), {});
    };
    t().edit();
    amount.setAsInteger(2);
    t().post();
    EXPECT_EQ(description.asString(), QStringLiteral("a bijgewerkt"));
    EXPECT_EQ(amount.asInteger(), 2);

    t().append();
    // Without ID 7 the WHERE in the handler would pass the new record by. The handler also runs
    // for this post and touches "a" again, which then carries the suffix twice, so only the new
    // row is checked.
    id.setAsInteger(7);
    description.setAsString(QStringLiteral("b"));
    t().post();
    EXPECT_EQ(description.asString(), QStringLiteral("b bijgewerkt"));
    EXPECT_EQ(t().recordCount(), 2);
}

TEST_P(DataSetTest, AFailedPostGoesToOnPostErrorThenToTheCallerAndKeepsTheRecord)
{
    openQuietly();
    QString handled;
    // The action arrives as daFail and is left that way, so the error goes on to the caller after
    // the handler has seen it.
    t().onPostError = [&](TDataSet *, EDatabaseError &e, TDataAction &action) {
        handled = e.message();
        EXPECT_EQ(action, TDataAction::daFail);
    };
    t().append();
    id.setAsInteger(7);
    description.setAsString(QStringLiteral("weiger"));
    amount.setAsString(QStringLiteral("12,5"));
    try {
        t().post();
        ADD_FAILURE() << "the refused row was stored";
    } catch (const EDatabaseError &e) {
        // Looks for the text within the message, so words a driver puts around it do not matter.
        EXPECT_TRUE(e.message().contains(QStringLiteral("regel geweigerd"))) << e.message().toStdString();
    }
    EXPECT_TRUE(handled.contains(QStringLiteral("regel geweigerd")));
    // The refused record stays pending with all its values, still in Insert, so the user's input
    // is not lost.
    EXPECT_EQ(t().state(), TDataSetState::dsInsert);
    EXPECT_EQ(description.asString(), QStringLiteral("weiger"));
    EXPECT_EQ(amount.asCurrency(), Currency::fromRaw(125000));
    EXPECT_FALSE(log.contains(QStringLiteral("AfterPost writes=1")));

    // Correcting the description alone is enough to post; the ID and the amount of 125000 were
    // kept from the failed attempt.
    description.setAsString(QStringLiteral("goed"));
    t().post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT BEDRAG FROM Pga_Durfkapitaal WHERE OMSCHRIJVING = 'goed'")).toLongLong(), 125000);
}

TEST_P(DataSetTest, OnValidateSeesTheNewValueAndARefusalKeepsTheOldOne)
{
    seed(7, QStringLiteral("a"), 10000);
    openQuietly();
    std::vector<Currency> seen;
    // While this handler runs the field already gives the proposed value; throwing refuses it and
    // brings the former one back.
    amount.onValidate = [&](TField *f) {
        seen.push_back(f->asCurrency());
        if (f->asCurrency() > Currency::fromUnits(100))
            throw Exception(QStringLiteral("te groot"));
    };
    t().edit();
    amount.setAsInteger(50);
    // 120 is over the limit of 100. The field must fall back to 50, the last value accepted in
    // this edit, and not to the stored 1.
    EXPECT_THROW(amount.setAsInteger(120), Exception);
    EXPECT_EQ(amount.asCurrency(), Currency::fromUnits(50));
    EXPECT_EQ(seen, (std::vector<Currency>{Currency::fromUnits(50), Currency::fromUnits(120)}));
}

TEST_P(DataSetTest, WritesOutsideEditingAreRefused)
{
    seed(7, QStringLiteral("a"), 10000);
    openQuietly();
    try {
        // The record is only being browsed here, so the assignment must throw and leave "a" in
        // place.
        description.setAsString(QStringLiteral("x"));
        ADD_FAILURE() << "a browsing record took a value";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Dataset not in edit or insert mode"));
    }
    EXPECT_EQ(description.asString(), QStringLiteral("a"));
}

TEST_P(DataSetTest, DataSourceHearsMovesAndFieldChanges)
{
    seed(7, QStringLiteral("a"), 10000);
    seed(7, QStringLiteral("b"), 20000);
    openQuietly();
    QStringList changes;
    // A null field means that the record as a whole changed, which is noted as "record".
    source.onDataChange = [&](TDataSource *, TField *f) { changes << (f ? f->fieldName() : QStringLiteral("record")); };
    t().next();
    t().edit();
    description.setAsString(QStringLiteral("c"));
    // Only the first and last notices are compared, which leaves open how many others come between
    // them.
    EXPECT_EQ(changes.first(), QStringLiteral("record"));
    EXPECT_EQ(changes.last(), QStringLiteral("OMSCHRIJVING"));
    t().cancel();
}

TEST_P(DataSetTest, ARowDeletedElsewhereIsReportedAndTheEditKept)
{
    seed(7, QStringLiteral("a"), 10000);
    openQuietly();
    t().edit();
    amount.setAsInteger(3);
    // Removes the row past the data set, so the pending edit no longer has a row to update and the
    // post must fail.
    exec(QStringLiteral("DELETE FROM Pga_Durfkapitaal"));
    EXPECT_THROW(t().post(), EDatabaseError);
    EXPECT_EQ(t().state(), TDataSetState::dsEdit);
    EXPECT_EQ(amount.asInteger(), 3);
    // The edit is given up first, because refresh() would post a changed record and fail in the
    // same way again.
    t().cancel();
    t().refresh();
    EXPECT_TRUE(t().isEmpty());
}

// Tot_Pga with a calculated field: filled on every read of a record, never stored.
using CalcFieldsTest = OnEachDriver<DbFixture>;

TEST_P(CalcFieldsTest, AreFilledOnEveryRecordRead)
{
    exec(QStringLiteral("INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES (7, 10000), (8, 30000)"));
    auto t = table(QStringLiteral("Tot_Pga"), TotalsIndex);
    TIntegerField id;
    id.setFieldName(QStringLiteral("ID"));
    TCurrencyField total;
    total.setFieldName(QStringLiteral("DURFKAPITAAL"));
    TCurrencyField doubled;
    doubled.setFieldName(QStringLiteral("CALC_DUBBEL"));
    doubled.setFieldKind(TFieldKind::fkCalculated);
    for (TField *f : std::initializer_list<TField *>{&id, &total, &doubled})
        f->setDataSet(t.get());
    int calls = 0;
    t->onCalcFields = [&](TDataSet *d) {
        ++calls;
        // This state lets the handler fill the calculated field although the record is not being
        // edited or inserted.
        EXPECT_EQ(d->state(), TDataSetState::dsCalcFields);
        doubled.setAsCurrency(Currency::fromRaw(total.asCurrency().raw() * 2));
    };
    t->open();
    // 10000 is one whole unit, doubled to 2; the next row holds 30000, so 3 becomes 6.
    EXPECT_EQ(doubled.asCurrency(), Currency::fromUnits(2));
    t->next();
    EXPECT_EQ(doubled.asCurrency(), Currency::fromUnits(6));
    exec(QStringLiteral("UPDATE Tot_Pga SET DURFKAPITAAL = 50000 WHERE ID = 8"));
    // How often opening and moving run the handler is left open, so only the increase caused by
    // the refresh counts.
    const int before = calls;
    t->refresh();
    EXPECT_GT(calls, before);
    // The refresh stays on ID 8, where 50000 is now 5 units and doubles to 10.
    EXPECT_EQ(doubled.asCurrency(), Currency::fromUnits(10));
    t->close();
    // The fields are destroyed before t, as they were declared after it, so they are detached
    // while both sides still exist.
    for (TField *f : std::initializer_list<TField *>{&id, &total, &doubled})
        f->setDataSet(nullptr);
}

DURF_ON_EACH_DRIVER(DataSetTest);

DURF_ON_EACH_DRIVER(CalcFieldsTest);
