// SPDX-License-Identifier: MIT
#include "platform/core/Exceptions.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TToolBar.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks TToolBar and TSpeedButton mostly by counting or sampling pixels of a grabbed bar. The
// fixture shows a window with a yellow, self-sizing bar; drawBanner writes on the bar's canvas
// outside any paint event and returns the text's rectangle, which bannerPixels moves from canvas
// to widget coordinates before counting. The tests that need no window, for the automatic height
// and for loading glyph files, build their own bar or button. The count ignores alpha and includes
// the right and bottom edges of the area.
int countPixels(const QImage &image, const QRect &area, const QColor &colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                ++n;
    return n;
}

// A toolbar across the top of a window, as the form has it.
class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<TPanel>();
        window->setBounds(0, 0, 632, 120);
        bar = new TToolBar(window.get());
        bar->setParent(window.get());
        bar->setAlign(alTop);
        bar->setEdgeBorders(ebLeft | ebTop | ebRight);
        bar->setEdgeInner(esLowered);
        bar->setEdgeOuter(esRaised);
        // With these borders and edges the bar becomes 41 high, as in the first AutoSizeCase,
        // which leaves room for buttons 39 high.
        bar->setButtonHeight(39);
        bar->setAutoSize(true);
        bar->setFlat(true);
        bar->setColor(clYellow);
        static_cast<QWidget *>(window.get())->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(static_cast<QWidget *>(window.get())));
    }

    // As the form draws its banner: right-aligned, black on the bar's colour.
    QRect drawBanner(const QString &text)
    {
        TCanvas *c = bar->canvas();
        // The font must be set before anything is measured, since the position and the returned
        // rectangle both come from textWidth.
        c->font().setSize(14);
        c->font().setColor(clBlack);
        c->brush().setColor(bar->color());
        // The width of the first character is left free as a margin at the right end.
        const int x = bar->width() - c->textWidth(text) - c->textWidth(text.left(1));
        const int y = bar->height() / 4;
        c->textOut(x, y, text);
        return QRect(x, y, c->textWidth(text), c->textHeight(text));
    }

    int bannerPixels(const QRect &banner)
    {
        // Canvas coordinates are the client area's, inside the edges.
        const QImage shot = static_cast<QWidget *>(bar)->grab().toImage();
        // Only pure black counts, so blended pixels at the edges of letters are left out.
        return countPixels(shot, banner.translated(bar->clientWidget()->pos()), Qt::black);
    }

    std::unique_ptr<TPanel> window;
    TToolBar *bar = nullptr;
};

TEST_F(ToolBarTest, BannerStaysThroughPaintsUntilTheProgramRepaints)
{
    // The rectangle is kept for the whole test, because the same spot is counted again after each
    // kind of paint.
    const QRect banner = drawBanner(QStringLiteral("BELASTINGPLICHTIGE"));
    EXPECT_GT(banner.width(), 100);
    EXPECT_GT(bannerPixels(banner), 20);

    // Paints that the window system asks for keep the banner.
    bar->update();
    // Hiding and showing the window makes the window system ask for a fresh paint of everything in
    // it.
    static_cast<QWidget *>(window.get())->hide();
    static_cast<QWidget *>(window.get())->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(static_cast<QWidget *>(window.get())));
    EXPECT_GT(bannerPixels(banner), 20);

    // The program's repaint wipes it, and the bar shows its own colour there again.
    bar->repaint();
    EXPECT_EQ(bannerPixels(banner), 0);
    const QImage shot = static_cast<QWidget *>(bar)->grab().toImage();
    const QRect area = banner.translated(bar->clientWidget()->pos());
    // Every pixel must be yellow, which is stricter than the count of zero above: half-blended
    // letter edges have to be gone too.
    EXPECT_EQ(countPixels(shot, area, toQColor(clYellow)), area.width() * area.height());

    const QRect partner = drawBanner(QStringLiteral("BELASTINGPLICHTIGE & PARTNER"));
    EXPECT_GT(bannerPixels(partner), 20);

    // A new width would leave a right-aligned banner standing in the wrong place.
    window->setWidth(800);
    // The bar is aligned to the top, so it takes the new width from the window without being
    // resized here itself.
    EXPECT_EQ(bar->width(), 800);
    EXPECT_EQ(bannerPixels(partner), 0);
}

TEST_F(ToolBarTest, BannerFontSizeWidensTheText)
{
    TCanvas *c = bar->canvas();
    c->font().setSize(8);
    const int small = c->textWidth(QStringLiteral("BELASTINGPLICHTIGE"));
    c->font().setSize(14);
    // 14 / 8 is 1.75, but the test asks only for more than 1.5 because glyph widths do not scale
    // exactly: a text 100 wide at size 8 must exceed 150.
    EXPECT_GT(c->textWidth(QStringLiteral("BELASTINGPLICHTIGE")), small * 3 / 2);
}

struct AutoSizeCase {
    TEdgeBorders borders;
    TEdgeStyle inner;
    TEdgeStyle outer;
    int buttonHeight;
    // Height of the whole bar, edges included.
    int expected;
};

void PrintTo(const AutoSizeCase &c, std::ostream *os)
{
    *os << "borders " << c.borders << ", edges " << c.inner << c.outer << ", button height " << c.buttonHeight;
}

class ToolBarAutoSizeTest : public ::testing::TestWithParam<AutoSizeCase> {};

