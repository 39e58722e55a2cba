// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "form/StatusLayout.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/SystemMetrics.h"

#include <QDir>
#include <QLabel>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>

namespace {

// ---------------------------------------------------------------------------------------
// The resize layout of the whole form, for a few window sizes.

struct FormSize {
    // The screen height is not listed; the test takes three quarters of this width.
    int screenWidth;
    int width;
    int height;
    // The panel widths follow the window and not the screen: an eighth, a third and a seventh of
    // it, rounded down. For 1024 that gives 128, 341 and 146.
    int panel0;
    int panel1;
    int panel2;
    // In each row this is 4 less than the middle panel, such as 341 - 4 = 337.
    int tabWidth;
    // Follows the screen and not the window: 2 pixels for each step of ScreenScale. A 1024 window
    // gets 4 on a 1280 screen, but 2 on a 1024 screen.
    int gridNarrowerBy;
};

void PrintTo(const FormSize &s, std::ostream *os)
{
    *os << s.width << "x" << s.height << " on a " << s.screenWidth << " screen";
}

class LayoutTest : public ModuleFixture, public ::testing::WithParamInterface<FormSize> {};

TEST_P(LayoutTest, ResizeLaysOutPanelsTabsGridMemoAndPages)
{
    const FormSize s = GetParam();
    // Must be in place before the form opens, because the layout reads the screen width and scroll
    // bar size from it.
    ScopedScreenMetrics screen(s.screenWidth, s.screenWidth * 3 / 4, 17);
    // The form takes its size from this stored geometry, so it has to be written before openForm.
    writeWindowInfo(0, 0, s.width, s.height, 30);
    TFrm_Hoofd *form = openForm();
    // Stops here if the stored width was not taken over, since each expected number below depends
    // on it.
    ASSERT_EQ(form->width(), s.width);

    // The three pages have their own status bars, which must all get the same panel widths.
    for (TAdvStatusBar *bar : {form->StatusBar_Durfkapitaal, form->StatusBar_Aandeel, form->StatusBar_Overzicht}) {
        SCOPED_TRACE(bar->name().toStdString());
        EXPECT_EQ(bar->panels()->items(0)->width(), s.panel0);
        EXPECT_EQ(bar->panels()->items(1)->width(), s.panel1);
        EXPECT_EQ(bar->panels()->items(2)->width(), s.panel2);
    }
    EXPECT_EQ(form->PageControl1->tabWidth(), s.tabWidth);

    TDBGrid *grid = form->DBGrid_Durfkapitaal;
    TTabSheet *sheet = form->TabSheet_Durf;
    TAdvStatusBar *bar = form->StatusBar_Durfkapitaal;
    EXPECT_EQ(sheet->width() - grid->width(), s.gridNarrowerBy);
    // The grid takes the height left over by the memo and the status bar, less a gap of 5 pixels.
    EXPECT_EQ(grid->height(), sheet->height() - form->Memo_Durf->height() - bar->height() - 5);
    EXPECT_EQ(form->Memo_Durf->top() + form->Memo_Durf->height(), bar->top()) << "the memo sits on the status bar";

    // The panel fills what remains of the page after the info panel and the status bar.
    EXPECT_EQ(form->Panel_Overzicht->height(), form->TabSheet_Overzicht->height() - form->Panel_Info->height()
                                                   - form->StatusBar_Overzicht->height());
    EXPECT_EQ(form->Panel_Aandeel->height(), form->TabSheet_Aandeel->height() - form->StatusBar_Aandeel->height());
}

// The first two rows differ only in the screen, which separates what depends on it from what
// depends on the window. The last is a small window on a wide screen.
INSTANTIATE_TEST_SUITE_P(Sizes, LayoutTest,
                         ::testing::Values(FormSize{1280, 1024, 768, 128, 341, 146, 337, 4},
                                           FormSize{1024, 1024, 768, 128, 341, 146, 337, 2},
                                           FormSize{1280, 1280, 1024, 160, 426, 182, 422, 4},
                                           FormSize{1920, 800, 600, 100, 266, 114, 262, 6}));

// ---------------------------------------------------------------------------------------
// The labels keep their whole text, descenders included, at every size: the design's width
// of 1024 with heights from the smallest the stored geometry allows to the screen's, and a
// few other widths. With DURF_SCREENSHOT_DIR set, the two pages with labels are saved there.

struct WindowSize {
    int width;
    int height;
};

void PrintTo(const WindowSize &s, std::ostream *os)
{
    *os << s.width << "x" << s.height;
}

class LabelFitTest : public ModuleFixture, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(LabelFitTest, EveryLabelHoldsItsTextWhole)
{
    const QSize size(GetParam().width, GetParam().height);
    // The screen stays the same for all sizes, so only the window differs between the cases.
    ScopedScreenMetrics screen(1280, 1024, 17);
    writeWindowInfo(0, 0, size.width(), size.height(), 30);
    TFrm_Hoofd *created = openForm();
    ASSERT_EQ(created->width(), size.width());
    // The height is checked as well, because a window that was quietly made taller would make the
    // labels fit too easily.
    ASSERT_EQ(created->height(), size.height());
    // Empty when the variable is not set, and then no picture is saved.
    const QString folder = qEnvironmentVariable("DURF_SCREENSHOT_DIR");

