// SPDX-License-Identifier: MIT
#include "support/DbFixture.h"

#include "data/Schema.h"
#include "platform/db/SqlDriver.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"


// Checks how a table object finds its database table, builds fields from the columns, follows an
// index and writes rows back. Rows are mostly stored with plain SQL and read through the table, or
// posted through the table and read back with SQL, so each side checks the other. Amounts are
// stored as whole numbers of ten-thousandths, which is why the figures in SQL and in the fields
// differ by a factor of 10000.
class TableNameTest : public OnEachDriverWith<DbFixture, const char *> {};

TEST_P(TableNameTest, FoundWhateverTheCaseWithOrWithoutExtension)
{
    exec(QStringLiteral("INSERT INTO B_Totalen (ID, PGA_DURFKAPITAAL) VALUES (7, 250000)"));
    auto t = table(QString::fromLatin1(testCase()));
    t->open();
    EXPECT_EQ(t->recordCount(), 1);
    // The field is found in lower case too, and the stored 250000 reads as 25.
    EXPECT_EQ(t->fieldByName(QStringLiteral("pga_durfkapitaal"))->asCurrency(), Currency::fromUnits(25));
}

DURF_NUMBERED_CASES_ON_EACH_DRIVER(Names, TableNameTest,
                         ::testing::Values("B_Totalen", "B_Totalen.DB", "b_totalen.db", "B_TOTALEN"));

using TableTest = OnEachDriver<DbFixture>;

TEST_P(TableTest, DefaultFieldsFollowTheColumnsWithoutTheEngineKey)
{
    auto t = table(QStringLiteral("Pga_Durfkapitaal"));
    t->open();
    // The count leaves out ROW_KEY, the engine's own key column; findField answers null for it
    // below, where a default field would have been found.
    ASSERT_EQ(t->fieldCount(), 4);
    EXPECT_EQ(t->field(0)->fieldName(), QStringLiteral("ID"));
    EXPECT_EQ(t->fieldByName(QStringLiteral("ID"))->dataType(), TFieldType::ftInteger);
    EXPECT_EQ(t->fieldByName(QStringLiteral("BEDRAG"))->dataType(), TFieldType::ftCurrency);
    auto *omschrijving = dynamic_cast<TStringField *>(t->fieldByName(QStringLiteral("OMSCHRIJVING")));
    ASSERT_NE(omschrijving, nullptr);
    EXPECT_EQ(omschrijving->size(), 70);
    EXPECT_EQ(t->findField(QStringLiteral("ROW_KEY")), nullptr);

    auto taxpayers = table(QStringLiteral("Belplichtige.db"));
    taxpayers->open();
    // The type depends on the table: ID is a plain integer in the loss lines but counts up by
    // itself here.
    EXPECT_EQ(taxpayers->fieldByName(QStringLiteral("ID"))->dataType(), TFieldType::ftAutoInc);
}

TEST_P(TableTest, OpeningFailsClearlyForWhatIsMissing)
{
    auto noTable = table(QStringLiteral("Pga_Bestaatniet"));
    EXPECT_THROW(noTable->open(), EDatabaseError);
    EXPECT_FALSE(noTable->active());

    auto noIndex = table(QStringLiteral("Tot_Pga"), QStringLiteral("Index_Bestaatniet"));
    // Caught by hand instead of with EXPECT_THROW because the message, which must name the index,
    // is checked as well.
    try {
        noIndex->open();
        ADD_FAILURE() << "opened without its index";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Index 'Index_Bestaatniet' not found"));
    }
    EXPECT_FALSE(noIndex->active());

    auto noField = table(QStringLiteral("Tot_Pga"));
    // A field attached before the open must find its column; a name without one makes the open
    // fail.
    TIntegerField missing;
    missing.setFieldName(QStringLiteral("GEEN_KOLOM"));
    missing.setDataSet(noField.get());
    EXPECT_THROW(noField->open(), EDatabaseError);
    missing.setDataSet(nullptr);
}

