// SPDX-License-Identifier: MIT
// A table kept to one row per master record: a new row whose range another connection has
// given a row since it was read updates that row, and two such saves at once take turns.
#include "support/DbFixture.h"

#include "data/Schema.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/SqlDriver.h"
#include "platform/db/Table.h"

namespace {

// A taxpayer's general record on one alias's connection, linked the way the module links it.
struct GeneralRecord {
    explicit GeneralRecord(const QString &alias)
    {
        master.setDatabaseName(alias);
        master.setTableName(QStringLiteral("Belplichtige"));
        source.setDataSet(&master);
        table.setDatabaseName(alias);
        table.setTableName(QStringLiteral("Pga_DurfkapitaalAlg"));
        table.setOneRowPerRange(true);
        share.setFieldName(QStringLiteral("AANDEELPARTNER"));
        share.setCurrency(false);
        share.setDataSet(&table);
        declarant.setFieldName(QStringLiteral("AANGEVER"));
        declarant.setSize(1);
        declarant.setDataSet(&table);
        master.open();
        master.findKey({7});
        table.open();
        table.setIndexName(ShareIndex);
        table.setMasterSource(&source);
        table.setMasterFields(QStringLiteral("ID"));
    }
    ~GeneralRecord()
    {
        table.close();
        table.setMasterSource(nullptr);
        share.setDataSet(nullptr);
        declarant.setDataSet(nullptr);
        master.close();
    }
    void add(int percent)
    {
        table.append();
        share.setAsInteger(percent);
        declarant.setAsString(QStringLiteral("1"));
    }

    TTable master;
    TDataSource source;
    TTable table;
    TCurrencyField share;
    TStringField declarant;
};

class OneRowPerRangeFixture : public DbFixture {
protected:
    static inline const QString OtherAlias = QStringLiteral("OVIX11_TWEEDE");
    static constexpr int LockWaitMs = 300;

    void SetUp() override
    {
        DbFixture::SetUp();
        previousWait_ = Session().busyTimeout();
        Session().setBusyTimeout(LockWaitMs);
        exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM) VALUES (7, 'Jansen')"));
        addAlias(OtherAlias);
        ASSERT_FALSE(HasFatalFailure());
        ours = std::make_unique<GeneralRecord>(Alias);
        theirs = std::make_unique<GeneralRecord>(OtherAlias);
    }
    void TearDown() override
    {
        ours.reset();
        theirs.reset();
        Session().setBusyTimeout(previousWait_);
        DbFixture::TearDown();
    }
    std::vector<QVariantList> stored() { return rows(QStringLiteral("SELECT ID, AANDEELPARTNER FROM Pga_DurfkapitaalAlg")); }

    std::unique_ptr<GeneralRecord> ours;
    std::unique_ptr<GeneralRecord> theirs;

private:
    int previousWait_ = 0;
};

using OneRowPerRangeTest = OnEachDriver<OneRowPerRangeFixture>;

// Their save has added the row but not committed yet: ours waits for it rather than look past
// it, and once theirs is committed ours finds the row and writes into it.
TEST_P(OneRowPerRangeTest, ASecondNewRowWaitsForTheFirstAndThenUpdatesIt)
{
    ASSERT_TRUE(ours->table.isEmpty());
    ASSERT_TRUE(theirs->table.isEmpty());
    const std::shared_ptr<SqlDriver> theirConnection = Session().database(OtherAlias);
    theirConnection->begin();
    theirs->add(25);
    theirs->table.post();

    ours->add(25);
    try {
        ours->table.post();
        ADD_FAILURE() << "saved past another connection's save of the same taxpayer";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Busy) << e.message().toStdString();
    }
    EXPECT_EQ(ours->table.state(), TDataSetState::dsInsert);
    EXPECT_EQ(ours->share.asInteger(), 25);

    theirConnection->commit();
    ours->table.post();
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().front(), (QVariantList{7LL, 250000LL}));
    EXPECT_EQ(ours->table.recordCount(), 1);
    EXPECT_EQ(ours->share.asInteger(), 25);
}

// A row added after ours read none, with another share in it: refused as any save over another
// writer's change is, and the next post of the same new record writes over it.
TEST_P(OneRowPerRangeTest, AnotherValueInTheRowAddedMeanwhileIsAConflictUntilPostedAgain)
{
    theirs->add(40);
    theirs->table.post();
    ours->add(25);
    try {
        ours->table.post();
        ADD_FAILURE() << "wrote over the other writer's share";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Conflict);
    }
    EXPECT_EQ(stored().front(), (QVariantList{7LL, 400000LL}));
    EXPECT_EQ(ours->table.state(), TDataSetState::dsInsert);
    EXPECT_EQ(ours->share.asInteger(), 25);

    ours->table.post();
    EXPECT_EQ(stored(), (std::vector<QVariantList>{{7LL, 250000LL}}));
    ours->table.first();
    EXPECT_EQ(ours->table.recordCount(), 1);
    EXPECT_EQ(ours->share.asInteger(), 25);
}

DURF_ON_EACH_DRIVER(OneRowPerRangeTest);

} // namespace
