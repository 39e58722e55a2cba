// SPDX-License-Identifier: MIT
#include "DBGridFixture.h"

#include "platform/ui/TDBGrid.h"
#include "platform/win/ScrollBar.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <typeinfo>

namespace {

// Drives a data-bound grid with simulated keys, clicks, focus changes and repaints, and checks
// what comes out in the table, the stored rows, the painted pixels and the reported errors. Tests
// that need rows at the start seed them before makeGrid(); the one that adds rows later calls
// table->refresh() before it looks again. Input goes from the grid into its cell editor, and from
// there through the field into the record when the row is left. Positions use different bases:
// recNo() counts records from 1, row() counts grid rows with the title as 0, and activeRecord()
// counts the shown records from 0.
class GridTest : public DataGridTest {
protected:
    // The grid with the options of a loss grid.
    void makeGrid()
    {
        // Several tests lean on these flags: dgTabs lets Tab walk the cells, dgConfirmDelete
        // brings up the question on Ctrl+Delete, dgCancelOnExit drops an untouched new row when
        // the focus leaves, and dgColumnResize allows dragging a title edge.
        DataGridTest::makeGrid(dgEditing | dgTitles | dgColumnResize | dgRowLines | dgTabs | dgConfirmDelete
                               | dgCancelOnExit);
    }

