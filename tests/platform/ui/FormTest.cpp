// SPDX-License-Identifier: MIT
#include "support/UiTestKit.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/TApplication.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QMenuBar>
#include <QTest>
#include <QWhatsThis>
#include <limits>

namespace {

class FormTest : public UiTest {
protected:
    // A form whose system commands and close handling are logged.
    TestForm &loggedForm()
    {
        TestForm &f = makeForm();
        f.onSysCommand = [this](TWMSysCommand &msg) {
            log << QStringLiteral("sys %1").arg(msg.cmdType & 0xFFF0, 0, 16);
        };
        sizer->GTOnClose = [this](TComponent *sender, TCloseAction &) {
            log << QStringLiteral("close %1").arg(sender == form.get() ? "form" : "other");
        };
        return f;
    }
};

TEST_F(FormTest, WindowHasCloseAndHelpButtonsOnlyAndKeepsItsSize)
{
    TestForm &f = makeForm();
    f.afterConstruction();
    const Qt::WindowFlags flags = f.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // The sizer gave the design client area; the menu bar sits above it.
    EXPECT_EQ(f.clientWidth(), 632);
    EXPECT_EQ(f.clientHeight(), 418);
    EXPECT_EQ(f.clientWidget()->y(), f.menuBar()->height());
    ASSERT_TRUE(showActive(f));
    EXPECT_EQ(f.minimumSize(), f.size());
    EXPECT_EQ(f.maximumSize(), f.size());

    // The program may resize it; the user still may not.
    f.setBounds(20, 30, 700, 500);
    EXPECT_EQ(f.boundsRect(), QRect(20, 30, 700, 500));
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_EQ(f.clientWidth(), f.minimumWidth());
    EXPECT_EQ(f.clientHeight(), f.minimumHeight() - f.menuBar()->height());
}

// Bounds anywhere in the int range give a window whose edges are all in range: no size
// beyond what a widget can take, no right or bottom edge that wraps round.
TEST_F(FormTest, ExtremeBoundsGiveAWindowWithinRange)
{
    TestForm &f = makeForm();
    f.afterConstruction();
    constexpr int Max = std::numeric_limits<int>::max();
    constexpr int Min = std::numeric_limits<int>::min();
    const struct {
        int left, top, width, height;
    } cases[] = {{0, 0, Max, Max}, {Max, Max, 700, 500}, {Min, Min, 700, 500}, {Max, Min, Min, Max}, {Min, Max, Max, Min}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ", " << c.top << " " << c.width << " x " << c.height);
        f.setBounds(c.left, c.top, c.width, c.height);
        const QRect r = f.boundsRect();
        EXPECT_LE(r.width(), QWIDGETSIZE_MAX);
        EXPECT_LE(r.height(), QWIDGETSIZE_MAX);
        EXPECT_GE(r.right(), qint64(r.left()) - 1);
        EXPECT_GE(r.bottom(), qint64(r.top()) - 1);
        EXPECT_EQ(f.clientWidth(), f.clientWidget()->width());
        EXPECT_GE(f.clientHeight(), GTDBForm::MinimumClientHeight);
        f.setClientWidth(Max);
        f.setClientHeight(Min);
        EXPECT_LE(f.boundsRect().width(), QWIDGETSIZE_MAX);
        EXPECT_GE(f.clientHeight(), GTDBForm::MinimumClientHeight);
    }
}

