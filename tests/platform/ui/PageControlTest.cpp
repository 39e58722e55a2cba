// SPDX-License-Identifier: MIT
#include "platform/core/Dispatch.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Form.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TPageControl.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Three pages with their tabs at the bottom, shown as a window of its own; every event
// of the page control is written to a log with the page that was active at that moment.
class PageControlTest : public ::testing::Test {
protected:
    // The handlers are connected only after the pages exist, and the tests start from page 0 with
    // an empty log. A fatal failure in here keeps the test body from running.
    void SetUp() override
    {
        app = std::make_unique<TApplication>();
        // Collects the errors that reach the application, so a test can tell one report from none
        // or two.
        app->onException = [this](TComponent *, Exception &e) { reported << e.message(); };
        pc = std::make_unique<TPageControl>();
        // The order of creation sets the page indexes: Verliezen is 0, Aandeel in % is 1 and
        // Overzicht is 2.
        for (const char *caption : {"Verliezen", "Aandeel in %", "Overzicht"}) {
            auto *sheet = new TTabSheet(pc.get());
            sheet->setCaption(QString::fromLatin1(caption));
            sheet->setPageControl(pc.get());
        }
        pc->setTabPosition(tpBottom);
        pc->setTabHeight(20);
        pc->setTabWidth(120);
        pc->setBounds(0, 0, 420, 300);
        // Logs before the test's hook runs, so an attempt is recorded even if the hook refuses or
        // throws. The hook is looked up at each call, which lets a test set it after SetUp.
        pc->onChanging = [this](TComponent *, bool &allow) {
            log << QStringLiteral("changing@%1").arg(pc->activePageIndex());
            if (changing)
                changing(allow);
        };
        pc->onChange = [this](TComponent *) { log << QStringLiteral("change@%1").arg(pc->activePageIndex()); };
        static_cast<QWidget *>(pc.get())->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(static_cast<QWidget *>(pc.get())));
    }

    // Clicks the middle of the tab as a user would, so the change passes through the tab bar and
    // raises events, unlike setting the index from code.
    void clickTab(int index)
    {
        QTest::mouseClick(pc->tabBar(), Qt::LeftButton, {}, pc->tabBar()->tabRect(index).center());
    }

    // Members are destroyed in reverse order, so the page control goes while the application still
    // exists.
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TPageControl> pc;
    // Left empty, it lets every change through; calling an empty function would throw, hence the
    // test before the call.
    std::function<void(bool &)> changing;
    QStringList log;
    QStringList reported;
};

TEST_F(PageControlTest, TabClickAsksWhileOldPageIsActiveThenChanges)
{
    clickTab(2);
    EXPECT_EQ(pc->activePageIndex(), 2);
    EXPECT_EQ(pc->activePage(), pc->pages(2));
    // The index in each line proves the moment: page 0 was still active when the question was
    // asked, and page 2 already was when the change was announced.
    EXPECT_EQ(log, QStringList({"changing@0", "change@2"}));
    EXPECT_TRUE(static_cast<QWidget *>(pc->pages(2))->isVisible());
    EXPECT_FALSE(static_cast<QWidget *>(pc->pages(0))->isVisible());
    // The tab under the mouse of the active page changes nothing.
    log.clear();
    clickTab(2);
    EXPECT_TRUE(log.isEmpty());
}

// One way for the changing handler to stop a change, with the messages that should then be
// reported; an empty list means a silent refusal.
struct Refusal {
    const char *name;
    std::function<void(bool &)> changing;
    QStringList reported;
};

void PrintTo(const Refusal &r, std::ostream *os)
{
    *os << r.name;
}

class PageControlRefusalTest : public PageControlTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PageControlRefusalTest, KeepsThePageAndReportsAnErrorOnce)
{
    changing = GetParam().changing;
    clickTab(1);
    EXPECT_EQ(pc->activePageIndex(), 0);
    // The click lands on the tab bar itself, so its current tab is checked too: it must not end up
    // on tab 1 while page 0 is showing.
    EXPECT_EQ(pc->tabBar()->currentIndex(), 0);
    EXPECT_TRUE(static_cast<QWidget *>(pc->pages(0))->isVisible());
    EXPECT_EQ(log, QStringList({"changing@0"}));
    EXPECT_EQ(reported, GetParam().reported);