    QWidget *focusWidget() const { return QApplication::focusWidget(); }
};

// One call of the draw handler, copied during the paint, because the data link moves from record
// to record while painting and stands on the current one again afterwards.
struct Painted {
    int activeRecord;
    int row;
    int dataCol;
    QString text;
    bool focused;
};

TEST_F(GridTest, PaintHandlerSeesEachRowThroughTheDataLinkAndTheFocusedCell)
{
    seed(QStringLiteral("Aandelen A"), 100);
    seed(QStringLiteral("Aandelen B"), -250);
    seed(QStringLiteral("Aandelen C"), 1234567);
    makeGrid();
    table->first();
    table->next(); // the second line is current
    // Cell (1, 2) becomes the focused one: second column, second record.
    grid->setSelectedIndex(1);

    std::vector<Painted> painted;
    grid->onDrawColumnCell = [&](TComponent *sender, const QRect &, int dataCol, TColumn *column, TGridDrawState state) {
        EXPECT_EQ(sender, grid);
        painted.push_back({grid->dataLink()->activeRecord(), grid->row(), dataCol, column->field()->displayText(),
                           state.testFlag(gdFocused)});
    };
    grid->repaint();

    // Three records of two columns are painted row by row, left to right, so call i belongs to
    // record i / 2 and column i % 2. Call 3 is record 1, column 1: the amount -250. The ASSERT
    // keeps the loop from indexing past the expected texts.
    ASSERT_EQ(painted.size(), 6u);
    const QStringList texts = {"Aandelen A", "100", "Aandelen B", "-250", "Aandelen C", "1.234.567"};
    for (size_t i = 0; i < painted.size(); ++i) {
        SCOPED_TRACE(i);
        // The link's record follows the painting while row() stays on the current row, and
        // comparing the two is how a handler recognises the current row.
        EXPECT_EQ(painted[i].activeRecord, static_cast<int>(i / 2));
        EXPECT_EQ(painted[i].row, 2); // the title row is row 0
        EXPECT_EQ(painted[i].dataCol, static_cast<int>(i % 2));
        EXPECT_EQ(painted[i].text, texts[static_cast<int>(i)]);
        EXPECT_EQ(painted[i].focused, i == 3) << "only the current cell of the focused grid";
    }
    // Outside painting the link stands on the current row again.
    EXPECT_EQ(grid->dataLink()->activeRecord(), 1);
    // The field reads through the link, so it too must be back on the current record and not on
    // the last one painted.
    EXPECT_EQ(amount->asCurrency(), Currency::fromUnits(-250));

    // With the cell editor open no cell is focused.
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(grid->inplaceEditor() && grid->inplaceEditor()->isVisible());
    painted.clear();
    grid->repaint();
    // Without this check an empty list would let the loop below pass with nothing tested.
    ASSERT_FALSE(painted.empty());
    for (const Painted &p : painted)
        EXPECT_FALSE(p.focused);
}

TEST_F(GridTest, HandlerColoursReachTheScreenOverTheDefaultPainting)
{
    seed(QStringLiteral("Winst"), 100);
    seed(QStringLiteral("Verlies"), -250);
    makeGrid();
    table->first();
    // As the loss grid does: negative amounts red on white, the current row white on blue.
    grid->onDrawColumnCell = [&](TComponent *, const QRect &rect, int dataCol, TColumn *column, TGridDrawState state) {
        TCanvas *canvas = grid->canvas();
        // During painting the field holds the amount of the row being painted, so each row is
        // judged by its own value.
        if (amount->asCurrency() < Currency() && column->field() == amount)
            canvas->font().setColor(clRed);
        // The title takes row 0, hence the - 1: with the first record current, row() is 1 and the
        // link's record is 0.
        if (grid->dataLink()->activeRecord() == grid->row() - 1) {
            canvas->brush().setColor(state.testFlag(gdFocused) ? 0x008A5E00 : 0x00A87200);
            canvas->font().setColor(clWhite);
        } else {
            canvas->brush().setColor(clWhite);
        }
        // This comes last because it paints with the font and brush colours set on the canvas
        // above.
        grid->defaultDrawColumnCell(rect, dataCol, column, state);
    };
    // Grabbing renders the grid into an image, which runs the handler just as a repaint on screen
    // does.
    const QImage image = grid->grab().toImage();
    image.save(dir_.filePath(QStringLiteral("grid.png")));

    // cellRect() takes the column first and then the grid row, where row 1 is the first record
    // below the title.
    const QRect current = grid->cellRect(0, 1);  // focused cell of the current row
    const QRect rowCell = grid->cellRect(1, 1);  // the rest of the current row
    const QRect redCell = grid->cellRect(1, 2);  // -250 on another row
    // QRect::right() and bottom() are the last pixels inside the rectangle, so one less on both
    // steps off the edge, where the focus rectangle runs, and onto plain background.
    auto background = [&](const QRect &r) { return image.pixelColor(r.right() - 1, r.bottom() - 1); };
    EXPECT_EQ(background(current), toQColor(0x008A5E00));
    EXPECT_EQ(background(rowCell), toQColor(0x00A87200));
    EXPECT_EQ(background(redCell), toQColor(clWhite));
    bool redText = false;
    for (int x = redCell.left(); x <= redCell.right(); ++x)
        for (int y = redCell.top(); y <= redCell.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed glyph edges mix red with white, so the bounds are loose and a single pixel
            // of nearly full red is enough.
            redText = redText || (c.red() > 200 && c.green() < 80 && c.blue() < 80);
        }
    EXPECT_TRUE(redText) << "the amount -250 is written in red";
}

// A handler that paints only part of a cell, or writes with a clear brush, draws over the
// grid's own painting of it: the cell's text stays visible around what the handler drew.
TEST_F(GridTest, HandlerPaintingPartOfACellLeavesTheDefaultPaintingUnderIt)
{
    seed(QStringLiteral("Winst"), 100);
    makeGrid();
    const QRect descr = grid->cellRect(0, 1);
    const QRect amountCell = grid->cellRect(1, 1);
    // Text: a pixel inside the cell's edges (where the focus rectangle runs) off its background.
    auto hasText = [](const QImage &image, const QRect &r) {
        // The pixel near the bottom right corner stands for the background, so an area filled with
        // two colours would count as text as well.
        const QColor background = image.pixelColor(r.right() - 1, r.bottom() - 1);
        for (int x = r.left() + 1; x < r.right(); ++x)
            for (int y = r.top() + 1; y < r.bottom(); ++y)
                if (image.pixelColor(x, y) != background)
                    return true;
        return false;
    };

    // A yellow bar over the left half of the amount cell; the right-aligned text is not under it.
    grid->onDrawColumnCell = [&](TComponent *, const QRect &rect, int, TColumn *column, TGridDrawState) {
        // Returning without drawing leaves the grid's own painting of the other column as the
        // result.
        if (column->field() != amount)
            return;
        grid->canvas()->brush().setColor(clYellow);
        grid->canvas()->fillRect(QRect(rect.left(), rect.top(), rect.width() / 2, rect.height()));
    };
    QImage image = grid->grab().toImage();
    EXPECT_EQ(image.pixelColor(amountCell.left() + 1, amountCell.bottom() - 1), toQColor(clYellow));
    // Only the right half is searched: the yellow of the left half differs from the corner pixel
    // and would pass for text.
    EXPECT_TRUE(hasText(image, amountCell.adjusted(amountCell.width() / 2, 0, 0, 0)));
    EXPECT_TRUE(hasText(image, descr)) << "a cell the handler leaves alone keeps its text";

    // The description written again with a clear brush over the focused cell's highlight.
    grid->onDrawColumnCell = [&](TComponent *, const QRect &rect, int dataCol, TColumn *column, TGridDrawState state) {
        // With a clear brush the default drawing writes text but fills nothing, so the highlight
        // checked below can only come from what the grid painted before it called the handler.
        grid->canvas()->brush().style = bsClear;
        grid->defaultDrawColumnCell(rect, dataCol, column, state);
    };
    image = grid->grab().toImage();
    EXPECT_EQ(image.pixelColor(descr.right() - 1, descr.bottom() - 1), toQColor(clHighlight));
}

TEST_F(GridTest, CellEditorIsMadeOnTheFirstEditAndKeptUnderItsOwnClassName)
{
    seed(QStringLiteral("Aandelen"), 10);
    makeGrid();
    EXPECT_EQ(grid->inplaceEditor(), nullptr);

    // Without Shift, QTest sends the lower-case character, so the editor gets "x" and not "X". The
    // same key both opens the editor and supplies its first character.
    QTest::keyClick(grid, Qt::Key_X);
    TDBGridInplaceEdit *editor = grid->inplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->className(), QStringLiteral("TDBGridInplaceEdit"));
    EXPECT_EQ(focusWidget(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("x")) << "the typed character replaces the cell's text";
    EXPECT_EQ(table->state(), TDataSetState::dsEdit);
    editor->setColor(clYellow);
    const QImage shown = editor->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() - 3, shown.height() / 2), toQColor(clYellow));

    QTest::keyClick(editor, Qt::Key_Return); // hides the editor and stores its text
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(description->asString(), QStringLiteral("x"));
    // Return on the grid opens the editor again, and the same pointer shows that it was hidden and
    // not destroyed in between.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->inplaceEditor(), editor) << "one editor, kept";

    // The module tells the grid and its editor apart by their exact classes.
    class TDerivedGrid : public TDBGrid {};
    TDerivedGrid derived;
    // typeid gives the run-time class only through a reference or dereferenced pointer to a
    // polymorphic type, so both comparisons go by way of TControl.
    const TControl &base = derived;
    EXPECT_NE(typeid(base), typeid(TDBGrid));
    EXPECT_EQ(typeid(*static_cast<TControl *>(grid)), typeid(TDBGrid));
    // The editor widget maps to a control of its own and not to the grid it sits in.
    EXPECT_NE(TControl::fromWidget(editor), static_cast<TControl *>(grid));
}

