// SPDX-License-Identifier: MIT
// Visits through the built library, called as the suite calls it.
#include "LibraryFixture.h"
#include "LoadedLibraries.h"

#include <QEvent>
#include <QPointer>
#include <QTest>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Every position the window was moved to, as its moves were reported.
class MoveLog : public QObject {
public:
    // In order of arrival: the front is the first move after the filter was installed, and a
    // spring-back comes after it.
    std::vector<QPoint> positions;

protected:
    // Returning false lets the event travel on to the window; true would swallow it and the window
    // could not react to its own move.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast holds only for widgets, so the filter must not be installed on other kinds of
        // object.
        if (event->type() == QEvent::Move)
            positions.push_back(static_cast<QWidget *>(watched)->frameGeometry().topLeft());
        return false;
    }
};

} // namespace

using Visit = LibraryFixture;

TEST_F(Visit, ClosingAtOnceReturnsOneWithTheHostWindowHiddenMeanwhile)
{
    // Filled during the visit, because the host window is back and the module's window closed once
    // visit() returns.
    bool hostHidden = false;
    QString caption;
    const int result = visit(1, hostWindow().winId(), anchor100x50, [&](QWidget &window) {
        hostHidden = !hostWindow().isVisible();
        caption = window.windowTitle();
    });

    EXPECT_EQ(result, 1);
    EXPECT_TRUE(hostHidden);
    EXPECT_EQ(caption, ModuleCaption);
    EXPECT_TRUE(hostWindow().isVisible());
    // The close handed the shares over: 40 % of 15.750 to the partner.
    EXPECT_EQ(taxpayerEndTotal(1), euros(9450));
    // 40 % of 15.750 is 6.300, and the 9.450 above is what remains, so the two end totals add up
    // to Tot_Pga.
    EXPECT_EQ(partnerEndTotal(1), euros(6300));
}

TEST_F(Visit, TheCallersAnchorRecordIsLeftAsItWas)
{
    // The unused fields get distinct values other than zero, so that clearing or swapping them
    // would show.
    const DurfAnchorRecord anchor{100, 50, 7, -7};
    visit(1, hostWindow().winId(), anchor);
    EXPECT_EQ(anchor.Left, 100);
    EXPECT_EQ(anchor.Top, 50);
    EXPECT_EQ(anchor.Unused1, 7);
    EXPECT_EQ(anchor.Unused2, -7);
}

TEST_F(Visit, TheWindowStandsAtTheAnchorAndSpringsBackAfterAMove)
{
    QPoint shownAt;
    QPoint afterMove;
    MoveLog log;
    visit(1, hostWindow().winId(), anchor100x50, [&](QWidget &window) {
        shownAt = window.frameGeometry().topLeft();
        // Installed after shownAt is read, so the log starts with the test's own move and not with
        // those of showing the window.
        window.installEventFilter(&log);
        window.move(300, 200);
        // The window already stands at 100, 50 before the move, so the position alone could end
        // the wait too early; a logged move is required too. A timeout is not checked here but
        // shows in the expectations after the visit.
        waitFor([&] { return window.frameGeometry().topLeft() == QPoint(100, 50) && !log.positions.empty(); });
        afterMove = window.frameGeometry().topLeft();
        window.removeEventFilter(&log);
    });

    EXPECT_EQ(shownAt, QPoint(100, 50));
    EXPECT_EQ(afterMove, QPoint(100, 50));
    // Fatal, since front() on an empty vector is undefined.
    ASSERT_FALSE(log.positions.empty());
    EXPECT_EQ(log.positions.front(), QPoint(300, 200)) << "the move itself was never reported";
}

// Zero stands for no host window. The fixture's own window is not passed to the call, so it has to
// stay visible throughout, and the visit must still hand over taxpayer 2's 8.000.
TEST_F(Visit, AHostWindowOfZeroIsNoObstacle)
{
    bool shown = false;
    const int result = visit(2, 0, anchor100x50, [&](QWidget &window) { shown = window.isVisible(); });
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(hostWindow().isVisible());
    EXPECT_EQ(taxpayerEndTotal(2), euros(8000));
}