TEST_P(ToolBarAutoSizeTest, HeightIsTheButtonHeightAndTheEdges)
{
    const AutoSizeCase c = GetParam();
    TToolBar bar;
    bar.setEdgeBorders(c.borders);
    bar.setEdgeInner(c.inner);
    bar.setEdgeOuter(c.outer);
    bar.setButtonHeight(c.buttonHeight);
    bar.setAutoSize(true);
    // The bar has no parent and was never shown, so the height must follow from the setters alone.
    EXPECT_EQ(bar.height(), c.expected);
    // A rescale keeps the height the bar sizes itself to.
    bar.setBounds(0, 0, 900, 80);
    // Of the 900 x 80 asked for, only the width is taken.
    EXPECT_EQ(bar.height(), c.expected);
    EXPECT_EQ(bar.width(), 900);
}

// Each of the top and bottom borders adds one pixel per edge style that is not esNone; left and
// right add no height. So 39 + 1 x 2 = 41, 22 + 2 x 1 = 24, 22 + 2 x 2 = 26, and without borders
// 30 stays 30.
INSTANTIATE_TEST_SUITE_P(Edges, ToolBarAutoSizeTest,
                         ::testing::Values(AutoSizeCase{ebLeft | ebTop | ebRight, esLowered, esRaised, 39, 41},
                                           AutoSizeCase{ebTop | ebBottom, esRaised, esNone, 22, 24},
                                           AutoSizeCase{ebTop | ebBottom, esLowered, esRaised, 22, 26},
                                           AutoSizeCase{0, esLowered, esRaised, 30, 30}));

// A picture 12 x 12 on olive (its bottom-left pixel) with a red square in the middle and
// one more olive pixel at the top right.
QImage olivePicture()
{
    // This format has no alpha channel, so any transparency found later was added by the button.
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 0));
    // The square covers 4 to 7 both ways, so (5, 5) is red while (1, 1) and the corners are olive.
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            image.setPixelColor(x, y, Qt::red);
    return image;
}

TEST_F(ToolBarTest, GlyphBottomLeftColourIsDrawnTransparent)
{
    auto *button = new TSpeedButton(window.get());
    button->setParent(bar);
    button->setBounds(0, 0, 40, 39);
    button->setFlat(true);
    button->setGlyph(olivePicture());

    EXPECT_EQ(button->drawnGlyph().pixelColor(0, 11).alpha(), 0);
    // This corner is not the pixel that sets the transparent colour; it only shares it, so
    // matching pixels elsewhere must vanish as well.
    EXPECT_EQ(button->drawnGlyph().pixelColor(11, 0).alpha(), 0);
    EXPECT_EQ(button->drawnGlyph().pixelColor(5, 5), QColor(Qt::red));

    const QImage shot = static_cast<QWidget *>(bar)->grab().toImage();
    // The glyph is centred in the 40 x 39 button with integer division, which puts it at (14, 13)
    // from the button's corner. The button stands at the client area's origin, so only the client
    // offset is added.
    const QPoint origin = bar->clientWidget()->pos() + QPoint((40 - 12) / 2, (39 - 12) / 2);
    EXPECT_EQ(shot.pixelColor(origin + QPoint(0, 11)), toQColor(clYellow));
    EXPECT_EQ(shot.pixelColor(origin + QPoint(1, 1)), toQColor(clYellow));
    EXPECT_EQ(shot.pixelColor(origin + QPoint(5, 5)), QColor(Qt::red));
    // Covers the whole bar, so no olive may show outside the sampled points either.
    EXPECT_EQ(countPixels(shot, shot.rect(), QColor(128, 128, 0)), 0);
}

TEST_F(ToolBarTest, SpeedButtonClickLeavesTheFocusWhereItWas)
{
    auto *edit = new QLineEdit(static_cast<QWidget *>(window.get()));
    edit->setGeometry(10, 60, 100, 20);
    edit->show();
    edit->setFocus();
    // Focus arrives through the event loop, and without it the check after the click would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));

    auto *button = new TSpeedButton(window.get());
    button->setParent(bar);
    button->setBounds(40, 0, 40, 39);
    int clicks = 0;
    button->onClick = [&](TComponent *sender) {
        EXPECT_EQ(sender, button);
        ++clicks;
    };
    // The press and release are handled before this returns, so the counter can be read at once.
    QTest::mouseClick(static_cast<QWidget *>(button), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(static_cast<QWidget *>(button)->focusPolicy(), Qt::NoFocus);
    // Even when made a tab stop, the button must not begin to accept focus.
    button->setTabStop(true);
    EXPECT_EQ(static_cast<QWidget *>(button)->focusPolicy(), Qt::NoFocus);
}

TEST(SpeedButtonGlyphTest, LoadsAFileAndKeepsTheOldGlyphWhenOneCannotBeRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("glyph.bmp"));
    ASSERT_TRUE(olivePicture().save(file, "BMP"));

    TSpeedButton button;
    button.loadGlyph(file);
    EXPECT_EQ(button.glyph().size(), QSize(12, 12));
    EXPECT_THROW(button.loadGlyph(dir.filePath(QStringLiteral("missing.bmp"))), EInvalidGraphic);
    // The failed load must leave the first picture in place, not an empty glyph.
    EXPECT_EQ(button.glyph().size(), QSize(12, 12));
}

} // namespace
