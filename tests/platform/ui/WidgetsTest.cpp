// SPDX-License-Identifier: MIT
#include "platform/core/Exceptions.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TProgressBar.h"

#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks controls as real Qt widgets: label geometry, memo lines, fonts, progress ranges, and
// colours read back as pixels. Memo and progress bar rules are tables in which each row holds a
// function that acts on a fresh control, and one parameterised body compares the outcome. The font
// rule is a typed test that runs the same body for two control classes. Checks on drawing grab a
// widget to an image or paint into one, so they depend on the exact coordinates chosen.
TEST(LabelTest, AutoSizeFollowsCaptionAndFontButAHeightSetLaterStays)
{
    TLabel label;
    label.font().setBold(true);
    label.setBounds(10, 22, 104, 13);
    label.setCaption(QStringLiteral("Aandeel Partner   "));
    // Measured after the font turned bold, so the expected size is that of the font in use. The
    // three trailing spaces count in the width.
    const QFontMetrics fm(label.font().toQFont());
    EXPECT_EQ(label.boundsRect(), QRect(10, 22, fm.horizontalAdvance(QStringLiteral("Aandeel Partner   ")), fm.height()));

    // The layout's label heights hold until the caption or font changes again; a
    // rescale keeps the width of the text.
    label.setHeight(18);
    EXPECT_EQ(label.height(), 18);
    // The position and the height 20 are taken; the width 60 is dropped for that of the caption.
    label.setBounds(12, 30, 60, 20);
    EXPECT_EQ(label.boundsRect(), QRect(12, 30, fm.horizontalAdvance(QStringLiteral("Aandeel Partner   ")), 20));
    // A font change sizes the label again, so the height 20 set above gives way to the new font's
    // height.
    label.font().setHeight(-22);
    EXPECT_EQ(label.height(), QFontMetrics(label.font().toQFont()).height());

    // From here on neither a new caption nor its length may touch the bounds.
    label.setAutoSize(false);
    label.setBounds(10, 22, 104, 13);
    label.setCaption(QStringLiteral("Totaal durfkapitaal    "));
    EXPECT_EQ(label.boundsRect(), QRect(10, 22, 104, 13));
}

TEST(LabelTest, ShowsItsParentUnlessGivenAColourOfItsOwn)
{
    TPanel panel;
    panel.setBevelOuter(bvNone);
    panel.setColor(0x009D6A00);
    panel.setBounds(0, 0, 200, 60);
    auto *label = new TLabel(&panel);
    label->setParent(&panel);
    label->setAutoSize(false);
    label->setBounds(10, 10, 150, 30);
    label->font().setColor(clWhite);
    label->setCaption(QStringLiteral("Aandeel"));

    // Grabbing the panel paints its child too. The label covers x 10..159 and y 10..39, so (150,
    // 35) is inside it but clear of the short caption and shows plain background.
    auto background = [&] { return static_cast<QWidget &>(panel).grab().toImage().pixelColor(150, 35); };
    EXPECT_EQ(background(), toQColor(0x009D6A00));
    label->setColor(clRed);
    EXPECT_EQ(background(), toQColor(clRed));
    // Transparent wins over the label's own colour: red is still set, yet the panel shows through.
    label->setTransparent(true);
    EXPECT_EQ(background(), toQColor(0x009D6A00));
}

// One row: act runs on a memo whose caption is already "Memo_Durf", so a row that does nothing
// still expects one line. The expected text has a line break after each line, the last one
// included.
struct MemoCase {
    const char *name;
    std::function<void(TMemo &)> act;
    int count;
    QString text;
};

// GoogleTest finds this by argument type and prints the row's name in failures instead of the raw
// bytes of the struct.
void PrintTo(const MemoCase &c, std::ostream *os)
{
    *os << c.name;
}

class MemoLinesTest : public ::testing::TestWithParam<MemoCase> {};

TEST_P(MemoLinesTest, CountAndTextAsTheToolkitGivesThem)
{
    TMemo memo;
    memo.setCaption(QStringLiteral("Memo_Durf"));
    GetParam().act(memo);
    EXPECT_EQ(memo.lines().count(), GetParam().count);
    EXPECT_EQ(memo.lines().text(), GetParam().text);
}