// The title bar's close button, Alt+F4, F10, Alt and the help button all arrive as system
// commands before anything is done about them.
TEST_F(FormTest, WindowCommandsArriveAsSystemCommands)
{
    struct Case {
        const char *what;
        std::function<void(TestForm &)> act;
        QStringList expected;
        bool staysShown;
    };
    const Case cases[] = {
        {"close button", [](TestForm &f) { f.QWidget::close(); }, {"sys f060", "close form"}, false},
        {"Alt+F4", [](TestForm &) { pressKey(Qt::Key_F4, Qt::AltModifier); }, {"sys f060", "close form"}, false},
        {"F10", [](TestForm &) { pressKey(Qt::Key_F10); }, {"sys f100"}, true},
        {"Alt alone", [](TestForm &) { pressKey(Qt::Key_Alt); }, {"sys f100"}, true},
        {"help button",
         [](TestForm &f) {
             QEvent help(QEvent::EnterWhatsThisMode);
             QCoreApplication::sendEvent(&f, &help);
             QWhatsThis::leaveWhatsThisMode();
         },
         {"sys f180"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        TestForm &f = loggedForm();
        auto *control = new TestControl(&f, &f);
        f.afterConstruction();
        ASSERT_TRUE(showActive(f));
        control->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return control->focused(); }));
        c.act(f);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(f.isVisible(), c.staysShown);
        if (f.menuBar()->activeAction())
            f.menuBar()->setActiveAction(nullptr);
    }
}

// A failing system-command handler or close handler keeps the form shown; the error is
// reported once, and a later close runs the whole closing again.
TEST_F(FormTest, FailingCloseKeepsTheFormAndReportsOnce)
{
    struct Case {
        const char *what;
        bool failInSysCommand;
    };
    for (const Case c : {Case{"system command", true}, Case{"close handler", false}}) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        TestForm &f = makeForm();
        int closes = 0;
        bool fail = true;
        f.onSysCommand = [&](TWMSysCommand &) {
            if (c.failInSysCommand && fail)
                throw EDatabaseError(QStringLiteral("Kan niet opslaan"));
        };
        sizer->GTOnClose = [&](TComponent *, TCloseAction &) {
            ++closes;
            if (!c.failInSysCommand && fail)
                throw EDatabaseError(QStringLiteral("Kan niet opslaan"));
        };
        f.afterConstruction();
        ASSERT_TRUE(showActive(f));

        f.QWidget::close();
        EXPECT_TRUE(f.isVisible());
        ASSERT_EQ(dialogs->count(), 1);
        EXPECT_EQ(dialogs->shown()[0].kind, DialogRecord::ErrorBox);
        EXPECT_EQ(dialogs->shown()[0].text, QStringLiteral("Kan niet opslaan."));

        fail = false;
        f.QWidget::close();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(closes, c.failInSysCommand ? 1 : 2);
        EXPECT_EQ(dialogs->count(), 1);
    }
}

TEST_F(FormTest, ShowModalRunsShowActivateAndEndsOnClose)
{
    TestForm &f = loggedForm();
    sizer->GTOnShow = [this](TComponent *) { log << QStringLiteral("show"); };
    sizer->GTOnActivate = [this](TComponent *) { log << QStringLiteral("activate"); };
    f.afterConstruction();
    whenTheLoopRuns(&f, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("activate")); }));
        log << QStringLiteral("user closes");
        f.close();
    });
    const int result = f.showModal();
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(log, (QStringList{"show", "activate", "user closes", "close form"}));
}

TEST_F(FormTest, NextDialogControlMovesTheFocusInTabOrderWithWrapping)
{
    TestForm &f = makeForm();
    auto *a = new TestControl(&f, &f, QRect(0, 0, 50, 20));
    auto *panel = new TestControl(&f, &f, QRect(0, 30, 200, 60));
    panel->QWidget::setFocusPolicy(Qt::NoFocus);
    panel->setTabStop(false);
    auto *b = new TestControl(&f, panel, QRect(0, 0, 50, 20));
    auto *c = new TestControl(&f, &f, QRect(0, 100, 50, 20));
    auto *off = new TestControl(&f, &f, QRect(0, 130, 50, 20));
    off->setTabStop(false);
    f.afterConstruction();
    ASSERT_TRUE(showActive(f));
    a->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->focused(); }));

    const std::pair<WPARAM, TControl *> steps[] = {{0, b}, {0, c}, {0, a}, {1, c}, {1, b}};
    for (const auto &[direction, expected] : steps) {
        ASSERT_TRUE(PostMessage(f.handle(), WM_NEXTDLGCTL, direction, 0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return expected->focused(); })) << "direction " << direction;
    }
    EXPECT_EQ(f.activeControl(), b);
}