    runModal([&](TFrm_Hoofd &form) {
        for (TLabel *label : {form.Label3, form.Label6, form.Label1, form.Label4}) {
            SCOPED_TRACE(label->name().toStdString());
            auto *widget = static_cast<QLabel *>(label);
            const QRect box = widget->contentsRect();
            // The rectangle may reach outside the box when the text is too big for it, which is
            // what the next check relies on.
            const QFontMetrics metrics(widget->font());
            // The line as it is laid out when drawn, ascent and descent rounded up.
            const QRect line = metrics.boundingRect(box, int(widget->alignment()), widget->text());
            EXPECT_LE(line.bottom(), box.bottom())
                << "a line " << line.height() << " high (ascent " << metrics.ascent() << ", descent "
                << metrics.descent() << ") in " << box.height();
            // The blanks at the end need no room.
            EXPECT_LE(metrics.horizontalAdvance(widget->text().trimmed()), box.width());
            // Nor does the panel under the label cut it off.
            EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()));
        }
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            // Page 0 has none of the labels checked here, so only the other two are saved.
            for (int page : {1, 2}) {
                form.PageControl1->changePage(page);
                // Waits for the page to be active, so that the picture does not show the one
                // before it.
                ASSERT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == page; }));
                form.grab().save(QStringLiteral("%1/labels-%2x%3-page%4.png")
                                     .arg(folder)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(page));
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Sizes, LabelFitTest,
                         ::testing::Values(WindowSize{1024, 300}, WindowSize{1024, 480}, WindowSize{1024, 600},
                                           WindowSize{1024, 700}, WindowSize{1024, 768}, WindowSize{1024, 900},
                                           WindowSize{1024, 1024}, WindowSize{800, 600}, WindowSize{1280, 1024},
                                           WindowSize{640, 1024}),
                         [](const ::testing::TestParamInfo<WindowSize> &info) {
                             // Gives names such as 1024x300; a test name may not hold spaces or
                             // punctuation, so PrintTo's text fits only because it has none.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// ---------------------------------------------------------------------------------------
// The routines one by one.

class LayoutRoutineTest : public ModuleFixture {};

// The amount column gets 15 % of the grid width, rounded up, and the description the rest. Both
// then give up the same number of pixels to make room for the scroll bar and a 4 pixel border. For
// 621 the room is 621 - 17 - 4 = 600, so 21 pixels are too many; half of that is rounded up to 11,
// and 516 + 83 = 599 fits.
TEST_F(LayoutRoutineTest, LossGridColumnsShareTheWidthBesideTheScrollBar)
{
    struct Case {
        int gridWidth;
        int scrollBar;
        int description;
        int amount;
    };
    // 621: 7 and 94, widened to 527 and 94, total 621, room 600: 11 off each.
    // 733: 8 and 110, widened to 623 and 110, room 709: 12 off each.
    // 660: 7 and 99 (15 % of 660 is 99 exactly), widened to 561 and 99, room 639: 11 off each.
    const Case cases[] = {{621, 17, 516, 83}, {733, 20, 611, 98}, {660, 17, 550, 88}};
    TFrm_Hoofd *form = openForm();
    TDBGrid *grid = form->DBGrid_Durfkapitaal;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gridWidth);
        // Lives for one round only, so each case has its own scroll bar width.
        ScopedScreenMetrics screen(1024, 768, c.scrollBar);
        // The width must be set before LayoutLossGrid, which works out the columns from it.
        grid->setWidth(c.gridWidth);
        LayoutLossGrid(grid);
        EXPECT_EQ(grid->columns().items(0)->width(), c.description);
        EXPECT_EQ(grid->columns().items(1)->width(), c.amount);
    }
}