// The last argument names each test after its row, so row names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, MemoLinesTest,
    ::testing::Values(
        MemoCase{"DesignText", [](TMemo &) {}, 1, QStringLiteral("Memo_Durf\r\n")},
        MemoCase{"Cleared", [](TMemo &m) { m.lines().clear(); }, 0, QString()},
        MemoCase{"ClearedThenAdded",
                 [](TMemo &m) {
                     // A Qt text document keeps one block even when empty, yet a cleared memo must
                     // count 0 lines. The line added next is then the first, not the second.
                     m.lines().clear();
                     m.lines().add(QStringLiteral("Omschrijving"));
                 },
                 1, QStringLiteral("Omschrijving\r\n")},
        MemoCase{"AddedTwice",
                 [](TMemo &m) {
                     // The design text is still there, so two adds make three lines; the empty
                     // string counts as a line and brings its own line break.
                     m.lines().add(QStringLiteral("a"));
                     m.lines().add(QString());
                 },
                 3, QStringLiteral("Memo_Durf\r\na\r\n\r\n")},
        MemoCase{"FinalLineBreakIsNoLine", [](TMemo &m) { m.setCaption(QStringLiteral("x\r\ny\r\n")); }, 2,
                 QStringLiteral("x\r\ny\r\n")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MemoTest, LinesByIndexAndPropertiesReachTheWidget)
{
    TMemo memo;
    memo.setCaption(QStringLiteral("x\r\ny"));
    EXPECT_EQ(memo.lines().strings(1), QStringLiteral("y"));
    // The caption comes back as it was set, without the closing line break that lines().text()
    // adds.
    EXPECT_EQ(memo.caption(), QStringLiteral("x\r\ny"));
    EXPECT_THROW(memo.lines().strings(2), ERangeError);

    memo.setReadOnly(true);
    EXPECT_TRUE(static_cast<QPlainTextEdit &>(memo).isReadOnly());
    memo.setColor(0x009D6A00);
    // The text area is painted by the viewport, so the colour has to arrive in that palette, under
    // the Base role.
    EXPECT_EQ(memo.viewport()->palette().color(QPalette::Base), toQColor(0x009D6A00));
    memo.setTabStop(false);
    EXPECT_FALSE(static_cast<QWidget &>(memo).focusPolicy() & Qt::TabFocus);
}

// The design gives an edit its font and the sizer scales it before anything shows, and an edit
// lays its text out in every font it gets: it takes the font only once it shows, or is pictured,
// and then it is the last one given.
template <class Edit>
class FontWhenShownTest : public ::testing::Test {};
using TextControls = ::testing::Types<TDBEdit, TMemo>;
// Runs the typed test below once with TDBEdit and once with TMemo.
TYPED_TEST_SUITE(FontWhenShownTest, TextControls);

// Prepares two controls alike, then lets one get its font by being shown and the other by being
// grabbed without ever showing. Equal pictures mean both ways end in the same font.
TYPED_TEST(FontWhenShownTest, ShowsAndPicturesTheLastFontGiven)
{
    TypeParam shown;
    TypeParam pictured;
    TFont design;
    design.setName(QStringLiteral("Courier New"));
    design.setHeight(-15);
    design.setBold(true);
    for (TypeParam *edit : {&shown, &pictured}) {
        // No focus, no cursor: the two pictures differ in nothing else.
        static_cast<QWidget *>(edit)->setFocusPolicy(Qt::NoFocus);
        edit->setBounds(0, 0, 160, 40);
        edit->setCaption(QStringLiteral("1.001"));
        // The height goes from -15 to -19 after the font is assigned, as a sizer would do it; -19
        // is the one that must show.
        edit->setFont(design);
        edit->font().setHeight(-19);
    }
    const QFont scaled = shown.font().toQFont();
    QWidget &widget = shown;
    // Has to be checked before show(), which is what hands the font to the Qt widget.
    EXPECT_NE(widget.font(), scaled) << "laid out in a font before showing";
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_EQ(widget.font(), scaled);
    EXPECT_EQ(pictured.grab().toImage(), widget.grab().toImage());
}

struct ProgressCase {
    const char *name;
    int min, max, step, start;
    std::function<void(TProgressBar &)> act;
    int expected;
};

void PrintTo(const ProgressCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProgressBarTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressBarTest, PositionStaysInRangeAndStepsStartOver)
{
    // The range is set before the position because a position outside the range is clamped: 150 in
    // 0..100 becomes 100.
    const ProgressCase c = GetParam();
    TProgressBar bar;
    bar.setMin(c.min);
    bar.setMax(c.max);
    bar.setStep(c.step);
    bar.setPosition(c.start);
    c.act(bar);
    EXPECT_EQ(bar.position(), c.expected);
}

// Stepping past an end wraps by the span max - min and keeps the remainder: in 0..100, 95 + 10 =
// 105 gives 5 and 5 - 10 = -5 gives 95; in 0..1, 1 + 1 = 2 gives 0. Landing exactly on max does
// not wrap. The range 5..5 has span 0, so there is nothing to divide by and the position stays 5.
const auto stepIt = [](TProgressBar &b) { b.stepIt(); };

// Unlike stepIt, stepBy clamps: 90 + 20 = 110 stops at 100. Lowering max below the position pulls
// the position down with it.
INSTANTIATE_TEST_SUITE_P(
    Positions, ProgressBarTest,
    ::testing::Values(ProgressCase{"OneStepOfOne", 0, 1, 1, 0, stepIt, 1},
                      ProgressCase{"StepPastTheEndStartsOver", 0, 1, 1, 1, stepIt, 0},
                      ProgressCase{"StepPastTheEndKeepsTheRest", 0, 100, 10, 95, stepIt, 5},
                      ProgressCase{"StepBackBeforeTheStart", 0, 100, -10, 5, stepIt, 95},
                      ProgressCase{"StepInAnEmptyRange", 5, 5, 1, 5, stepIt, 5},
                      ProgressCase{"PositionAboveMax", 0, 100, 1, 0, [](TProgressBar &b) { b.setPosition(150); }, 100},
                      ProgressCase{"PositionBelowMin", 0, 100, 1, 50, [](TProgressBar &b) { b.setPosition(-5); }, 0},
                      ProgressCase{"MaxBelowPosition", 0, 100, 1, 50, [](TProgressBar &b) { b.setMax(1); }, 1},
                      ProgressCase{"DeltaClamped", 0, 100, 1, 90, [](TProgressBar &b) { b.stepBy(20); }, 100}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProgressBarLookTest, FillsItsShareOfTheBar)
{
    TProgressBar bar;
    bar.setBounds(0, 0, 102, 16);
    bar.setMax(4);
    // Position 2 of 4 fills half of the 102 pixels, up to about x = 51. The samples at 10 and 90
    // stay well away from that edge.
    bar.setPosition(2);
    const QImage image = static_cast<QWidget &>(bar).grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 8), toQColor(clHighlight));
    EXPECT_EQ(image.pixelColor(90, 8), toQColor(clBtnFace));
}

