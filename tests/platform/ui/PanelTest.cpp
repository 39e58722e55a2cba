// SPDX-License-Identifier: MIT
#include "platform/ui/TPanel.h"

#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Draws TPanel into an image with QWidget::grab and checks single pixels, first for the bevels and
// then for the caption. The bevel test is driven by a table: each BevelCase sets up a fresh panel,
// and every ring is sampled once on each of its four sides. The caption test grabs one panel again
// after each change of alignment and lets inkColumns find where the text landed. The last test
// draws nothing and only checks how nested panels are parented and placed.
constexpr TColor kPanelColour = 0x00956500;

struct BevelCase {
    const char *name;
    TBevelCut outer;
    TBevelCut inner;
    int width;
    // Colours from the top-left corner inwards, one per ring, then the face.
    std::vector<TColor> topLeft;
    // The same from the bottom-right corner inwards.
    std::vector<TColor> bottomRight;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BevelCase.
void PrintTo(const BevelCase &c, std::ostream *os)
{
    *os << c.name;
}

class PanelBevelTest : public ::testing::TestWithParam<BevelCase> {};

TEST_P(PanelBevelTest, RingsFromTheOutsideIn)
{
    const BevelCase c = GetParam();
    TPanel panel;
    panel.setColor(kPanelColour);
    panel.setBevelOuter(c.outer);
    panel.setBevelInner(c.inner);
    panel.setBevelWidth(c.width);
    panel.setBounds(0, 0, 60, 40);
    const QImage image = static_cast<QWidget &>(panel).grab().toImage();
    // Both colour lists are read with the same index, so they must be equally long.
    for (size_t i = 0; i < c.topLeft.size(); ++i) {
        const int d = static_cast<int>(i);
        // The step of 5 along the edge keeps the sample off the corner: ring 2 is read at (2, 7)
        // on the left and at (57, 28) on the right.
        EXPECT_EQ(image.pixelColor(d, d + 5), toQColor(c.topLeft[i])) << "left ring " << i;
        EXPECT_EQ(image.pixelColor(d + 5, d), toQColor(c.topLeft[i])) << "top ring " << i;
        EXPECT_EQ(image.pixelColor(59 - d, 30 - d), toQColor(c.bottomRight[i])) << "right ring " << i;
        EXPECT_EQ(image.pixelColor(50 - d, 39 - d), toQColor(c.bottomRight[i])) << "bottom ring " << i;
    }
}

// With a width of 2 the outer bevel takes rings 0 and 1, the inner one rings 2 and 3, and ring 4
// is already the face, hence five colours.
INSTANTIATE_TEST_SUITE_P(
    Bevels, PanelBevelTest,
    ::testing::Values(
        BevelCase{"LoweredOutsideRaisedInsideTwoWide", bvLowered, bvRaised, 2,
                  {clBtnShadow, clBtnShadow, clBtnHighlight, clBtnHighlight, kPanelColour},
                  {clBtnHighlight, clBtnHighlight, clBtnShadow, clBtnShadow, kPanelColour}},
        BevelCase{"SingleRaised", bvRaised, bvNone, 1, {clBtnHighlight, kPanelColour}, {clBtnShadow, kPanelColour}},
        BevelCase{"None", bvNone, bvNone, 1, {kPanelColour}, {kPanelColour}}),
    [](const auto &info) { return std::string(info.param.name); });

// Columns of the image that hold anything but the panel's colour, inside the bevels.
std::pair<int, int> inkColumns(const QImage &image)
{
    int first = image.width();
    int last = -1;
    // The background is fixed as clRed, so the caller must give the panel that colour.
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            if (image.pixelColor(x, y) != toQColor(clRed)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST(PanelCaptionTest, DrawnWhereTheAlignmentPutsIt)
{
    TPanel panel;
    panel.setColor(clRed);
    panel.font().setBold(true);
    panel.font().setColor(clWhite);
    panel.setBounds(0, 0, 621, 21);
    panel.setCaption(QStringLiteral(" INFORMATIE"));

    panel.setAlignment(taLeftJustify);
    auto [first, last] = inkColumns(static_cast<QWidget &>(panel).grab().toImage());
    EXPECT_LT(first, 12);
    EXPECT_LT(last, 150);

    panel.setAlignment(taRightJustify);
    std::tie(first, last) = inkColumns(static_cast<QWidget &>(panel).grab().toImage());
    EXPECT_GT(first, 450);
    EXPECT_GT(last, 605);

    panel.setAlignment(taCenter);
    std::tie(first, last) = inkColumns(static_cast<QWidget &>(panel).grab().toImage());
    EXPECT_NEAR((first + last) / 2, 310, 12);
}

TEST(PanelChildrenTest, StandRelativeToThePanelsCorner)
{
    TPanel page;
    page.setBounds(0, 0, 640, 340);
    auto *panel = new TPanel(&page);
    panel->setParent(&page);
    panel->setBounds(-1, 0, 626, 315);
    // The page is passed to the constructor but the parent is the panel, so the checks below can
    // tell the two apart.
    auto *inner = new TPanel(&page);
    inner->setParent(panel);
    inner->setBounds(10, 22, 104, 13);
    EXPECT_EQ(static_cast<QWidget *>(inner)->parentWidget(), static_cast<QWidget *>(panel));
    EXPECT_EQ(static_cast<QWidget *>(inner)->geometry(), QRect(10, 22, 104, 13));
    EXPECT_EQ(panel->controlCount(), 1);
}

} // namespace
