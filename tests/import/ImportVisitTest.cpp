// SPDX-License-Identifier: MIT
// A visit of the module right after an office's tables were brought over: what the clerk
// sees is what the office had.
#include "support/Office.h"
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"

#include <QDir>
#include <map>

namespace {

// Imports an office's tables with the host program, then opens the form in this process on the
// same database and compares what it shows with what was written. paintedCells reads the grid
// through its own drawing event, so the test sees the text as displayed and not just the stored
// value. After the form closes, the end totals are read back from the database.
class ImportThenVisitFixture : public ModuleFixture {
protected:
    // The text each data cell of the loss grid is painted with, by grid row and column.
    static std::map<std::pair<int, int>, QString> paintedCells(TDBGrid *grid)
    {
        std::map<std::pair<int, int>, QString> cells;
        // Kept so that it still runs during the capture and can be put back afterwards.
        const TDrawColumnCellEvent formsOwn = grid->onDrawColumnCell;
        grid->onDrawColumnCell = [&](TComponent *sender, const QRect &rect, int dataCol, TColumn *column, TGridDrawState state) {
            // While a row is painted the data link stands on its record, so activeRecord gives the
            // row.
            cells[{grid->dataLink()->activeRecord(), dataCol}] = column->field() ? column->field()->displayText() : QString();
            if (formsOwn)
                formsOwn(sender, rect, dataCol, column, state);
        };
        // Paints the whole grid at once, which fires the event for the cells; the picture itself
        // is not needed.
        grid->grab();
        // Must be undone before returning: the handler refers to the local cells.
        grid->onDrawColumnCell = formsOwn;
        return cells;
    }
};

using ImportThenVisit = OnEachDriver<ImportThenVisitFixture>;

TEST_P(ImportThenVisit, ShowsTheLinesTheShareAndTheTotalsExactly)
{
    noTaxpayer();
    Office office;
    office.taxpayers.records = {{number(clientId()), text("J. de Vri\xebs"), text("A. de Vri\xebs"), text("J")},
                                {number(otherClientId()), text("Ander"), null, text("N")}};
    office.lossLines.records = {{number(clientId()), text("Caf\xe9 Zaaigoed BV"), amount(12500.4), text("1")},
                                {number(otherClientId()), text("Niet van deze belastingplichtige"), amount(999), text("1")},
                                {number(clientId()), text("Achtergestelde lening"), amount(-250.25), text("1")},
                                {number(clientId()), text("Nog zonder bedrag"), null, text("1")}};
    office.share.records = {{number(clientId()), amount(40), text("1")}};
    // 12500.40 - 250.25 = 12250.15, the sum of this taxpayer's lines. The 999 belongs to the other
    // one.
    office.totals.records = {{number(clientId()), amount(12250.15)}, {number(otherClientId()), amount(999)}};
    // Imported as zero, so the end totals checked at the bottom can come from nothing but the
    // visit.
    office.taxpayerEnd.records = {{number(clientId()), amount(0)}};
    office.partnerEnd.records = {{number(clientId()), amount(0)}};
    const QString dir = QDir(directory()).filePath(QStringLiteral("office"));
    ASSERT_TRUE(QDir().mkpath(dir));
    office.write(dir);
    // The fixture's alias is in this process's environment; the host inherits it.
    const ProgramRun run = runHost({QStringLiteral("--import"), dir});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    openForm();
    runModal([&](TFrm_Hoofd &form) {
        TDBGrid *grid = form.DBGrid_Durfkapitaal;
        ASSERT_TRUE(waitFor([&] { return grid->focused(); }));
        const auto cells = paintedCells(grid);
        // The other taxpayer's line must not appear, and an amount that is NULL is painted empty,
        // not as 0.
        const std::map<std::pair<int, int>, QString> lines = {
            {{0, 0}, QStringLiteral("Café Zaaigoed BV")},      {{0, 1}, QStringLiteral("12.500")},
            {{1, 0}, QStringLiteral("Achtergestelde lening")}, {{1, 1}, QStringLiteral("-250")},
            {{2, 0}, QStringLiteral("Nog zonder bedrag")},     {{2, 1}, QString()},
        };
        EXPECT_EQ(cells, lines);
        EXPECT_EQ(DataModule1->Tbl_BelastingplichtigeCORRESP_NAAM->asString(), QStringLiteral("J. de Vriës"));

        EXPECT_EQ(form.DBEdit4->text(), QStringLiteral("40"));
        EXPECT_EQ(form.DBEdit5->text(), QStringLiteral("12.250"));
        EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("7.350"));
        EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("4.900"));
        // Closes the form, which ends runModal and hands the totals over.
        pressKey(form, Qt::Key_F12);
    });
    // The hand-over at close: 60 % and 40 % of 12.250,15 (7.350,09 and 4.900,06) in whole
    // euros, rounded away from zero.
    EXPECT_EQ(endTotalTaxpayer(clientId()), 7351.0);
    EXPECT_EQ(endTotalPartner(clientId()), 4901.0);
    // Display and hand-over work in whole euros, but the stored total keeps its cents.
    EXPECT_EQ(storedTotal(clientId()), 12250.15);
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
}

DURF_ON_EACH_DRIVER(ImportThenVisit);

} // namespace