TEST(CanvasTest, TextGoesOnTheBrushUnlessClearAndClipsInTextRect)
{
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    canvas.font().setColor(clBlack);
    canvas.brush().setColor(clRed);
    canvas.textOut(5, 5, QStringLiteral("Wijzigen"));
    // The text's cell is filled with the brush first; the pen moves on past the text.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(canvas.penPos(), QPoint(5 + canvas.textWidth(QStringLiteral("Wijzigen")), 5));

    // With a clear brush only the glyphs are drawn, so the corner of the text cell keeps the
    // image's white.
    canvas.brush().style = bsClear;
    canvas.textOut(120, 5, QStringLiteral("Wijzigen"));
    EXPECT_EQ(image.pixelColor(120, 5), QColor(Qt::white));

    // Wipes the earlier texts, which reach past x = 30 and would spoil the scan below.
    image.fill(Qt::white);
    canvas.brush().style = bsSolid;
    // The rectangle covers x 10..29, far too narrow for this text, so any pixel that is not white
    // from x = 30 on means the clipping failed.
    canvas.textRect(QRect(10, 20, 20, 15), 10, 20, QStringLiteral("BELASTINGPLICHTIGE"));
    EXPECT_EQ(image.pixelColor(10, 20), QColor(Qt::red));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 30; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

} // namespace