// The room is the grid width less scroll bar, indicator and border; the difference from the column
// total is shared equally. The border takes 4 pixels in 3D, 2 when flat and none for bsNone, even
// with ctl3D on. The indicator takes 11, or 12 with column lines, and each column line adds 1 to
// the total. First case: 700 - 17 - 4 = 679, less 200 leaves 479, so each column grows by 239.
TEST_F(LayoutRoutineTest, FitGridColumnsCountsIndicatorLinesAndBorder)
{
    struct Case {
        const char *what;
        TDBGridOptions options;
        TBorderStyle border;
        bool ctl3D;
        int gridWidth;
        // Both columns start at this width and must end up equal.
        int before;
        int after;
    };
    const Case cases[] = {
        // room 679 for 200: 239 more each, the odd pixel not handed out.
        {"grows", {}, bsSingle, true, 700, 100, 339},
        // total 402 with the lines, room 600 - 17 - 12 - 2 = 569: 83 more each.
        {"indicator, lines, flat border", dgIndicator | dgColLines, bsSingle, false, 600, 200, 283},
        // room 468 for 600: 66 off each.
        {"indicator without lines", dgIndicator, bsSingle, true, 500, 300, 234},
        {"room equals total", {}, bsNone, true, 417, 200, 200},
    };
    ScopedScreenMetrics screen(1024, 768, 17);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new grid for each case, so no option or width carries over from the last one.
        TDBGrid grid;
        grid.columns().add()->setWidth(c.before);
        grid.columns().add()->setWidth(c.before);
        grid.setOptions(c.options);
        grid.setBorderStyle(c.border);
        grid.setCtl3D(c.ctl3D);
        grid.setWidth(c.gridWidth);
        FitGridColumns(&grid);
        EXPECT_EQ(grid.columns().items(0)->width(), c.after);
        EXPECT_EQ(grid.columns().items(1)->width(), c.after);
    }
    // Without columns there is nothing to share the room among, and the call must return without
    // dividing by their number.
    TDBGrid empty;
    empty.setWidth(300);
    FitGridColumns(&empty);
    EXPECT_EQ(empty.columns().count(), 0);
}

TEST_F(LayoutRoutineTest, ScreenScaleStepsEvery640Pixels)
{
    // The scale is the width divided by 640, rounded down. The pairs sit on both sides of a step:
    // 1279 gives 1 and 1280 gives 2, while a screen under 640 gives 0.
    const std::pair<int, int> cases[] = {{600, 0}, {640, 1}, {1024, 1}, {1279, 1}, {1280, 2}, {1919, 2}, {1920, 3}, {2560, 4}};
    for (const auto &[width, scale] : cases) {
        ScopedScreenMetrics screen(width, 768, 17);
        EXPECT_EQ(ScreenScale(), scale) << width;
    }
}

TEST_F(LayoutRoutineTest, LabelHeightsSnapToThreeBandsAndTaggedLabelsStay)
{
    // Up to 20 becomes 18, 21 to 35 becomes 35, 36 to 40 becomes 40, and anything higher stays. A
    // label can therefore shrink too, as 20 does.
    const std::pair<int, int> cases[] = {{0, 18},  {13, 18}, {20, 18}, {21, 35}, {22, 35}, {35, 35},
                                         {36, 40}, {38, 40}, {40, 40}, {41, 41}, {60, 60}};
    TFrm_Hoofd *form = openForm();
    // A tag of 1 keeps the label out of the adjustment. It gets the same heights as Label3, so the
    // two show the difference side by side.
    form->Label6->setTag(1);
    for (const auto &[before, after] : cases) {
        form->Label3->setHeight(before);
        form->Label6->setHeight(before);
        AdjustLabelHeights(form);
        EXPECT_EQ(form->Label3->height(), after) << before;
        EXPECT_EQ(form->Label6->height(), before) << "Tag 1";
    }
}

