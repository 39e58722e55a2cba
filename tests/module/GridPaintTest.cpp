// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <map>

namespace {

// What a painted cell looks like: its background (the colour most of it has) and its
// ink (the pixel of the text that stands out most from that background).
struct CellLook {
    QColor background;
    QColor ink;
    // False for a cell of one flat colour or with only faint differences; ink then says nothing
    // about text, so tests ask for this first.
    bool hasInk = false;
};

// The sum of the differences in red, green and blue, from 0 for equal colours to 765 between black
// and white. Alpha is ignored.
int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

CellLook look(const QImage &image, const QRect &cell)
{
    // Two pixels in: the grid lines and the focus rectangle sit on the edge.
    const QRect inner = cell.adjusted(2, 2, -2, -2);
    // Keyed by colour without its alpha byte, so pixels that differ only in alpha are counted
    // together.
    std::map<QRgb, int> counts;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            ++counts[image.pixel(x, y) & 0xFFFFFF];
    QRgb background = 0;
    // Below any real count, so the first colour is always taken. With equal counts the lower
    // colour value wins, as the map is ordered and the comparison is strict.
    int most = -1;
    for (const auto &[rgb, n] : counts) {
        if (n > most) {
            most = n;
            background = rgb;
        }
    }
    // Starting from the background gives a distance of 0, so in a flat cell no colour beats it and
    // ink stays equal to the background.
    QRgb ink = background;
    for (const auto &[rgb, n] : counts) {
        if (distance(rgb, background) > distance(ink, background))
            ink = rgb;
    }
    // More than 120 apart counts as text. Black on white gives 765, a slightly tinted background
    // far less.
    return {QColor(background), QColor(ink), distance(ink, background) > 120};
}

bool near(const QColor &a, TColor expected)
{
    // Leaves room for smoothed text edges, which rarely reach the full colour: against black, a
    // grey of 30 in each channel (90) passes and one of 31 (93) does not.
    return distance(a.rgb(), toQColor(expected).rgb()) <= 90;
}

std::string describe(const CellLook &c)
{
    return "background " + c.background.name().toStdString() + ", ink " + c.ink.name().toStdString();
}

bool reddish(const QColor &c)
{
    // Wider than near(clRed): a pale red of 200, 100, 100 counts here though it is 255 away from
    // pure red. That suits a test that no red is present.
    return c.red() > 150 && c.green() < 110 && c.blue() < 110;
}

// TColor holds blue in the high byte and red in the low one, the reverse of QRgb, so these go
// through toQColor before being compared.
constexpr TColor Blue = 0x00A87200;
constexpr TColor DarkBlue = 0x008A5E00;

class GridPaint : public ModuleFixture {
protected:
    CellLook cell(TDBGrid *grid, int column, int gridRow)
    {
        // Grabs the grid anew on each call, so the look reflects the table's state at that moment.
        const QImage image = grid->grab().toImage();
        return look(image, grid->cellRect(column, gridRow));
    }
};

TEST_F(GridPaint, NegativeAmountsRedOnlyOffTheCurrentRow)
{
    // The order matters: these become grid rows 1 to 4, and the last one is current on entry,
    // which leaves the negative line off the current row.
    addLossLine(clientId(), QStringLiteral("Verlies Alfa BV"), -250);
    addLossLine(clientId(), QStringLiteral("Nul"), 0);
    addLossLine(clientId(), QStringLiteral("Leeg"), std::nullopt);
    addLossLine(clientId(), QStringLiteral("Beta BV"), 1250);
    runModal([&](TFrm_Hoofd &form) {
        TDBGrid *grid = form.DBGrid_Durfkapitaal;
        ASSERT_TRUE(waitFor([&] { return grid->focused(); }));
        ASSERT_EQ(grid->row(), 4) << "entering the grid goes to the last line";

        const CellLook description = cell(grid, 0, 1);
        EXPECT_EQ(description.background, toQColor(clWhite)) << describe(description);
        EXPECT_TRUE(description.hasInk && near(description.ink, clBlack)) << describe(description);
        const CellLook negative = cell(grid, 1, 1);
        EXPECT_EQ(negative.background, toQColor(clWhite)) << describe(negative);
        EXPECT_TRUE(negative.hasInk && near(negative.ink, clRed)) << describe(negative);
        // Zero and empty amounts. The empty cell has no ink, so the check forbids red ink without
        // demanding any.
        for (int row : {2, 3}) {
            const CellLook amount = cell(grid, 1, row);
            EXPECT_EQ(amount.background, toQColor(clWhite)) << "row " << row << ": " << describe(amount);
            EXPECT_FALSE(amount.hasInk && reddish(amount.ink)) << "row " << row << ": " << describe(amount);
        }

        // The same line as the current one: white on the row colour, red or not.
        for (int i = 0; i < 3; ++i)
            pressKey(Qt::Key_Up);
        // Three steps up from row 4 end on row 1, the negative line.
        ASSERT_TRUE(waitFor([&] { return grid->row() == 1; }));
        const CellLook current = cell(grid, 1, 1);
        EXPECT_EQ(current.background, toQColor(Blue)) << describe(current);
        EXPECT_TRUE(current.hasInk && near(current.ink, clWhite)) << describe(current);
    });
}

TEST_F(GridPaint, CurrentRowColoursFollowTheTableState)
{
    addLossLine(clientId(), QStringLiteral("Alfa BV"), 100);
    addLossLine(clientId(), QStringLiteral("Beta BV"), 200);
    runModal([&](TFrm_Hoofd &form) {
        TDBGrid *grid = form.DBGrid_Durfkapitaal;
        ASSERT_TRUE(waitFor([&] { return grid->focused(); }));
        ASSERT_EQ(grid->row(), 2);
        ASSERT_EQ(grid->selectedIndex(), 0);

        struct Expect {
            const char *state;
            TColor focusedCell;
            TColor otherCell;
        };
        for (const Expect &e : {Expect{"browsing", DarkBlue, Blue}, Expect{"editing", clGray, clSilver}}) {
            // Made a std::string because comparing two char pointers would compare addresses. The
            // browsing case must come first, since the table stays in edit for the rest of the
            // loop.
            if (std::string(e.state) == "editing")
                DataModule1->Tbl_Pga_Durfkapitaal->edit();
            const CellLook focused = cell(grid, 0, 2);
            EXPECT_EQ(focused.background, toQColor(e.focusedCell)) << e.state << ": " << describe(focused);
            EXPECT_TRUE(focused.hasInk && near(focused.ink, clWhite)) << e.state << ": " << describe(focused);
            const CellLook other = cell(grid, 1, 2);
            EXPECT_EQ(other.background, toQColor(e.otherCell)) << e.state << ": " << describe(other);
            EXPECT_TRUE(other.hasInk && near(other.ink, clWhite)) << e.state << ": " << describe(other);
            // The line above the current one keeps its white background in both states.
            const CellLook plain = cell(grid, 0, 1);
            EXPECT_EQ(plain.background, toQColor(clWhite)) << e.state << ": " << describe(plain);
        }
        // Ends the edit begun in the loop, so the edit state found below is the result of typing.
        DataModule1->Tbl_Pga_Durfkapitaal->cancel();

        // Typing opens the cell editor over the description; with the editor open no
        // cell is focused, so the amount beside it is on the row colour.
        typeText(QStringLiteral("x"));
        ASSERT_EQ(DataModule1->Tbl_Pga_Durfkapitaal->state(), TDataSetState::dsEdit);
        ASSERT_TRUE(grid->editorMode());
        const CellLook beside = cell(grid, 1, 2);
        EXPECT_EQ(beside.background, toQColor(clSilver)) << describe(beside);
        EXPECT_TRUE(beside.hasInk && near(beside.ink, clWhite)) << describe(beside);
    });
}

TEST_F(GridPaint, HintMemoNamesTheColumnAndHandsTheFocusBack)
{
    addLossLine(clientId(), QStringLiteral("Alfa BV"), 100);
    runModal([&](TFrm_Hoofd &form) {
        TDBGrid *grid = form.DBGrid_Durfkapitaal;
        ASSERT_TRUE(waitFor([&] { return grid->focused(); }));
        // Paints at once instead of queueing, so the memo can be read on the next line without
        // waiting.
        grid->repaint();
        EXPECT_EQ(form.Memo_Durf->lines().text(), QStringLiteral("Omschrijving\r\n"));

        pressKey(Qt::Key_Right);
        ASSERT_TRUE(waitFor([&] { return form.Memo_Durf->lines().text() == QStringLiteral("Bedrag\r\n"); }))
            << form.Memo_Durf->lines().text().toStdString();

        QWidget *memo = form.Memo_Durf->widget();
        // The click lands inside the memo, which would normally take the focus; the wait allows
        // for the grid getting it back a little later.
        QTest::mouseClick(memo, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_TRUE(waitFor([&] { return grid->focused(); })) << "a click into the memo returns to the grid";
    });
}

} // namespace
