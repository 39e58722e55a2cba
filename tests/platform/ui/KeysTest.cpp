// SPDX-License-Identifier: MIT
#include "support/UiTestKit.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/TApplication.h"

#include <QKeyEvent>
#include <QTest>

namespace {

// Follows a key press from the form's preview through the control's handlers down to the widget,
// checks which events a focus change raises, and checks the mapping between Qt keys and virtual
// key codes. For the key order, build() hangs a logging handler on each stage, and the Stop value
// picks the one that cancels or changes the key; the case then compares the log and the edit's
// text. The other focus and key tests build their own form but compare the same inherited log. A
// form has to be constructed, shown and given a focused control before a key is sent, because the
// key goes to whatever has the focus.
enum class Stop { None, Preview, KeyDown, DropChar, ReplaceChar };

// The expected lines are compared as a whole list, so a stage that is missing from them must not
// have run and an extra one fails the case.
struct OrderCase {
    const char *name;
    Stop stop;
    Qt::Key key;
    QStringList expected;
    QString textAfter; // what the edit holds afterwards
};

// A form with key preview and one edit; every stage of a key logs itself.
void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << c.name;
}

class KeyOrderTest : public UiTest, public ::testing::WithParamInterface<OrderCase> {
protected:
    // Null until build() has run, so a test calls build() before it uses the edit.
    TestEdit *edit = nullptr;

    // The handlers run long after this method has returned, so they capture the stop by value; a
    // reference to the parameter would dangle by the time pressKey() is called.
    void build(Stop stop)
    {
        TestForm &f = makeForm();
        edit = new TestEdit(&f, &f, QRect(10, 10, 200, 24));
        // The key comes in by reference, and setting it to 0 ends its journey: with Stop::Preview
        // the log stays at "preview 65" and the edit stays empty.
        sizer->GTOnKeyDown = [this, stop](TComponent *sender, quint16 &key, TShiftState) {
            // The handler is stored on the sizer, yet the event has to name the form as its
            // sender.
            EXPECT_EQ(sender, form.get());
            log << QStringLiteral("preview %1").arg(key);
            if (stop == Stop::Preview)
                key = 0;
        };
        // Runs only if the preview left the key alone. A 0 from here also suppresses both
        // key-press events, although those carry a character and not this code.
        edit->onKeyDown = [this, stop](TComponent *sender, quint16 &key, TShiftState) {
            EXPECT_EQ(sender, edit);
            log << QStringLiteral("keydown %1").arg(key);
            if (stop == Stop::KeyDown)
                key = 0;
        };
        // Key-press events carry the character, not the key code: the A key gives 65 in the
        // key-down stages and 97, a small a, here. The form sees it before the edit does.
        f.onKeyPress = [this](TComponent *, QChar &key) { log << QStringLiteral("form press %1").arg(key.unicode()); };
        // The character is a reference too: a null QChar drops it before the widget's own
        // handling, while a replacement is what the widget then receives, giving "own b" and the
        // text b.
        edit->onKeyPress = [this, stop](TComponent *, QChar &key) {
            log << QStringLiteral("press %1").arg(key.unicode());
            if (stop == Stop::DropChar)
                key = QChar();
            if (stop == Stop::ReplaceChar)
                key = QLatin1Char('b');
        };
        // The last stage, where the widget itself gets the event. Delete has no text, which is why
        // its expected line is "own " with nothing after the space.
        edit->onOwnKey = [this](QKeyEvent *e) { log << QStringLiteral("own %1").arg(e->text()); };
        f.afterConstruction();
        ASSERT_TRUE(showActive(f));
        edit->setFocus();
        // Focus arrives through the event loop, so the test waits for it; a key sent earlier could
        // miss the edit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->focused(); }));
    }
};

TEST_P(KeyOrderTest, StagesRunInOrderAndAStopEndsWhatFollows)
{
    const OrderCase c = GetParam();
    build(c.stop);
    pressKey(c.key);
    EXPECT_EQ(log, c.expected);
    // The log shows only which stages ran; the text shows whether the character really got in.
    EXPECT_EQ(edit->QLineEdit::text(), c.textAfter);
}