TEST_F(GridTest, KeysTypedInTheEditorReachTheGridsEventsFirst)
{
    seed(QStringLiteral("Eerste"), 1);
    seed(QStringLiteral("Tweede"), 2);
    makeGrid();
    table->first();
    QStringList seen;
    // The key comes by reference, so a handler can change it: setting it to 0 ends its handling
    // before the grid acts on it.
    grid->onKeyDown = [&](TComponent *sender, quint16 &key, TShiftState) {
        EXPECT_EQ(sender, grid);
        seen << QStringLiteral("down %1").arg(key);
        if (key == VK_DOWN)
            key = 0; // the grid must not move
    };
    grid->onKeyPress = [&](TComponent *sender, QChar &key) {
        EXPECT_EQ(sender, grid);
        seen << QStringLiteral("press %1").arg(key);
        if (key == QLatin1Char('q'))
            key = QChar(0); // dropped before the editor sees it
    };
    // Keys sent to the grid go on into the editor it opens, each raising its events once.
    QTest::keyClicks(grid, QStringLiteral("az"));
    TDBGridInplaceEdit *editor = grid->inplaceEditor();
    ASSERT_NE(editor, nullptr);
    // Key down carries the virtual key code, which for a letter is that of its capital: "a" gives
    // 65 and then the character "a". The first key also opens the editor, yet it must appear only
    // once.
    EXPECT_EQ(seen, QStringList({"down 65", "press a", "down 90", "press z"}));
    seen.clear();
    QTest::keyClicks(editor, QStringLiteral("bqc"));
    QTest::keyClick(editor, Qt::Key_Down);

    // The q is reported by both events but is missing from the text, as the press handler cleared
    // it. Down has code 40 and raises no press event, since it has no character.
    EXPECT_EQ(seen, QStringList({"down 66", "press b", "down 81", "press q", "down 67", "press c", "down 40"}));
    EXPECT_EQ(editor->text(), QStringLiteral("azbc"));
    EXPECT_EQ(table->recNo(), 1) << "Key 0 stopped the move";
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(GridTest, EditorTextIsStoredWhenTheRowIsLeftAndTheRecordPosted)
{
    seed(QStringLiteral("Eerste"), 1);
    seed(QStringLiteral("Tweede"), 2);
    makeGrid();
    table->first();
    grid->setSelectedIndex(1);
    QTest::keyClicks(grid, QStringLiteral("750"));
    pressKey(Qt::Key_Down);

    // Leaving the row writes the editor's text into the field and posts the record, so the table
    // is browsing again on record 2.
    EXPECT_EQ(table->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(table->recNo(), 2);
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    // The value is read back from what was stored, and the second row shows that the text did not
    // land in the row moved to.
    EXPECT_EQ(rows[0].second, QVariant(750));
    EXPECT_EQ(rows[1].second, QVariant(2));
}

TEST_F(GridTest, TextThatDoesNotStoreStaysInTheEditorAndIsReportedOnce)
{
    seed(QStringLiteral("Eerste"), 1);
    seed(QStringLiteral("Tweede"), 2);
    makeGrid();
    table->first();
    grid->setSelectedIndex(1);
    // The percent sign can be typed but not converted, so the failure comes only when the text is
    // stored.
    QTest::keyClicks(grid, QStringLiteral("12%"));
    TDBGridInplaceEdit *editor = grid->inplaceEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Down);

    // Comparing the whole list also proves that the error came once, although the key passed
    // through both the editor and the grid.
    EXPECT_EQ(errors, QStringList({"'12%' is not a valid floating point value for field 'BEDRAG'"}));
    EXPECT_EQ(errorClasses, QStringList({"EDatabaseError"}));
    // The control active at the moment of the error is still the editor here; in the click test
    // that follows it is the grid.
    EXPECT_EQ(activeAtError, static_cast<TControl *>(editor));
    EXPECT_EQ(editor->text(), QStringLiteral("12%"));
    EXPECT_EQ(focusWidget(), editor);
    // The store is tried before the move, so its failure keeps the table on record 1, still in
    // edit state with the bad text at hand.
    EXPECT_EQ(table->recNo(), 1);
    EXPECT_EQ(table->state(), TDataSetState::dsEdit);
}

TEST_F(GridTest, ClickOnAnotherRowWithBadTextLeavesTheGridActive)
{
    seed(QStringLiteral("Eerste"), 1);
    seed(QStringLiteral("Tweede"), 2);
    makeGrid();
    table->first();
    grid->setSelectedIndex(1);
    QTest::keyClicks(grid, QStringLiteral("12%"));
    ASSERT_EQ(focusWidget(), grid->inplaceEditor());

    // The click lands in the other column and on the other row, so the grid has to store the
    // pending text before it can move.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->cellRect(0, 2).center());

    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(activeAtError, static_cast<TControl *>(grid)) << "the click took the focus before the write";
    EXPECT_EQ(table->recNo(), 1);
}

TEST_F(GridTest, LeavingTheGridWithBadTextKeepsTheFocusOnTheGrid)
{
    seed(QStringLiteral("Eerste"), 1);
    makeGrid();
    int exits = 0;
    int enters = 0;
    // The counters are attached after makeGrid(), so focus changes made while it sets up are not
    // counted.
    grid->onExit = [&](TComponent *) { ++exits; };
    grid->onEnter = [&](TComponent *) { ++enters; };
    grid->setSelectedIndex(1);
    // "1e" is the beginning of a number with an exponent, but it does not convert as it stands.
    QTest::keyClicks(grid, QStringLiteral("1e"));
    other->setFocus();

    // The wait runs the event loop until the error has been reported, so the checks after it do
    // not depend on whether the grid stores at once or a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(focusWidget(), grid);
    EXPECT_EQ(activeAtError, static_cast<TControl *>(grid));
    // The grid never really lost the focus as far as its events go, so neither handler may run.
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(enters, 0) << "taking the focus back is no new entry";
}

TEST_F(GridTest, DownOnTheLastRowAppendsOnceAndEscapeDropsTheNewRow)
{
    seed(QStringLiteral("Eerste"), 1);
    makeGrid();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(table->state(), TDataSetState::dsInsert);
    // The new row stands below the only record, which is at row 1.
    EXPECT_EQ(grid->row(), 2);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(table->state(), TDataSetState::dsInsert);
    // The count of 2 is the stored record plus the new one, which exists only in the table until
    // it is posted.
    EXPECT_EQ(table->displayRecordCount(), 2) << "an untouched new row gets no second one";

    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(table->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(table->displayRecordCount(), 1);
    // The database still holds one row, so the new one was never written.
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(GridTest, NewUntouchedRowIsDroppedWhenTheFocusLeaves)
{
    seed(QStringLiteral("Eerste"), 1);
    makeGrid();
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(table->state(), TDataSetState::dsInsert);
    other->setFocus();
    // Dropping the row may need events to be handled first, so the test waits for browse state and
    // does not check it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->state() == TDataSetState::dsBrowse; }));
    EXPECT_EQ(table->displayRecordCount(), 1);
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(GridTest, TabWalksTheCellsIntoTheNextRow)
{
    seed(QStringLiteral("Eerste"), 1);
    seed(QStringLiteral("Tweede"), 2);
    makeGrid();
    table->first();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->selectedIndex(), 1);
    // From the last column Tab goes on to column 0 of the next record.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->selectedIndex(), 0);
    EXPECT_EQ(table->recNo(), 2);
    EXPECT_EQ(focusWidget(), grid);
    // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier still set. From
    // column 0 of record 2 it goes back to column 1 of record 1.
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->selectedIndex(), 1);
    EXPECT_EQ(table->recNo(), 1);
}

// An answer to the delete question and how many of the two seeded rows must be left after it.
struct DeleteCase {
    const char *name;
    int answer;
    size_t rowsLeft;
};

// GoogleTest finds this printer by the argument's namespace, so it has to stay in the same one as
// DeleteCase; without it a failure shows the raw bytes of the struct.
void PrintTo(const DeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class GridDeleteTest : public GridTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(GridDeleteTest, CtrlDeleteAsksFirst)
{
    seed(QStringLiteral("Eerste"), 1);
    seed(QStringLiteral("Tweede"), 2);
    makeGrid();
    table->first();
    // The answer is queued before the key is sent, because the question is put and answered while
    // the key is being handled.
    dialogs->answer(GetParam().answer);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);

    // One question must have been asked, and the ASSERT also guards front() below against an empty
    // list.
    ASSERT_EQ(dialogs->count(), 1);
    EXPECT_EQ(dialogs->shown().front().text, QStringLiteral("Delete record?"));
    EXPECT_EQ(dialogs->shown().front().type, mtConfirmation);
    EXPECT_EQ(stored().size(), GetParam().rowsLeft);
}

// The case name becomes part of the test name, so it must be unique and made of characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Answers, GridDeleteTest,
                         ::testing::Values(DeleteCase{"Ok", mrOk, 1}, DeleteCase{"Cancel", mrCancel, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GridTest, ClickSelectsRowAndCellAndAClickOnTheCurrentCellOpensTheEditor)
{
    for (int i = 1; i <= 3; ++i)
        seed(QStringLiteral("Regel %1").arg(i), i);
    makeGrid();
    table->first();
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->cellRect(1, 3).center());
    EXPECT_EQ(table->recNo(), 3);
    EXPECT_EQ(grid->selectedIndex(), 1);
    EXPECT_EQ(grid->row(), 3);
    EXPECT_EQ(grid->selectedField(), amount);
    // The first click moved the selection and nothing more; the editor has not even been created
    // yet.
    EXPECT_EQ(grid->inplaceEditor(), nullptr);

    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->cellRect(1, 3).center());
    ASSERT_NE(grid->inplaceEditor(), nullptr);
    EXPECT_TRUE(grid->inplaceEditor()->isVisible());
    EXPECT_EQ(grid->inplaceEditor()->text(), QStringLiteral("3"));
}

TEST_F(GridTest, VerticalBarShowsOnRequestAndWhenRowsDoNotFit)
{
    seed(QStringLiteral("Eerste"), 1);
    makeGrid();
    EXPECT_FALSE(grid->verticalScrollBarVisible());
    EXPECT_TRUE(ShowScrollBar(grid, SB_VERT, true));
    EXPECT_TRUE(grid->verticalScrollBarVisible());
    EXPECT_TRUE(ShowScrollBar(grid, SB_VERT, false));
    EXPECT_FALSE(grid->verticalScrollBarVisible());

    // These rows go into the database behind the open table, so the refresh below is what brings
    // them into the grid: 21 records, more than fit.
    for (int i = 0; i < 20; ++i)
        seed(QStringLiteral("Meer %1").arg(i), i);
    table->refresh();
    EXPECT_TRUE(grid->verticalScrollBarVisible());
    table->last();
    // With the title as row 0, the bottom visible record has a row number equal to the visible row
    // count: 8 visible rows would put it on row 8.
    EXPECT_EQ(grid->row(), grid->visibleRowCount()) << "the current row stays in view";
}

} // namespace