TEST_F(FormTest, EveryMoveReachesTheMoveHandler)
{
    TestForm &f = makeForm();
    QList<QPoint> moves;
    f.onMove = [&](TWMMove &msg) { moves << QPoint(msg.xPos, msg.yPos); };
    f.afterConstruction();
    ASSERT_TRUE(showActive(f));
    moves.clear();

    f.setLeft(100);
    f.setTop(50);
    const int menu = f.clientWidget()->y();
    ASSERT_TRUE(QTest::qWaitFor([&] { return moves.size() >= 2; }));
    // The message carries the client area's position; the frame's edges are what was set.
    EXPECT_EQ(moves.last(), f.geometry().topLeft() + QPoint(0, menu));
    EXPECT_EQ(f.boundsRect().topLeft(), QPoint(100, 50));
}

// A handler that puts the window back where it belongs settles after one more move.
TEST_F(FormTest, MoveHandlerThatPinsTheWindowSettles)
{
    TestForm &f = makeForm();
    int moves = 0;
    f.onMove = [&](TWMMove &) {
        ++moves;
        if (f.left() != 100)
            f.setLeft(100);
        if (f.top() != 50)
            f.setTop(50);
    };
    f.afterConstruction();
    ASSERT_TRUE(showActive(f));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.frameGeometry().topLeft() == QPoint(100, 50); }));

    f.move(300, 300); // as a drag would
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.frameGeometry().topLeft() == QPoint(100, 50); }));
    moves = 0;
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(f.boundsRect().topLeft(), QPoint(100, 50));
}

// Colours are written 0x00BBGGRR (system colours by index) and fonts by point size; both
// reach Qt through one conversion each.
TEST(Graphics, ColoursAndFontSizesConvertAsTheDesignWritesThem)
{
    const std::pair<TColor, QColor> colours[] = {
        {clSilver, QColor(192, 192, 192)},  {0x00C08000, QColor(0, 128, 192)}, {clRed, QColor(255, 0, 0)},
        {0x00FFE3AA, QColor(170, 227, 255)}, {clBtnFace, QColor(240, 240, 240)}, {clWindow, QColor(255, 255, 255)},
    };
    for (const auto &[colour, qt] : colours) {
        EXPECT_EQ(toQColor(colour), qt) << std::hex << colour;
        if (!(colour & 0x80000000u)) {
            EXPECT_EQ(fromQColor(qt), colour);
        }
    }
    EXPECT_EQ(toQColor(clNone).alpha(), 0);

    const std::pair<int, int> sizes[] = {{8, -11}, {9, -12}, {11, -15}, {14, -19}};
    for (const auto &[points, height] : sizes) {
        TFont font;
        font.setSize(points);
        EXPECT_EQ(font.height(), height) << points;
        EXPECT_EQ(font.size(), points);
        EXPECT_EQ(font.toQFont().pixelSize(), -height);
    }
}

// Qt makes an engine and works out fallbacks per family it is asked for: the Windows names of
// the design are asked for by the family that shows them, one for all that share it.
TEST(Graphics, DesignFamiliesAreAskedForByTheFamilyTheyShowIn)
{
    const QStringList installed = QFontDatabase::families();
    for (const char *name : {"MS Sans Serif", "Tahoma", "Arial", "Courier New", "DejaVu Sans"}) {
        TFont font;
        font.setName(QString::fromLatin1(name));
        const QFont asked = font.toQFont();
        EXPECT_TRUE(installed.contains(asked.family())) << name << " asked as " << qPrintable(asked.family());
        EXPECT_EQ(QFontInfo(asked).family(), asked.family()) << name;
    }
}

TEST_F(FormTest, FormColourFillsTheWindow)
{
    TestForm &f = makeForm();
    f.setColor(clSilver);
    EXPECT_EQ(f.palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_TRUE(f.autoFillBackground());
}

} // namespace