// The lambda turns the case name into the test name, so names have to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    , KeyOrderTest,
    ::testing::Values(
        OrderCase{"all", Stop::None, Qt::Key_A, {"preview 65", "keydown 65", "form press 97", "press 97", "own a"}, "a"},
        OrderCase{"preview", Stop::Preview, Qt::Key_A, {"preview 65"}, ""},
        OrderCase{"keydown", Stop::KeyDown, Qt::Key_A, {"preview 65", "keydown 65"}, ""},
        OrderCase{"drop", Stop::DropChar, Qt::Key_A, {"preview 65", "keydown 65", "form press 97", "press 97"}, ""},
        OrderCase{"replace", Stop::ReplaceChar, Qt::Key_A,
                  {"preview 65", "keydown 65", "form press 97", "press 97", "own b"}, "b"},
        // Keys without a character raise no key-press event; Enter's character is 13.
        OrderCase{"delete", Stop::None, Qt::Key_Delete, {"preview 46", "keydown 46", "own "}, ""},
        OrderCase{"enter", Stop::None, Qt::Key_Return,
                  {"preview 13", "keydown 13", "form press 13", "press 13", "own \r"}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// An inner editor reports its keys as the control it edits for.
class InnerEditor : public TestEdit {
public:
    InnerEditor(TComponent *owner, TWinControl *parent, TControl *outer) : TestEdit(owner, parent), outer_(outer) {}
    // Names the control whose key events are raised in place of the editor's own. The typed text
    // still lands in the editor.
    TControl *keyTarget() override { return outer_; }

private:
    // A plain pointer that is never deleted here, so the outer control has to stay alive while the
    // editor can still receive keys.
    TControl *outer_;
};

class KeysTest : public UiTest {};

// X arrives as key code 88 and character x. Both events must come from the outer control, with the
// outer control as sender, while the text appears in the inner editor.
TEST_F(KeysTest, InnerEditorRaisesTheOuterControlsEvents)
{
    TestForm &f = makeForm();
    auto *outer = new TestControl(&f, &f, QRect(0, 0, 300, 100));
    auto *inner = new InnerEditor(&f, outer, outer);
    outer->onKeyDown = [&](TComponent *sender, quint16 &key, TShiftState) {
        log << QStringLiteral("outer keydown %1 from %2").arg(key).arg(sender == outer ? "outer" : "other");
    };
    outer->onKeyPress = [&](TComponent *, QChar &key) { log << QStringLiteral("outer press %1").arg(key); };
    // Should stay silent; if the editor raised its own event as well, this line would turn up in
    // the log and fail the comparison.
    inner->onKeyDown = [&](TComponent *, quint16 &, TShiftState) { log << QStringLiteral("inner keydown"); };
    f.afterConstruction();
    ASSERT_TRUE(showActive(f));
    inner->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inner->focused(); }));

    pressKey(Qt::Key_X);
    EXPECT_EQ(log, (QStringList{"outer keydown 88 from outer", "outer press x"}));
    EXPECT_EQ(inner->QLineEdit::text(), QStringLiteral("x"));
}

// Exit and enter follow the form's active control along the parent chain: the controls
// left, innermost first, then the controls entered, outermost first; controls holding both
// see nothing, and a box that takes the focus for a while raises nothing at all.
TEST_F(KeysTest, EnterAndExitFollowTheActiveControl)
{
    TestForm &f = makeForm();
    auto *left = new TestControl(&f, &f, QRect(0, 0, 300, 100));
    auto *right = new TestControl(&f, &f, QRect(0, 120, 300, 100));
    for (TControl *panel : {static_cast<TControl *>(left), static_cast<TControl *>(right)})
        panel->widget()->setFocusPolicy(Qt::NoFocus);
    auto *a = new TestEdit(&f, left, QRect(0, 0, 100, 24));
    auto *b = new TestEdit(&f, right, QRect(0, 0, 100, 24));
    auto *c = new TestEdit(&f, right, QRect(0, 30, 100, 24));
    const std::pair<TControl *, const char *> names[] = {{left, "left"}, {right, "right"}, {a, "a"}, {b, "b"}, {c, "c"}};
    for (const auto &[control, name] : names) {
        // Each handler keeps its own copy of the name, since the loop variable is gone when the
        // events fire.
        const QString n = QString::fromLatin1(name);
        control->onEnter = [this, n](TComponent *) { log << "enter " + n; };
        control->onExit = [this, n](TComponent *) { log << "exit " + n; };
    }
    f.afterConstruction();
    ASSERT_TRUE(showActive(f));
    a->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->focused(); }));
    // No control is left at this point, so there are only enters, the container before the edit
    // inside it.
    EXPECT_EQ(log, (QStringList{"enter left", "enter a"}));

    log.clear();
    // The two edits share no panel, so the exit climbs out of a and left before the enter goes
    // down through right to b.
    b->setFocus();
    EXPECT_EQ(log, (QStringList{"exit a", "exit left", "enter right", "enter b"}));

    log.clear();
    // Both edits sit in the right panel, which therefore holds the focus before and after and
    // reports nothing.
    c->setFocus();
    EXPECT_EQ(log, (QStringList{"exit b", "enter c"}));

    log.clear();
    // A separate window takes the activation away and gives it back. The form's active control
    // stays c throughout, so neither an exit nor an enter may be logged.
    QWidget box;
    ASSERT_TRUE(showActiveWidget(box));
    box.close();
    ASSERT_TRUE(showActive(f));
    EXPECT_TRUE(c->focused());
    EXPECT_EQ(log, QStringList());
    EXPECT_EQ(f.activeControl(), c);
}

