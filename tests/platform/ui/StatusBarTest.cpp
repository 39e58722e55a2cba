// SPDX-License-Identifier: MIT
#include "platform/core/Exceptions.h"
#include "platform/ui/TAdvStatusBar.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TProgressBar.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks how TAdvStatusBar lays out its panels, which of them it hands to onDrawPanel and when it
// draws again. The fixture shows a page with a four-panel bar, whose handler logs each call in
// calls and then runs the drawPanel hook if a test has set one. Tests either force a paint with
// shot() and look at the log or the image, or change something and let the event loop deliver the
// paint.
struct DrawCall {
    int panel;
    QRect rect;
    QString fontName;
    int fontHeight;
    bool fontBold;
    TColor brushColor;
    TBrushStyle brushStyle;
};

// The loss page's bar: a text panel and three owner-drawn ones, 624 x 21 at the bottom
// of a page, in the bar's own bold font.
class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = std::make_unique<TPanel>();
        page->setBevelOuter(bvNone);
        page->setBounds(0, 0, 624, 120);
        bar = new TAdvStatusBar(page.get());
        bar->setParent(page.get());
        bar->setAlign(alBottom);
        bar->setHeight(21);
        // CanvasComesWithTheBarsFontAndButtonFace expects this name, height and weight on the
        // canvas, so change them together.
        bar->setUseSystemFont(false);
        bar->font().setName(QStringLiteral("MS Sans Serif"));
        bar->font().setHeight(-11);
        bar->font().setBold(true);
        bar->font().setColor(clBtnText);
        // The 50 of the last panel is not its drawn width, because that panel stretches to the end
        // of the bar.
        const int widths[] = {100, 200, 100, 50};
        for (int i = 0; i < 4; ++i) {
            TStatusPanel *panel = bar->panels()->add();
            panel->setWidth(widths[i]);
            panel->setStyle(i == 0 ? psText : psOwnerDraw);
        }
        bar->onDrawPanel = [this](TAdvStatusBar *sender, TStatusPanel *panel, const QRect &rect) {
            EXPECT_EQ(sender, bar);
            TCanvas *c = sender->canvas();
            // The canvas is logged before the hook runs, so a record shows what the bar prepared
            // and not what the hook changed.
            calls.push_back({panel->index(), rect, c->font().name(), c->font().height(), c->font().bold(),
                             c->brush().color, c->brush().style});
            // Calling an empty std::function throws, and most tests leave the hook unset.
            if (drawPanel)
                drawPanel(panel, rect);
        };
        static_cast<QWidget *>(page.get())->show();
        // A fatal failure in SetUp makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(static_cast<QWidget *>(page.get())));
    }

    QImage shot()
    {
        // Showing the page may already have logged paints; after this only the calls made by the
        // grab are left.
        calls.clear();
        return static_cast<QWidget *>(bar)->grab().toImage();
    }

    std::unique_ptr<TPanel> page;
    TAdvStatusBar *bar = nullptr;
    std::vector<DrawCall> calls;
    std::function<void(TStatusPanel *, const QRect &)> drawPanel;
};

TEST_F(StatusBarTest, OwnerDrawnPanelsOnlyAreHandedOverWithTheirRectangles)
{
    // The bar is aligned to the bottom of a page 120 high, so its top is 120 - 21 = 99.
    EXPECT_EQ(bar->boundsRect(), QRect(0, 99, 624, 21));
    shot();
    // A rectangle starts one pixel after the widths before it and is four narrower than its panel:
    // panel 2 starts at 100 + 200 + 1 = 301 and is 100 - 4 = 96 wide. The last one runs from 401
    // to 622.
    ASSERT_EQ(calls.size(), 3u);
    // Side by side from the left inside their bevels; the last reaches the right end.
    const QRect expected[] = {QRect(101, 3, 196, 17), QRect(301, 3, 96, 17), QRect(401, 3, 222, 17)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[static_cast<size_t>(i)].panel, i + 1);
        EXPECT_EQ(calls[static_cast<size_t>(i)].rect, expected[i]) << "panel " << i + 1;
        EXPECT_EQ(calls[static_cast<size_t>(i)].rect, bar->panelRect(i + 1));
    }
    EXPECT_EQ(calls.back().rect.right(), bar->width() - 2);
}

