// SPDX-License-Identifier: MIT
#include "support/DbFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"


namespace {
// One loss line, the way the module opens it: persistent fields over every column.
struct LossLine {
    // The table is set up but left closed, so a test can insert its row first and open afterwards.
    explicit LossLine(const QString &alias)
    {
        table.setDatabaseName(alias);
        table.setTableName(QStringLiteral("Pga_Durfkapitaal"));
        id.setFieldName(QStringLiteral("ID"));
        description.setFieldName(QStringLiteral("OMSCHRIJVING"));
        description.setSize(70);
        amount.setFieldName(QStringLiteral("BEDRAG"));
        amount.setCurrency(false);
        declarant.setFieldName(QStringLiteral("AANGEVER"));
        declarant.setSize(1);
        for (TField *f : fields())
            f->setDataSet(&table);
    }
    // Members are destroyed in reverse order, so the fields go before the table they belong to.
    // Closing the table and detaching each field here means no field is still attached when that
    // happens.
    ~LossLine()
    {
        table.close();
        for (TField *f : fields())
            f->setDataSet(nullptr);
    }
    std::vector<TField *> fields() { return {&id, &description, &amount, &declarant}; }
    // What the bound controls do on a save: store the text they show.
    void controlsWriteBack()
    {
        // Reading the text and storing it again sends the value through the field's text
        // conversion both ways. A stored value that does not survive that trip, such as a blob in
        // the money column, is what the unchanged-field tests are about.
        description.setAsString(description.text());
        amount.setAsString(amount.text());
    }

    TTable table;
    TIntegerField id;
    TStringField description;
    TCurrencyField amount;
    TStringField declarant;
};
} // namespace

// Values another program of the suite stored in a form our fields cannot read back exactly.
struct StoredAmountCase {
    const char *name;
    const char *literal; // as the other program wrote it
    const char *type;    // typeof() of what it wrote
};

// Values other programs of the suite store in a money column, as SQLite keeps them.
class UnchangedFieldTest : public DbFixture, public ::testing::WithParamInterface<StoredAmountCase> {
protected:
    QVariantList stored()
    {
        // typeof() gives SQLite's storage class and quote() the exact literal, so text '12.5' and
        // real 12.5 compare as different. The tests use positions: 0 is the type of the amount, 4
        // is the declarant.
        return rows(QStringLiteral("SELECT typeof(BEDRAG), quote(BEDRAG), typeof(OMSCHRIJVING), quote(OMSCHRIJVING), "
                                   "AANGEVER FROM Pga_Durfkapitaal"))
            .front();
    }
};

TEST_P(UnchangedFieldTest, IsNeverWrittenByAPostAndAChangedOneStillIs)
{
    // The literal goes into the SQL text and is not bound, so that SQLite itself parses forms such
    // as x'0102ff' or NULL.
    exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG, AANGEVER) VALUES (7, '', %1, '1')")
             .arg(QString::fromLatin1(GetParam().literal)));
    const QVariantList before = stored();
    // Column affinity can convert a value on insert. This stops the test if the row does not start
    // in the storage class the case is named for.
    ASSERT_EQ(before.at(0).toString(), QString::fromLatin1(GetParam().type));
    LossLine line(Alias);
    line.table.open();

    // The controls store what they show and a handler stamps the declarant it already has.
    line.table.beforePost = [&](TDataSet *) { line.declarant.setAsString(QStringLiteral("1")); };
    // First round: every assignment repeats what the field already shows, so the whole row must
    // come back unchanged, storage class included.
    line.table.edit();
    line.controlsWriteBack();
    line.table.post();
    EXPECT_EQ(stored(), before);

    // The handler has to go first, or it would stamp '1' over the '2' entered below when the
    // record is posted.
    line.table.beforePost = nullptr;
    line.table.edit();
    line.controlsWriteBack();
    line.declarant.setAsString(QStringLiteral("2"));
    line.table.post();
    QVariantList expected = before;
    // Only the declarant differs from the row as first stored; the amount keeps its odd form
    // although the control wrote its text back again.
    expected[4] = QStringLiteral("2");
    EXPECT_EQ(stored(), expected);

    // The value as stored, not as the field read it, is what another writer is checked against.
    line.table.edit();
    // This time the amount really changes while the row still holds the other program's form of
    // it.
    line.amount.setAsString(QStringLiteral("30"));
    EXPECT_NO_THROW(line.table.post());
    // Money is stored as a whole number of ten-thousandths: 30 becomes 30 * 10000 = 300000.
    // quote() prints an integer bare, so text or a real would show up as a mismatch.
    EXPECT_EQ(scalar(QStringLiteral("SELECT quote(BEDRAG) FROM Pga_Durfkapitaal")).toString(), QStringLiteral("300000"));
}