namespace {

TEST_F(GridTest, ColumnsFollowTheGridsFontsUntilGivenTheirOwn)
{
    makeGrid();
    TColumn *own = grid->columns().items(1);
    // The title font and the cell font are separate: this column gets a title height of its own,
    // and in its cell font only the bold style is set.
    own->title().font().setHeight(-15);
    own->font().setBold(true);
    grid->font().setHeight(-22); // as the sizer scales a control's font
    grid->titleFont().setHeight(-18);

    EXPECT_EQ(grid->columns().items(0)->font().height(), -22);
    EXPECT_EQ(grid->columns().items(0)->title().font().height(), -18);
    EXPECT_EQ(own->title().font().height(), -15);
    EXPECT_TRUE(own->font().bold());
    // Setting bold alone gave the column a whole font of its own, so its height stays at -11
    // although the grid's went to -22 afterwards.
    EXPECT_EQ(own->font().height(), -11) << "a font of its own no longer follows";
}

} // namespace

namespace {

TEST_F(GridTest, EscapeAndTabMoveEvenWhenTheirCharactersAreDropped)
{
    seed(QStringLiteral("Eerste"), 1);
    seed(QStringLiteral("Tweede"), 2);
    makeGrid();
    table->first();
    // A filter that lets digits through only, as an amount column has.
    grid->onKeyPress = [](TComponent *, QChar &key) {
        // Escape and Tab also arrive here as characters that are not digits and are cleared, so
        // their effect has to come from the key-down side.
        if (!key.isDigit())
            key = QChar(0);
    };
    QTest::keyClicks(grid, QStringLiteral("7"));
    ASSERT_EQ(focusWidget(), grid->inplaceEditor());
    // Escape works in two steps: the first restores the cell's text and leaves the editor open,
    // the second cancels the edit and hides the editor.
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(grid->inplaceEditor()->text(), QStringLiteral("Eerste")) << "the typing is taken back";
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(table->state(), TDataSetState::dsBrowse);
    EXPECT_FALSE(grid->inplaceEditor()->isVisible());

    pressKey(Qt::Key_Tab);
    EXPECT_EQ(grid->selectedIndex(), 1);
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(table->recNo(), 2);
    // The typed 7 was taken back before the row was left, so the stored text is unchanged.
    EXPECT_EQ(stored()[0].first, QStringLiteral("Eerste"));
}

} // namespace

namespace {

TEST_F(GridTest, DraggingATitleEdgeResizesTheColumn)
{
    seed(QStringLiteral("Eerste"), 1);
    makeGrid();
    const QRect title = grid->cellRect(0, 0);
    // QRect::right() is the last pixel inside the cell, so one more is the border with the next
    // column, where a drag can take hold.
    const QPoint edge(title.right() + 1, title.center().y());
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, edge);
    QTest::mouseMove(grid, edge - QPoint(50, 0));
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, edge - QPoint(50, 0));
    // The column follows the mouse pixel for pixel: 50 to the left takes it from 250 to 200.
    EXPECT_EQ(grid->columns().items(0)->width(), 200);
    EXPECT_EQ(table->recNo(), 1) << "a title click moves no row";
}

} // namespace