TEST_F(LayoutRoutineTest, FailingPanelWidthWarnsAndKeepsTheWidthsSetBefore)
{
    TFrm_Hoofd *form = openForm();
    // Gives the known widths 1024 / 8 = 128 and 1024 / 3 = 341 for the two panels that exist.
    form->setWidth(1024);
    // Has only two panels, so setting the third width fails.
    TAdvStatusBar bar;
    bar.panels()->add()->setWidth(10);
    bar.panels()->add()->setWidth(10);

    SizeStatusPanels(form, &bar);

    // There is no rollback: both panels have left their starting width of 10. The error stays
    // inside SizeStatusPanels and comes out as one warning.
    EXPECT_EQ(bar.panels()->items(0)->width(), 128);
    EXPECT_EQ(bar.panels()->items(1)->width(), 341);
    ASSERT_EQ(dialogs().count(), 1);
    const DialogRecord &box = dialogs().shown().front();
    EXPECT_EQ(box.type, mtWarning);
    EXPECT_EQ(box.text, QStringLiteral("Fout: Statusbarvakjes"));
    EXPECT_EQ(box.buttons, TMsgDlgButtons({mbOK}));
}

// ---------------------------------------------------------------------------------------
// The window at 1280 x 1024 with a few lines, page by page: nothing overlaps its
// neighbour, nothing leaves its page, and every label is high enough for its text. With
// DURF_SCREENSHOT_DIR set, each page is also saved there to be looked at.

class LargeWindowTest : public ModuleFixture {};

// The bounds are relative to the control's parent, so the area must be given in that parent's
// coordinates.
void expectInside(const TControl *child, const QRect &area)
{
    EXPECT_TRUE(area.contains(child->boundsRect())) << child->name().toStdString();
}

// Touching edges are allowed. The tops are relative to each control's parent, so the result means
// something only for two controls on the same parent.
void expectAbove(const TControl *upper, const TControl *lower)
{
    EXPECT_LE(upper->top() + upper->height(), lower->top())
        << upper->name().toStdString() << " over " << lower->name().toStdString();
}

// The label is high enough for a line of its (scaled) font.
void expectLineFits(TLabel *label)
{
    const QFontMetrics metrics(static_cast<QLabel *>(label)->font());
    EXPECT_LE(metrics.height(), label->height()) << label->name().toStdString();
}

TEST_F(LargeWindowTest, EveryPageIsLaidOutWithoutOverlap)
{
    ScopedScreenMetrics screen(1280, 1024, 17);
    addTaxpayer(clientId(), QStringLiteral("J"), QStringLiteral("Jansen"));
    addLossLine(clientId(), QStringLiteral("Aandelen Zaaikapitaal BV"), 12500);
    addLossLine(clientId(), QStringLiteral("Participatie Startfonds"), 3400);
    addLossLine(clientId(), QStringLiteral("Lening Groeifonds"), -250);
    addShare(clientId(), 40);
    // The sum of the three lines above: 12500 + 3400 - 250.
    addTotals(clientId(), 15650);
    const QString folder = qEnvironmentVariable("DURF_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QDir().mkpath(folder);

    TFrm_Hoofd *created = openForm();
    // No geometry is written in this test, and the form is expected to be as large as the screen.
    EXPECT_EQ(created->width(), 1280);
    EXPECT_EQ(created->height(), 1024);

    runModal([&](TFrm_Hoofd &form) {
        EXPECT_TRUE(form.DBGrid_Durfkapitaal->verticalScrollBarVisible());
        for (int page = 0; page < 3; ++page) {
            SCOPED_TRACE(page);
            if (page > 0)
                form.PageControl1->changePage(page);
            // Measuring starts only once the page is active; if it never is, the lambda ends here.
            ASSERT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == page; }));
            TTabSheet *sheet = form.PageControl1->pages(page);
            const QRect area(0, 0, sheet->width(), sheet->height());
            // Controls may stick out by up to 6 pixels at the left, top and right, but not at the
            // bottom.
            for (int i = 0; i < sheet->controlCount(); ++i)
                expectInside(sheet->controls(i), area.adjusted(-6, -6, 6, 0));
            if (!folder.isEmpty())
                form.grab().save(QStringLiteral("%1/page%2.png").arg(folder).arg(page));
        }
        // Checked after the loop, when each page has been shown once. Positions can be read from
        // pages that are no longer in front.
        expectAbove(form.DBGrid_Durfkapitaal, form.Memo_Durf);
        expectAbove(form.Memo_Durf, form.StatusBar_Durfkapitaal);
        expectAbove(form.Panel_Aandeel, form.StatusBar_Aandeel);
        expectAbove(form.Panel_Info, form.Panel_Overzicht);
        expectAbove(form.Panel_Overzicht, form.StatusBar_Overzicht);
        for (TLabel *label : {form.Label3, form.Label6, form.Label1, form.Label4})
            expectLineFits(label);
    });
}

} // namespace
