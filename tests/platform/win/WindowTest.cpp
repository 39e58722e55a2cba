// SPDX-License-Identifier: MIT
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks the handle-based window calls on a real widget: showing and hiding, finding a widget by
// handle, and posting or sending messages. Receiver catches message events in event(), keeps them
// in received and writes answer into the event's result, which SendMessage returns. The fixture
// shows a Receiver and waits until it is exposed, so its tests start from a visible window. Posted
// messages arrive once the event loop runs, sent ones before the call returns.
class Receiver : public QWidget {
public:
    struct Message {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> received;
    LRESULT answer = 0;

protected:
    bool event(QEvent *e) override
    {
        // Everything else must reach QWidget, or the window would not handle its ordinary events.
        if (e->type() != TMessageEvent::eventType())
            return QWidget::event(e);
        auto *m = static_cast<TMessageEvent *>(e);
        received.push_back({m->msg, m->wParam, m->lParam});
        m->result = answer;
        return true;
    }
};

class WindowHandles : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_.resize(200, 100);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    HWND handle() const { return window_.winId(); }

    Receiver window_;
};

TEST_F(WindowHandles, ShowWindowHidesAndRestoresByHandle)
{
    ASSERT_NE(handle(), HWND(0));
    EXPECT_TRUE(ShowWindow(handle(), SW_HIDE));
    EXPECT_FALSE(window_.isVisible());
    EXPECT_FALSE(ShowWindow(handle(), SW_RESTORE)) << "reports that it was hidden";
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(window_.winId(), handle()) << "hiding keeps the handle";
    window_.showMinimized();
    ShowWindow(handle(), SW_SHOWNORMAL);
    EXPECT_TRUE(window_.isVisible());
    EXPECT_FALSE(window_.isMinimized());
}

TEST_F(WindowHandles, NullOrUnknownHandleDoesNothing)
{
    // The child has no native window of its own; a lookup that called winId() on it would create
    // one.
    QWidget child(&window_);
    for (HWND h : {HWND(0), handle() + 1000}) {
        EXPECT_FALSE(ShowWindow(h, SW_HIDE));
        EXPECT_TRUE(window_.isVisible());
        EXPECT_EQ(widgetFromHandle(h), nullptr);
    }
    EXPECT_EQ(widgetFromHandle(handle()), &window_);
    EXPECT_EQ(child.internalWinId(), WId(0)) << "looking up handles gave a child a native window";
}

TEST_F(WindowHandles, PostMessageDeliversLater)
{
    EXPECT_TRUE(PostMessage(handle(), WM_NEXTDLGCTL, 1, 0));
    // The coordinates are packed as 16-bit halves, so the negative one shows that unpacking
    // restores the sign.
    EXPECT_TRUE(PostMessage(handle(), WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(-5, 7)));
    EXPECT_TRUE(window_.received.empty()) << "posted messages wait for the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_.received.size() == 2; }));
    EXPECT_EQ(window_.received[0].msg, WM_NEXTDLGCTL);
    EXPECT_EQ(window_.received[0].wParam, WPARAM(1));
    EXPECT_EQ(window_.received[0].lParam, LPARAM(0));
    EXPECT_EQ(window_.received[1].msg, WM_SYSCOMMAND);
    // The system uses the low four bits of a system command itself, so they are masked off before
    // comparing.
    EXPECT_EQ(window_.received[1].wParam & 0xFFF0, SC_CLOSE);
    EXPECT_EQ(GET_X_LPARAM(window_.received[1].lParam), -5);
    EXPECT_EQ(GET_Y_LPARAM(window_.received[1].lParam), 7);
}

TEST_F(WindowHandles, SendMessageAnswersAtOnce)
{
    window_.answer = 42;
    EXPECT_EQ(SendMessage(handle(), WM_USER + 1, 2, 3), LRESULT(42));
    ASSERT_EQ(window_.received.size(), 1u);
    EXPECT_EQ(window_.received[0].msg, WM_USER + 1);
    EXPECT_EQ(SendMessage(0, WM_USER, 0, 0), LRESULT(0));
}

TEST(Messages, PostToNoWindowFails)
{
    EXPECT_FALSE(PostMessage(0, WM_NEXTDLGCTL, 0, 0));
}

TEST(Messages, MessageForAWindowDestroyedInTheMeantimeIsDropped)
{
    auto w = std::make_unique<Receiver>();
    w->show();
    ASSERT_TRUE(PostMessage(w->winId(), WM_MOVE, 0, 0));
    // The message is still queued here, since nothing has run the event loop since it was posted.
    w.reset();
    QCoreApplication::processEvents(); // would crash on a dangling receiver
    SUCCEED();
}

} // namespace