    // The page keys take the same road, but an error goes on to the code that asked, which
    // reports it (the key that asked stops there).
    log.clear();
    // The click's message has to go first, otherwise a second report could not be told from the
    // first.
    reported.clear();
    // If the handler throws, the exception leaves selectNextPage and the EXPECT_FALSE never gets a
    // value; guarded() takes the error and the check of the reported messages covers that case.
    dispatch::guarded([&] { EXPECT_FALSE(pc->selectNextPage(true)); });
    EXPECT_EQ(pc->activePageIndex(), 0);
    EXPECT_EQ(log, QStringList({"changing@0"}));
    EXPECT_EQ(reported, GetParam().reported);
}

// Both refusals without a message differ in kind: one clears the flag, the other throws the abort
// exception, which is swallowed. An ordinary standard exception is reported with its what() text.
INSTANTIATE_TEST_SUITE_P(
    Handlers, PageControlRefusalTest,
    ::testing::Values(Refusal{"AllowChangeCleared", [](bool &allow) { allow = false; }, {}},
                      Refusal{"RaisesAnError", [](bool &) { throw EDatabaseError(QStringLiteral("Key violation")); },
                              {"Key violation"}},
                      Refusal{"RaisesTheSilentAbort", [](bool &) { Abort(); }, {}},
                      Refusal{"RaisesAStandardError", [](bool &) { throw std::runtime_error("bad"); }, {"bad"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct NextPage {
    int start;
    bool forward;
    int hiddenTab; // -1: all visible
    int expected;
};

void PrintTo(const NextPage &c, std::ostream *os)
{
    *os << "from " << c.start << (c.forward ? " forward" : " back") << ", hidden " << c.hiddenTab;
}

class PageControlNextPageTest : public PageControlTest, public ::testing::WithParamInterface<NextPage> {};

TEST_P(PageControlNextPageTest, WrapsAndSkipsHiddenTabs)
{
    const NextPage c = GetParam();
    // Selecting from code raises no events, so the log holds just the two lines of the step under
    // test.
    pc->setActivePageIndex(c.start);
    // Done after the start page is chosen; in these cases the hidden tab is always a different one
    // from the start.
    if (c.hiddenTab >= 0)
        pc->pages(c.hiddenTab)->setTabVisible(false);
    EXPECT_TRUE(pc->selectNextPage(c.forward));
    EXPECT_EQ(pc->activePageIndex(), c.expected);
    EXPECT_EQ(log, QStringList({QStringLiteral("changing@%1").arg(c.start), QStringLiteral("change@%1").arg(c.expected)}));
}

// Wrapping and skipping combine in two rows: from 2 forward with tab 0 hidden, the step wraps to
// 0, skips it and lands on 1; from 0 back with tab 2 hidden, it wraps to 2, skips it and also
// lands on 1.
INSTANTIATE_TEST_SUITE_P(Pages, PageControlNextPageTest,
                         ::testing::Values(NextPage{0, true, -1, 1}, NextPage{2, true, -1, 0},
                                           NextPage{0, false, -1, 2}, NextPage{1, false, -1, 0},
                                           NextPage{0, true, 1, 2}, NextPage{2, true, 0, 1},
                                           NextPage{0, false, 2, 1}));

TEST_F(PageControlTest, NextPageWithEveryOtherTabHiddenStays)
{
    pc->pages(1)->setTabVisible(false);
    pc->pages(2)->setTabVisible(false);
    // With nowhere to go the answer is false, and the changing handler is not even asked.
    EXPECT_FALSE(pc->selectNextPage(true));
    EXPECT_EQ(pc->activePageIndex(), 0);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(PageControlTest, SelectionByTheProgramRaisesNoEvents)
{
    pc->setActivePageIndex(2);
    pc->setActivePage(pc->pages(1));
    EXPECT_EQ(pc->activePageIndex(), 1);
    EXPECT_EQ(pc->tabBar()->currentIndex(), 1);
    EXPECT_TRUE(static_cast<QWidget *>(pc->pages(1))->isVisible());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(PageControlTest, TabsSitUnderThePagesWithTheirSetSize)
{
    const QRect tab = pc->tabRect(1);
    EXPECT_EQ(tab.height(), 20);
    EXPECT_EQ(tab.width(), 120);
    const QRect sheet = pc->pages(0)->boundsRect();
    // QRect's bottom is the last row inside the rectangle, one less than top plus height, so a tab
    // directly below the sheet passes this check.
    EXPECT_GE(tab.top(), sheet.bottom());
    EXPECT_EQ(sheet, pc->displayRect());
    EXPECT_EQ(pc->pages(1)->pageIndex(), 1);
    EXPECT_EQ(pc->tabBar()->tabText(1), QStringLiteral("Aandeel in %"));

    // A sheet fills the page area whatever the sizer gives it.
    pc->pages(0)->setBounds(10, 10, 50, 50);
    EXPECT_EQ(pc->pages(0)->boundsRect(), pc->displayRect());
    pc->setBounds(0, 0, 600, 400);
    // Page 2 is not the active one, so hidden sheets have to follow a resize too.
    EXPECT_EQ(pc->pages(2)->boundsRect(), pc->displayRect());
    EXPECT_EQ(pc->pages(2)->clientWidth(), pc->displayRect().width());
}

TEST_F(PageControlTest, ArrowKeysOnTheFocusedControlMoveWithoutWrapping)
{
    pc->TControl::setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<QWidget *>(pc.get())->hasFocus(); }));
    // Already at the first page, so Left neither wraps to page 2 nor asks the changing handler;
    // the log below starts with the Right key.
    QTest::keyClick(static_cast<QWidget *>(pc.get()), Qt::Key_Left);
    EXPECT_EQ(pc->activePageIndex(), 0);
    QTest::keyClick(static_cast<QWidget *>(pc.get()), Qt::Key_Right);
    EXPECT_EQ(pc->activePageIndex(), 1);
    EXPECT_EQ(log, QStringList({"changing@0", "change@1"}));
}

// An edit whose value cannot be stored: leaving it takes the focus straight back, as a
// data edit does after a failed write.
class StubbornEdit : public QLineEdit, public TWinControl {
public:
    // The QLineEdit base is built first, so the control base can be handed this object as its
    // widget. The tab stop matters to the last part of the focus test, where a page change looks
    // for one.
    explicit StubbornEdit(TComponent *owner) : QLineEdit(nullptr), TWinControl(owner, this) { setTabStop(true); }
    DURF_CONTROL
    void doExit() override
    {
        // Counts each attempt to leave, including the refused ones.
        ++exits;
        // Skips the inherited exit on purpose: the focus goes back before the control counts as
        // left.
        if (stubborn)
            QLineEdit::setFocus(Qt::OtherFocusReason);
        else
            TWinControl::doExit();
    }
    bool stubborn = true;
    int exits = 0;
};

TEST(PageControlFocusTest, AControlThatKeepsTheFocusKeepsItsPage)
{
    TForm form(nullptr);
    form.afterConstruction();
    form.setClientWidth(420);
    form.setClientHeight(300);
    auto *pc = new TPageControl(&form);
    pc->setParent(&form);
    pc->setBounds(0, 0, 420, 300);
    TTabSheet *sheets[2];
    for (auto *&sheet : sheets) {
        sheet = new TTabSheet(&form);
        sheet->setCaption(QStringLiteral("Blad"));
        sheet->setPageControl(pc);
    }
    auto *edit = new StubbornEdit(&form);
    edit->setParent(sheets[0]);
    edit->setBounds(10, 10, 100, 21);
    auto *next = new StubbornEdit(&form);
    // Lets go from the start, because the test has to leave this edit again at the end.
    next->stubborn = false;
    next->setParent(sheets[1]);
    next->setBounds(10, 10, 100, 21);
    int changes = 0;
    pc->onChange = [&](TComponent *) { ++changes; };
    static_cast<QWidget &>(form).show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(static_cast<QWidget *>(&form)));
    edit->TControl::setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));

    // The click pulls the focus towards the page control, the edit takes it back in doExit, and
    // the page change has to be dropped, with no change event.
    QTest::mouseClick(pc->tabBar(), Qt::LeftButton, {}, pc->tabBar()->tabRect(1).center());
    EXPECT_EQ(pc->activePageIndex(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(edit->hasFocus());
    // A lower bound, as the focus may be tried more than once during a single click.
    EXPECT_GE(edit->exits, 1);

    // Once it lets go, the click has given the page control the focus and the page
    // changes.
    edit->stubborn = false;
    QTest::mouseClick(pc->tabBar(), Qt::LeftButton, {}, pc->tabBar()->tabRect(1).center());
    EXPECT_EQ(pc->activePageIndex(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(static_cast<QWidget *>(pc)->hasFocus());

    // Page keys from inside a page hand the focus to the new page's first tab stop.
    next->TControl::setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return next->hasFocus(); }));
    edit->stubborn = false;
    // Page 1 is the last of two, so the step wraps to page 0, whose only tab stop is the edit that
    // now lets go.
    EXPECT_TRUE(pc->selectNextPage(true));
    EXPECT_EQ(pc->activePageIndex(), 0);
    EXPECT_TRUE(edit->hasFocus());
}

} // namespace