// An exit handler that keeps the focus (a value that does not store) leaves the focus
// where it was, and the control it was going to raises no enter.
TEST_F(KeysTest, ExitHandlerThatKeepsTheFocusCancelsTheMove)
{
    TestForm &f = makeForm();
    auto *a = new TestEdit(&f, &f, QRect(0, 0, 100, 24));
    auto *b = new TestEdit(&f, &f, QRect(0, 30, 100, 24));
    f.afterConstruction();
    ASSERT_TRUE(showActive(f));
    a->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->focused(); }));
    // Set only after a has the focus, so the log starts with the exit that Tab causes. Taking the
    // focus back inside the handler must not raise a second exit.
    a->onExit = [&](TComponent *) {
        log << QStringLiteral("exit a");
        a->setFocus();
    };
    b->onEnter = [&](TComponent *) { log << QStringLiteral("enter b"); };

    pressKey(Qt::Key_Tab);
    EXPECT_EQ(log, QStringList{QStringLiteral("exit a")});
    EXPECT_TRUE(a->focused());
    EXPECT_EQ(f.activeControl(), a);
}

// Keys that type the same thing may still differ in code: 5 is 53 on the main row but 0x65 on the
// keypad. Shifted symbols map to the key they sit on, so the percent sign gives '5' and the
// less-than sign gives the comma key, 0xBC. Backtab is Tab, 9, and an unknown key gives 0.
TEST(VirtualKeys, QtKeysMapToTheWindowsCodes)
{
    const std::tuple<int, Qt::KeyboardModifiers, quint16> cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 13},   {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_F1, Qt::NoModifier, 112},      {Qt::Key_F12, Qt::NoModifier, 123},
        {Qt::Key_Insert, Qt::NoModifier, 45},   {Qt::Key_Delete, Qt::NoModifier, 46},
        {Qt::Key_Escape, Qt::NoModifier, 27},   {Qt::Key_Tab, Qt::NoModifier, 9},
        {Qt::Key_Backtab, Qt::NoModifier, 9},   {Qt::Key_A, Qt::NoModifier, 65},
        {Qt::Key_5, Qt::NoModifier, 53},        {Qt::Key_5, Qt::KeypadModifier, 0x65},
        {Qt::Key_Comma, Qt::NoModifier, 0xBC},  {Qt::Key_Period, Qt::KeypadModifier, VK_DECIMAL},
        {Qt::Key_Less, Qt::NoModifier, 0xBC},   {Qt::Key_PageDown, Qt::NoModifier, 34},
        {Qt::Key_Percent, Qt::NoModifier, '5'}, {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const auto &[qt, mods, vk] : cases)
        EXPECT_EQ(virtualKeyFromQt(qt, mods), vk) << "Qt key 0x" << std::hex << qt;
    EXPECT_EQ(qtKeyFromVirtualKey(VK_INSERT), Qt::Key_Insert);
    EXPECT_EQ(qtKeyFromVirtualKey(VK_OEM_COMMA), Qt::Key_Comma);
}

} // namespace