// The case name becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Amounts, UnchangedFieldTest,
                         ::testing::Values(StoredAmountCase{"TextWithComma", "'12,50'", "text"},
                                           StoredAmountCase{"Real", "12.5", "real"},
                                           StoredAmountCase{"Blob", "x'0102ff'", "blob"},
                                           StoredAmountCase{"Null", "NULL", "null"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Two visits on one line, each with a connection of its own (two aliases on one database).
class TwoWritersFixture : public DbFixture {
protected:
    static inline const QString OtherAlias = QStringLiteral("OVIX11_TWEEDE");

    void SetUp() override
    {
        DbFixture::SetUp();
        addAlias(OtherAlias);
        ASSERT_FALSE(HasFatalFailure());
        exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG, AANGEVER) VALUES (7, 'Fonds A', 10000, '1')"));
        ours = std::make_unique<LossLine>(Alias);
        theirs = std::make_unique<LossLine>(OtherAlias);
        ours->table.open();
        theirs->table.open();
        ours->table.edit();
        theirs->table.edit();
    }
    void TearDown() override
    {
        ours.reset();
        theirs.reset();
        DbFixture::TearDown();
    }
    QVariantList stored() { return rows(QStringLiteral("SELECT OMSCHRIJVING, BEDRAG FROM Pga_Durfkapitaal")).front(); }

    std::unique_ptr<LossLine> ours;
    std::unique_ptr<LossLine> theirs;
};

struct TwoWritersCase {
    const char *name;
    const char *theirDescription; // null: left alone
    int theirAmount;              // 0: left alone
    const char *ourDescription;
    int ourAmount;
    bool conflict;
    // Description and raw amount once our save has succeeded, which in a conflict case is the
    // second attempt. An amount of 5 appears here as 50000.
    QVariantList storedAfterOurs;
};

class TwoWritersCaseTest : public OnEachDriverWith<TwoWritersFixture, TwoWritersCase> {
protected:
    // A null description or a zero amount does not touch the field at all, so a case cannot use 0
    // to enter an amount of zero.
    static void enter(LossLine &line, const char *description, int amount)
    {
        if (description)
            line.description.setAsString(QString::fromLatin1(description));
        if (amount)
            line.amount.setAsInteger(amount);
    }
};

TEST_P(TwoWritersCaseTest, KeepBothChangesOrReportTheConflict)
{
    const TwoWritersCase &c = testCase();
    enter(*theirs, c.theirDescription, c.theirAmount);
    theirs->table.post();
    enter(*ours, c.ourDescription, c.ourAmount);
    if (!c.conflict) {
        EXPECT_NO_THROW(ours->table.post());
        EXPECT_EQ(stored(), c.storedAfterOurs);
        // Our fields show the row as stored, with the other writer's part of it.
        const QVariantList shown{ours->description.asString(), static_cast<qlonglong>(ours->amount.asCurrency().raw())};
        // raw() gives the amount in ten-thousandths, the same scale as the stored column, so 5 is
        // compared as 50000.
        EXPECT_EQ(shown, c.storedAfterOurs);
        return;
    }
    // Taken after the other writer's post and before ours, to prove that the refused post wrote no
    // field, not even the description that nobody else had changed.
    const QVariantList theirsStored = stored();
    try {
        ours->table.post();
        ADD_FAILURE() << "wrote over the other writer's value";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Conflict);
        EXPECT_EQ(e.message(), QStringLiteral("Record changed by another user"));
    }
    EXPECT_EQ(stored(), theirsStored);
    // A refused post leaves the record in edit with our values still in the fields, which is what
    // makes a plain second post possible.
    EXPECT_EQ(ours->table.state(), TDataSetState::dsEdit);
    EXPECT_TRUE(ours->table.modified());
    EXPECT_EQ(ours->amount.asInteger(), c.ourAmount);

    // Told of the conflict, the clerk saves again: now the values are the clerk's.
    ours->table.post();
    // No reload or new edit is needed in between: the same post now goes through and puts our 5
    // (50000) over the other writer's 3.
    EXPECT_EQ(stored(), c.storedAfterOurs);
}

// The amount starts at 1 in each case. When both writers make it 5 there is nothing to lose and
// our description is added; when one makes it 3 and the other 5, our post must be refused.
DURF_CASES_ON_EACH_DRIVER(
    Changes, TwoWritersCaseTest,
    ::testing::Values(
        TwoWritersCase{"DifferentFieldsBothSurvive", "Fonds B", 0, nullptr, 5, false, {QStringLiteral("Fonds B"), 50000LL}},
        TwoWritersCase{"TheSameValueIsNoConflict", nullptr, 5, "Fonds C", 5, false, {QStringLiteral("Fonds C"), 50000LL}},
        TwoWritersCase{"TheSameFieldIsAConflictAndNothingOfOursIsWritten", nullptr, 3, "Fonds C", 5, true,
                       {QStringLiteral("Fonds C"), 50000LL}}),
    [](const auto &c) { return c.name; });

using TwoWritersTest = OnEachDriver<TwoWritersFixture>;

TEST_P(TwoWritersTest, CancelAfterAConflictShowsTheOtherWritersValues)
{
    theirs->amount.setAsInteger(3);
    theirs->table.post();
    ours->amount.setAsInteger(5);
    EXPECT_THROW(ours->table.post(), EDBEngineError);
    ours->table.cancel();
    // Neither the 5 typed here nor the 1 loaded when the table was opened: after the conflict,
    // cancel falls back to the row as the other writer left it.
    EXPECT_EQ(ours->amount.asInteger(), 3);
    EXPECT_EQ(ours->description.asString(), QStringLiteral("Fonds A"));
}

TEST_P(TwoWritersTest, ALineTheOtherDeletedIsReportedAsDeletedEvenWithNothingToWrite)
{
    // SetUp left this table in edit, so the edit is dropped before the record is deleted.
    theirs->table.cancel();
    theirs->table.deleteRecord();
    // The unchanged round has to come first, because the amount set in the second round stays in
    // the record. Both rounds use the same edit, as the first refusal does not end it.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        if (changed)
            ours->amount.setAsInteger(5);
        try {
            ours->table.post();
            ADD_FAILURE() << "posted a line that is gone";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Record not found: it was deleted by another user"));
        }
        EXPECT_EQ(ours->table.state(), TDataSetState::dsEdit);
    }
    // A post on a deleted line must not bring it back as a new row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pga_Durfkapitaal")).toInt(), 0);
}

DURF_ON_EACH_DRIVER(TwoWritersTest);