TEST_P(TableTest, EveryDeclarationTableHasItsNamedIndexWithIdFirst)
{
    const std::pair<const char *, const char *> indexes[] = {
        {"Pga_Durfkapitaal", "Index_PGA_DurfKapitaal"}, {"Pga_DurfkapitaalAlg", "Index_Pga_DurfKapitaalAlg"},
        {"Tot_Pga", "Index_Totalen"},                   {"B_Totalen.DB", "Index_Totalen"},
        {"P_Totalen", "Index_Totalen"},
    };
    // Index_Totalen occurs in three of these tables, so an index name has to be looked up within
    // its own table.
    for (const auto &[name, index] : indexes) {
        SCOPED_TRACE(name);
        auto t = table(QString::fromLatin1(name), QString::fromLatin1(index));
        EXPECT_NO_THROW(t->open());
    }
    // Opening only proves that the index exists, so its first column is looked up in the
    // description. A list without columns gives an empty name and fails the comparison.
    const auto totals = checkDriver().table(QStringLiteral("Tot_Pga"));
    ASSERT_TRUE(totals);
    const SqlIndexInfo *index = totals->index(QStringLiteral("Index_Totalen"));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->columns.value(0).toUpper(), QStringLiteral("ID"));
}

TEST_P(TableTest, RowsComeInIndexOrderThenInInsertionOrder)
{
    // Sorting by ID puts b, c and e (7) before a and d (8), and equal IDs keep the order in which
    // they were inserted: "bcead".
    for (const auto &[id, text] : {std::pair{8, "a"}, {7, "b"}, {7, "c"}, {8, "d"}, {7, "e"}})
        exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING) VALUES (?1, ?2)"), {id, QString::fromLatin1(text)});
    auto t = table(QStringLiteral("Pga_Durfkapitaal"), LossLinesIndex);
    t->open();
    QString order;
    for (; !t->eof(); t->next())
        order += t->fieldByName(QStringLiteral("OMSCHRIJVING"))->asString();
    EXPECT_EQ(order, QStringLiteral("bcead"));
}

TEST_P(TableTest, ASecondConnectionSeesEveryPostAndDeleteAtOnce)
{
    auto t = table(QStringLiteral("Pga_Durfkapitaal"));
    t->open();
    t->append();
    t->fieldByName(QStringLiteral("ID"))->setAsInteger(7);
    t->fieldByName(QStringLiteral("OMSCHRIJVING"))->setAsString(QStringLiteral("Fonds A"));
    t->fieldByName(QStringLiteral("BEDRAG"))->setAsString(QStringLiteral("1500"));
    t->post();
    // 1500 is stored as 1500 × 10000 = 15000000.
    EXPECT_EQ(scalar(QStringLiteral("SELECT BEDRAG FROM Pga_Durfkapitaal WHERE OMSCHRIJVING = 'Fonds A'")).toLongLong(),
              15000000);

    // The posted row is still the current one, so this edit and the delete further down both act
    // on it. The comma is the decimal sign: -20,25 becomes -202500.
    t->edit();
    t->fieldByName(QStringLiteral("BEDRAG"))->setAsString(QStringLiteral("-20,25"));
    t->post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT BEDRAG FROM Pga_Durfkapitaal")).toLongLong(), -202500);

    t->deleteRecord();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pga_Durfkapitaal")).toInt(), 0);
    EXPECT_TRUE(t->isEmpty());
}

TEST_P(TableTest, ColumnsWithoutAFieldAreLeftAlone)
{
    exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG) VALUES (7, 'blijft', 10000)"));
    auto t = table(QStringLiteral("Pga_Durfkapitaal"));
    // Attaching fields by hand replaces the default set, so OMSCHRIJVING gets no field. The post
    // must then leave that column's text as it was while BEDRAG goes from 10000 to 20000.
    TIntegerField id;
    id.setFieldName(QStringLiteral("ID"));
    id.setDataSet(t.get());
    TCurrencyField amount;
    amount.setFieldName(QStringLiteral("BEDRAG"));
    amount.setDataSet(t.get());
    t->open();
    EXPECT_EQ(t->findField(QStringLiteral("OMSCHRIJVING")), nullptr);
    t->edit();
    amount.setAsInteger(2);
    t->post();
    t->close();
    EXPECT_EQ(rows(QStringLiteral("SELECT OMSCHRIJVING, BEDRAG FROM Pga_Durfkapitaal")).front(),
              (QVariantList{QStringLiteral("blijft"), 20000LL}));
    // The fields are detached before the locals go out of scope.
    id.setDataSet(nullptr);
    amount.setDataSet(nullptr);
}

DURF_ON_EACH_DRIVER(TableTest);
