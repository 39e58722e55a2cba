// SPDX-License-Identifier: MIT
// The declaration tables as a new database stores them: the suite's other programs read the
// same file, so the stored text stays as it is, and the data module's text fields hold no
// more than the stored columns.
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "platform/db/Field.h"

#include <QRegularExpression>

namespace {

class Schema : public ModuleFixture {};

// Compares the whole schema as one string, so a changed type, an extra space, a new index or a
// different creation order each fails it.
TEST_F(Schema, ANewDatabaseStoresTheTablesAsTheSuiteKeepsThem)
{
    QStringList stored;
    // SQLite keeps the text of each CREATE statement in sqlite_master, and rowid order lists them
    // as they were created. sqlite_sequence is left out because SQLite adds that table itself for
    // the AUTOINCREMENT key of Belplichtige.
    for (const QVariantList &row : db().rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE name <> 'sqlite_sequence' ORDER BY rowid")))
        stored << row.front().toString();
    // The line breaks inside the raw string are part of the expected value and match the join
    // character, so its continuation lines must stay unindented.
    EXPECT_EQ(stored.join(QLatin1Char('\n')).toStdString(),
              R"(CREATE TABLE "Pga_Durfkapitaal" ("ROW_KEY" INTEGER PRIMARY KEY, "ID" INTEGER, "OMSCHRIJVING" VARCHAR(70), "BEDRAG" MONEY, "AANGEVER" VARCHAR(1))
CREATE INDEX "Pga_Durfkapitaal__Index_PGA_DurfKapitaal" ON "Pga_Durfkapitaal" ("ID")
CREATE TABLE "Pga_DurfkapitaalAlg" ("ROW_KEY" INTEGER PRIMARY KEY, "ID" INTEGER, "AANDEELPARTNER" MONEY, "AANGEVER" VARCHAR(1))
CREATE INDEX "Pga_DurfkapitaalAlg__Index_Pga_DurfKapitaalAlg" ON "Pga_DurfkapitaalAlg" ("ID")
CREATE TABLE "Tot_Pga" ("ROW_KEY" INTEGER PRIMARY KEY, "ID" INTEGER, "DURFKAPITAAL" MONEY)
CREATE INDEX "Tot_Pga__Index_Totalen" ON "Tot_Pga" ("ID")
CREATE TABLE "B_Totalen" ("ROW_KEY" INTEGER PRIMARY KEY, "ID" INTEGER, "PGA_DURFKAPITAAL" MONEY)
CREATE INDEX "B_Totalen__Index_Totalen" ON "B_Totalen" ("ID")
CREATE TABLE "P_Totalen" ("ROW_KEY" INTEGER PRIMARY KEY, "ID" INTEGER, "PGA_DURFKAPITAAL" MONEY)
CREATE INDEX "P_Totalen__Index_Totalen" ON "P_Totalen" ("ID")
CREATE TABLE "Belplichtige" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "CORRESP_NAAM" VARCHAR(30), "P_NAAM" VARCHAR(30), "FISCAAL_PARTNER" VARCHAR(1)))");
}

TEST_F(Schema, TheDataModulesTextFieldsAreAsLongAsTheStoredColumns)
{
    // The table is named beside each field because a column name alone is ambiguous: AANGEVER
    // occurs in two tables.
    const struct {
        TStringField *field;
        const char *table;
    } fields[] = {
        {DataModule1->Tbl_Pga_DurfkapitaalOMSCHRIJVING, "Pga_Durfkapitaal"},
        {DataModule1->Tbl_Pga_DurfkapitaalAANGEVER, "Pga_Durfkapitaal"},
        {DataModule1->Tbl_Pga_DurfkapitaalAlgAANGEVER, "Pga_DurfkapitaalAlg"},
        {DataModule1->Tbl_BelastingplichtigeCORRESP_NAAM, "Belplichtige"},
        {DataModule1->Tbl_BelastingplichtigeP_NAAM, "Belplichtige"},
        {DataModule1->Tbl_BelastingplichtigeFISCAAL_PARTNER, "Belplichtige"},
    };
    for (const auto &f : fields) {
        const QString sql = db().scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {QString::fromLatin1(f.table)})
                                .toString();
        // SQLite does not enforce VARCHAR lengths, so the number is read from the declaration:
        // "OMSCHRIJVING" VARCHAR(70) captures 70. The quotes in the pattern keep P_NAAM from
        // matching the tail of CORRESP_NAAM.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\"%1\" VARCHAR\\((\\d+)\\)").arg(f.field->fieldName())).match(sql);
        // Stops the test here, as without a match the captured text is empty and would convert to
        // 0.
        ASSERT_TRUE(m.hasMatch()) << f.table << "." << f.field->fieldName().toStdString();
        // Equality is required, so a field shorter than its column fails too; the loop still goes
        // on to the remaining fields.
        EXPECT_EQ(f.field->size(), m.captured(1).toInt()) << f.table << "." << f.field->fieldName().toStdString();
    }
}

} // namespace
