// SPDX-License-Identifier: MIT
// A table, column or index the visit needs is missing: the visit tells so, and whatever the
// clerk then does, nothing of another taxpayer is shown or touched and nothing is stored
// without the taxpayer's ID.
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QTest>

namespace {

// Each case breaks the schema with one SQL statement, opens the form for a taxpayer without lines
// and drives it by keys through the loss grid, the share page and closing. Breakage supplies the
// statement; the fixture supplies two measurements, a text snapshot of the other taxpayer's rows
// taken before and after the visit, and a count of rows without an ID taken at the end. Both
// helpers skip a table that is gone, so one test body serves every case.
struct Breakage {
    const char *name;
    const char *statement;
};

class BrokenSchemaTest : public ModuleFixture, public ::testing::WithParamInterface<Breakage> {
protected:
    // The other taxpayer's rows, one "table: values" line each, to compare before and after.
    std::vector<std::string> othersRows()
    {
        std::vector<std::string> all;
        for (const char *table : {"Pga_Durfkapitaal", "Pga_DurfkapitaalAlg", "Tot_Pga", "B_Totalen", "P_Totalen"}) {
            const QString name = QString::fromLatin1(table);
            // A dropped table has no entry in sqlite_master and is skipped, because selecting from
            // it would fail. The before and after snapshots skip the same table and so stay
            // comparable.
            const bool exists = db().scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = ?"), {name}).toInt() == 1;
            if (!exists)
                continue;
            // The fixed order by ROW_KEY makes two snapshots differ only when the rows do. A table
            // name cannot be bound as a parameter, so it is put into the text from the fixed list
            // above.
            for (const QVariantList &row : db().rows(
                     QStringLiteral("SELECT * FROM %1 WHERE ID = ? ORDER BY ROW_KEY").arg(name), {otherClientId()})) {
                QStringList values;
                // An invalid value is written as the word NULL, so a field that changes from null
                // to an empty string still shows up as a difference.
                for (const QVariant &v : row)
                    values << (v.isValid() ? v.toString() : QStringLiteral("NULL"));
                all.push_back((name + QStringLiteral(": ") + values.join(QLatin1Char(','))).toStdString());
            }
        }
        return all;
    }
    // Counts over the whole table rather than for one client, since a row whose ID is NULL matches
    // no client's WHERE clause and othersRows would miss it.
    int rowsWithoutId()
    {
        int n = 0;
        for (const char *table : {"Pga_Durfkapitaal", "Pga_DurfkapitaalAlg", "Tot_Pga", "B_Totalen", "P_Totalen"}) {
            const QString name = QString::fromLatin1(table);
            if (db().scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = ?"), {name}).toInt() == 1)
                n += db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID IS NULL").arg(name)).toInt();
        }
        return n;
    }
};

TEST_P(BrokenSchemaTest, NothingOfAnotherTaxpayerIsShownOrTouched)
{
    // The other taxpayer comes first in every table, where a detail without its link would
    // stand.
    addTaxpayer(otherClientId(), QStringLiteral("J"));
    addLossLine(otherClientId(), QStringLiteral("Ander"), 900);
    addShare(otherClientId(), 10);
    addTotals(otherClientId(), 900);
    addEndTotals(otherClientId(), 810, 90);
    addTaxpayer(clientId());
    // The statement runs after the seeding, which needs the whole schema, and before the snapshot,
    // so that rows lost with a dropped table do not count as touched by the visit.
    db().exec(QString::fromUtf8(GetParam().statement));
    const std::vector<std::string> before = othersRows();
    // Two empty snapshots would compare equal and prove nothing.
    ASSERT_FALSE(before.empty());
    openForm();

    const bool closed = runModal([&](TFrm_Hoofd &form) {
        ASSERT_GE(dialogs().count(), 1);
        EXPECT_TRUE(dialogs().shown().front().text.startsWith(QStringLiteral("Fout bij openen tabellen ")))
            << dialogs().shown().front().text.toStdString();
        for (TTable *t : {DataModule1->Tbl_Pga_Durfkapitaal, DataModule1->Tbl_Pga_DurfkapitaalAlg,
                          DataModule1->Tbl_Totalen, DataModule1->Tbl_B_EindTotalen, DataModule1->Tbl_P_EindTotalen}) {
            // Lines, share and totals were added for the other taxpayer only, so a record in a
            // table that did open could be one of theirs.
            if (t->active()) {
                EXPECT_EQ(t->recordCount(), 0) << t->name().toStdString();
            }
        }

        // Whatever the clerk tries on each page: delete, type a line, a share, close.
        form.DBGrid_Durfkapitaal->setFocus();
        dialogs().answerQuestions(mrYes);
        for (int i = 0; i < 2; ++i)
            dialogs().answer(mrOk);
        pressKey(form, Qt::Key_Delete);
        pressKey(form, Qt::Key_Insert);
        typeText(QStringLiteral("Nieuw"));
        pressKey(Qt::Key_Tab);
        typeText(QStringLiteral("5"));
        pressKey(Qt::Key_Return);
        // Which boxes appear depends on what is missing, so answers left over here must not reach
        // the boxes of the next steps.
        dialogs().discardAnswers();
        pressKey(form, Qt::Key_PageDown);
        typeText(QStringLiteral("50"));
        click(form.SpeedButton2);
        // A close whose save fails can leave the form open, so F12 is tried up to three times; the
        // visibility check stops the keys once it has closed.
        for (int i = 0; i < 3 && form.isVisible(); ++i)
            pressKey(form, Qt::Key_F12);
    });

    EXPECT_TRUE(closed);
    EXPECT_TRUE(allTablesClosed());
    EXPECT_TRUE(hostWindow()->isVisible());
    EXPECT_EQ(othersRows(), before);
    EXPECT_EQ(rowsWithoutId(), 0);
}

// When one of the five tables is dropped, the snapshot covers the other four; in the column and
// index cases it covers all five.
INSTANTIATE_TEST_SUITE_P(
    Missing, BrokenSchemaTest,
    ::testing::Values(Breakage{"LossTable", "DROP TABLE Pga_Durfkapitaal"},
                      Breakage{"GeneralTable", "DROP TABLE Pga_DurfkapitaalAlg"},
                      Breakage{"TotalsTable", "DROP TABLE Tot_Pga"},
                      Breakage{"TaxpayerEndTotals", "DROP TABLE B_Totalen"},
                      Breakage{"PartnerEndTotals", "DROP TABLE P_Totalen"},
                      Breakage{"TotalsColumn", "ALTER TABLE Tot_Pga DROP COLUMN DURFKAPITAAL"},
                      Breakage{"LossIndex", "DROP INDEX Pga_Durfkapitaal__Index_PGA_DurfKapitaal"},
                      Breakage{"TotalsIndex", "DROP INDEX Tot_Pga__Index_Totalen"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
