// SPDX-License-Identifier: MIT
#include "support/UiTestKit.h"

#include <QMenuBar>
#include <QTest>

namespace {

struct Snapshot {
    QRect bounds;
    int fontHeight;
    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

void PrintTo(const Snapshot &s, std::ostream *os)
{
    *os << "(" << s.bounds.x() << "," << s.bounds.y() << " " << s.bounds.width() << "x" << s.bounds.height()
        << " font " << s.fontHeight << ")";
}

// A form at the design client area 632 x 418 with a plain control, a panel holding a
// control that takes the panel's font, and a control tagged to keep its font.
class SizerTest : public UiTest {
protected:
    void build()
    {
        TestForm &f = makeForm();
        plain = new TestControl(&f, &f, QRect(10, 20, 100, 30));
        panel = new TestControl(&f, &f, QRect(0, 100, 316, 210));
        inner = new TestControl(&f, panel, QRect(6, 4, 50, 20));
        fixedFont = new TestControl(&f, panel, QRect(100, 40, 60, 22));
        fixedFont->setTag(1);
        plain->font().setHeight(-13);
        panel->font().setHeight(-12);
        fixedFont->font().setHeight(-14);
        ASSERT_TRUE(inner->parentFont());
        sizer->GTOnCreate = [this](TComponent *sender) {
            log << QStringLiteral("create %1x%2").arg(form->clientWidth()).arg(form->clientHeight());
            EXPECT_EQ(sender, form.get());
        };
        sizer->GTOnResize = [this](TComponent *sender) {
            EXPECT_EQ(sender, form.get());
            log << QStringLiteral("resize");
            seen.clear();
            for (TControl *c : controls())
                seen.push_back({c->boundsRect(), c->font().height()});
        };
        sizer->GTOnActivate = [this](TComponent *) { log << QStringLiteral("activate"); };
        f.afterConstruction();
    }
    std::vector<TControl *> controls() const { return {plain, panel, inner, fixedFont}; }
    void resizeClient(int width, int height)
    {
        const QRect outer = form->boundsRect();
        form->setBounds(outer.left(), outer.top(), outer.width() - form->clientWidth() + width,
                        outer.height() - form->clientHeight() + height);
    }

    TestControl *plain = nullptr;
    TestControl *panel = nullptr;
    TestControl *inner = nullptr;
    TestControl *fixedFont = nullptr;
    std::vector<Snapshot> seen;
};

struct ScaleCase {
    const char *name;
    bool shown;
    QSize client;
    std::vector<Snapshot> expected; // plain, panel, inner, fixedFont
};

void PrintTo(const ScaleCase &c, std::ostream *os)
{
    *os << c.name;
}

class SizerScaleTest : public SizerTest, public ::testing::WithParamInterface<ScaleCase> {};

// The resize handler finds every control at its new bounds already; fonts follow the
// height ratio, except the tagged control's and the one that takes its parent's.
TEST_P(SizerScaleTest, ControlsHaveTheirNewBoundsWhenResizeRuns)
{
    const ScaleCase c = GetParam();
    build();
    EXPECT_EQ(log, QStringList{QStringLiteral("create 632x418")});
    if (c.shown) {
        ASSERT_TRUE(showActive(*form));
    }
    log.clear();

    resizeClient(c.client.width(), c.client.height());

    EXPECT_EQ(form->clientWidth(), c.client.width());
    EXPECT_EQ(form->clientHeight(), c.client.height());
    ASSERT_EQ(log, QStringList{QStringLiteral("resize")});
    EXPECT_EQ(seen, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    , SizerScaleTest,
    ::testing::Values(
        // Twice the design: everything doubles.
        ScaleCase{"TwiceTheDesign", true, {1264, 836},
                  {{{20, 40, 200, 60}, -26}, {{0, 200, 632, 420}, -24}, {{12, 8, 100, 40}, -24}, {{200, 80, 120, 44}, -14}}},
        // Half the design, before the form is first shown (-6.5 rounds away from zero).
        ScaleCase{"HalfTheDesignBeforeShown", false, {316, 209},
                  {{{5, 10, 50, 15}, -7}, {{0, 50, 158, 105}, -6}, {{3, 2, 25, 10}, -6}, {{50, 20, 30, 11}, -14}}},
        // Only wider: heights and fonts stay.
        ScaleCase{"OnlyWider", true, {1264, 418},
                  {{{20, 20, 200, 30}, -13}, {{0, 100, 632, 210}, -12}, {{12, 4, 100, 20}, -12}, {{200, 40, 120, 22}, -14}}}),
    ::testing::PrintToStringParamName());

TEST_F(SizerTest, ClientAreaNeverGetsLowerThan100)
{
    build();
    ASSERT_TRUE(showActive(*form));
    resizeClient(500, 60);
    EXPECT_EQ(form->clientHeight(), 100);
    form->setClientHeight(20);
    EXPECT_EQ(form->clientHeight(), 100);
    form->setClientHeight(101);
    EXPECT_EQ(form->clientHeight(), 101);
}

// While another window is active the sizer leaves the controls alone; they are brought to
// the new size when the form is active again, before its activation handler runs.
TEST_F(SizerTest, NoResizeWorkWhileInactive)
{
    build();
    ASSERT_TRUE(showActive(*form));
    QWidget other;
    other.resize(100, 100);
    ASSERT_TRUE(showActiveWidget(other));
    log.clear();

    resizeClient(1264, 836);
    EXPECT_EQ(log, QStringList());
    EXPECT_EQ(plain->boundsRect(), QRect(10, 20, 100, 30));

    ASSERT_TRUE(showActive(*form));
    EXPECT_EQ(log, (QStringList{QStringLiteral("resize"), QStringLiteral("activate")}));
    EXPECT_EQ(plain->boundsRect(), QRect(20, 40, 200, 60));
}

} // namespace