TEST_F(StatusBarTest, CanvasComesWithTheBarsFontAndButtonFace)
{
    // Whatever a handler left on the canvas, the next panel gets it prepared again.
    drawPanel = [this](TStatusPanel *, const QRect &) {
        // Panel 1 is drawn first, so its leftovers would show up in the records of panels 2 and 3
        // if the canvas were not prepared for each call.
        bar->canvas()->font().setHeight(-30);
        bar->canvas()->font().setBold(false);
        bar->canvas()->brush().setColor(clRed);
        bar->canvas()->brush().style = bsClear;
    };
    shot();
    ASSERT_EQ(calls.size(), 3u);
    for (const DrawCall &call : calls) {
        EXPECT_EQ(call.fontName, QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(call.fontHeight, -11);
        EXPECT_TRUE(call.fontBold);
        EXPECT_EQ(call.brushColor, clBtnFace);
        EXPECT_EQ(call.brushStyle, bsSolid);
    }
}

TEST_F(StatusBarTest, TextShowsOnTextPanelsOnly)
{
    bar->panels()->items(0)->setText(QStringLiteral("Bladeren"));
    // This panel is owner-drawn and no hook is set, so its text must leave no ink at all.
    bar->panels()->items(1)->setText(QStringLiteral("OMSCHRIJVING"));
    const QImage image = shot();
    const QColor face = toQColor(clBtnFace);
    // QRect::right() and bottom() are the last pixels inside, hence the <= in both loops.
    auto inked = [&](const QRect &r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += image.pixelColor(x, y) != face;
        return n;
    };
    EXPECT_GT(inked(bar->panelRect(0)), 20);
    EXPECT_EQ(inked(bar->panelRect(1)), 0);
}

TEST_F(StatusBarTest, HandlerDrawingAndChildControlShow)
{
    auto *progress = new TProgressBar(page.get());
    progress->setParent(bar);
    // Position equals maximum, so the bar is filled over its whole length and the sample at x =
    // 500 below lies in the filled part.
    progress->setMax(2);
    progress->setPosition(2);
    drawPanel = [&](TStatusPanel *panel, const QRect &rect) {
        if (panel->index() == 1) {
            bar->canvas()->font().setColor(clBlack);
            bar->canvas()->textOut(rect.left(), rect.top(), QStringLiteral(" Jansen"));
        }
        // The child is placed from inside the paint handler, so it has no proper bounds until
        // panel 3 has been drawn. Its height is 21 - 5 = 16, one less than that of the rectangle.
        if (panel->index() == 3)
            progress->setBounds(rect.left(), rect.top(), rect.width(), bar->height() - 5);
    };
    bar->invalidatePanel(3);
    // The handler runs when the event loop delivers the paint, so the bounds have to be waited
    // for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->boundsRect() == QRect(401, 3, 222, 16); }));
    EXPECT_EQ(progress->parent(), bar);

    const QImage image = shot();
    int black = 0;
    const QRect name = bar->panelRect(1);
    for (int y = name.top(); y <= name.bottom(); ++y)
        for (int x = name.left(); x <= name.right(); ++x)
            black += image.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_GT(black, 10);
    // The full bar covers panel 3 in the highlight colour.
    EXPECT_EQ(image.pixelColor(500, 10), toQColor(clHighlight));
}

TEST_F(StatusBarTest, SettingTextOrWidthDrawsAgain)
{
    shot();
    // Drops the three calls of the grab, so that the wait below can only end on a paint caused by
    // the new text.
    calls.clear();
    bar->panels()->items(2)->setText(QStringLiteral("BEDRAG"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.empty(); }));
    // New text redraws its own panel only, not the other owner-drawn ones.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front().panel, 2);

    bar->panels()->items(0)->setWidth(128);
    // Clearing after the change relies on the paint being queued: calls made inside setWidth would
    // be lost here.
    calls.clear();
    // A wider first panel shifts all the panels after it, so all three owner-drawn ones are drawn
    // again; panel 1 now starts at 128 + 1 = 129.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() >= 3; }));
    EXPECT_EQ(bar->panelRect(1).left(), 129);
    EXPECT_EQ(calls.front().rect.left(), 129);
}

TEST_F(StatusBarTest, PanelsAreCountedAndAnIndexOutsideRaises)
{
    EXPECT_EQ(bar->panels()->count(), 4);
    EXPECT_EQ(bar->panels()->items(3)->index(), 3);
    // Valid indexes are 0 to 3, so this is the first one past the end.
    EXPECT_THROW(bar->panels()->items(4), EListError);
    EXPECT_THROW(bar->panels()->items(-1), EListError);
}

} // namespace