TEST_F(Visit, TwoCallsGetTwoFormsEachForItsOwnTaxpayer)
{
    // A QPointer turns null when its widget is destroyed, so the release can be checked afterwards
    // without touching a dead object.
    QPointer<QWidget> first;
    bool secondIsNew = false;
    int moduleWindowsDuringSecond = 0;

    EXPECT_EQ(visit(1, hostWindow().winId(), anchor100x50, [&](QWidget &window) {
                  first = &window;
                  // The mark tells the forms apart more reliably than their addresses, as a new
                  // widget may be given the address of a freed one.
                  window.setProperty("durf_e2e_first", true);
              }),
              1);
    EXPECT_EQ(taxpayerEndTotal(1), euros(9450));
    EXPECT_EQ(taxpayerEndTotal(2), euros(0)) << "the first visit touched the other taxpayer";

    EXPECT_EQ(visit(2, hostWindow().winId(), anchor100x50, [&](QWidget &window) {
                  secondIsNew = !window.property("durf_e2e_first").isValid();
                  // Hidden top-level windows are listed too, so a first form that was closed but
                  // not destroyed would make the count 2.
                  for (QWidget *w : QApplication::topLevelWidgets())
                      moduleWindowsDuringSecond += w->windowTitle() == ModuleCaption ? 1 : 0;
              }),
              1);

    EXPECT_TRUE(secondIsNew);
    EXPECT_EQ(moduleWindowsDuringSecond, 1) << "the first visit's form is still around";
    EXPECT_TRUE(first.isNull()) << "the first visit's form was not released";
    EXPECT_EQ(taxpayerEndTotal(2), euros(8000));
    EXPECT_EQ(partnerEndTotal(2), euros(0));
    EXPECT_EQ(taxpayerEndTotal(1), euros(9450)) << "the second visit touched the first taxpayer";
}

TEST_F(Visit, OnAnSQLiteDatabaseTheServersClientLibraryIsNeverLoaded)
{
    EXPECT_EQ(visit(1, hostWindow().winId(), anchor100x50), 1);

    // The list covers the whole process, so this relies on each test running in its own; a library
    // loaded by an earlier test would be found as well.
    const std::vector<std::string> clientLibraries = loadedLibrariesNamed(DURF_LIBPQ_FILE);
    // The message is built only when the expectation fails, and then the vector has a front.
    EXPECT_TRUE(clientLibraries.empty()) << clientLibraries.front();
}

// Parameter 1 and the last two integers of the anchor record are accepted and ignored.
struct IgnoredValues {
    std::int32_t reserved;
    std::int32_t unused1;
    std::int32_t unused2;
};

// Sits in the global namespace beside IgnoredValues, where GoogleTest's lookup by argument finds
// it.
void PrintTo(const IgnoredValues &v, std::ostream *os)
{
    *os << v.reserved << "," << v.unused1 << "," << v.unused2;
}

class IgnoredParameters : public LibraryFixture, public ::testing::WithParamInterface<IgnoredValues> {};

TEST_P(IgnoredParameters, ChangeNothing)
{
    const IgnoredValues v = GetParam();
    QPoint shownAt;
    QString caption;
    // Only the ignored values vary; client, host window, Left and Top stay fixed, so every set
    // must give the same position, caption and totals as a plain visit.
    const int result = visit(1, hostWindow().winId(), DurfAnchorRecord{100, 50, v.unused1, v.unused2},
                             [&](QWidget &window) {
                                 shownAt = window.frameGeometry().topLeft();
                                 caption = window.windowTitle();
                             },
                             v.reserved);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shownAt, QPoint(100, 50));
    EXPECT_EQ(caption, ModuleCaption);
    EXPECT_EQ(taxpayerEndTotal(1), euros(9450));
    EXPECT_EQ(partnerEndTotal(1), euros(6300));
}

// All zeros as the baseline, then the limits of a 32-bit integer. The names come from the index,
// Set0 to Set2, because test names may not contain the minus signs of the values.
INSTANTIATE_TEST_SUITE_P(Values, IgnoredParameters,
                         ::testing::Values(IgnoredValues{0, 0, 0}, IgnoredValues{INT_MAX, -1, 12345},
                                           IgnoredValues{INT_MIN, INT_MIN, INT_MAX}),
                         [](const auto &info) { return "Set" + std::to_string(info.index); });
