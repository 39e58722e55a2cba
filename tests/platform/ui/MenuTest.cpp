// SPDX-License-Identifier: MIT
#include "support/UiTestKit.h"

#include "platform/ui/XPMenu.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// Checks that menu shortcuts win over the form's key preview and the focused control, and how the
// menu bar shows its captions, shortcut texts and painter colours. The item clicks and the key
// handlers write to one inherited log, so a log holding only an item's caption proves that the key
// went nowhere else. The shortcut cases run with either kind of control focused, and a disabled
// item shows the opposite path, where the key reaches the control. The remaining tests look at the
// Qt menu directly or convert shortcuts without a form.
enum class Focus { PlainControl, LineEdit };

// The item serves twice: as the one line expected in the log and as part of the test name.
struct ShortcutCase {
    Focus focus;
    Qt::Key key;
    const char *item;
};

// PrintToStringParamName builds the test names from this text, for example PlainControl_Nieuw, so
// it must stay unique for each case and hold only letters, digits and underscores.
void PrintTo(const ShortcutCase &c, std::ostream *os)
{
    *os << (c.focus == Focus::PlainControl ? "PlainControl" : "LineEdit") << '_' << c.item;
}

class MenuShortcutTest : public UiTest, public ::testing::WithParamInterface<ShortcutCase> {};

// The menu takes its keys before the form's key preview and before the control: neither
// ever sees them, whatever has the focus.
TEST_P(MenuShortcutTest, MenuTakesTheKeyBeforePreviewAndControl)
{
    const ShortcutCase c = GetParam();
    TestForm &f = makeForm();
    auto *plain = new TestControl(&f, &f, QRect(10, 10, 100, 24));
    auto *edit = new TestEdit(&f, &f, QRect(10, 50, 100, 24));
    // This and the handlers below exist to catch a leak: any of them running adds a line to the
    // log, which may hold nothing but the item's caption.
    sizer->GTOnKeyDown = [this](TComponent *, quint16 &key, TShiftState) { log << QStringLiteral("preview %1").arg(key); };
    for (TControl *control : {static_cast<TControl *>(plain), static_cast<TControl *>(edit)})
        control->onKeyDown = [this](TComponent *, quint16 &key, TShiftState) { log << QStringLiteral("keydown %1").arg(key); };
    plain->onOwnKey = [this](QKeyEvent *) { log << QStringLiteral("own"); };
    edit->onOwnKey = [this](QKeyEvent *) { log << QStringLiteral("own"); };
    f.afterConstruction();
    ASSERT_TRUE(showActive(f));
    // Some text to lose, so that a key that edits the line would show up as a change.
    edit->QLineEdit::setText(QStringLiteral("abc"));

    // The conditional needs one common type for its branches, and the two control classes have
    // none until one of them is cast to the base.
    TControl *target = c.focus == Focus::PlainControl ? static_cast<TControl *>(plain) : edit;
    target->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return target->focused(); }));
    pressKey(c.key);

    EXPECT_EQ(log, QStringList{QString::fromLatin1(c.item)});
    EXPECT_EQ(edit->QLineEdit::text(), QStringLiteral("abc"));
}

INSTANTIATE_TEST_SUITE_P(, MenuShortcutTest,
                         ::testing::Values(ShortcutCase{Focus::PlainControl, Qt::Key_Insert, "Nieuw"},
                                           ShortcutCase{Focus::PlainControl, Qt::Key_F12, "Afsluiten"},
                                           ShortcutCase{Focus::LineEdit, Qt::Key_Insert, "Nieuw"},
                                           ShortcutCase{Focus::LineEdit, Qt::Key_F12, "Afsluiten"}),
                         ::testing::PrintToStringParamName());

class MenuTest : public UiTest {};

// A disabled item is no shortcut: the key goes the ordinary way.
TEST_F(MenuTest, DisabledItemLeavesTheKeyToTheControl)
{
    TestForm &f = makeForm();
    auto *plain = new TestControl(&f, &f);
    plain->onKeyDown = [this](TComponent *, quint16 &key, TShiftState) { log << QStringLiteral("keydown %1").arg(key); };
    f.afterConstruction();
    // The item is switched off after the form is constructed, so the shortcut has to look at the
    // item's state when the key arrives.
    nieuw->setEnabled(false);
    ASSERT_TRUE(showActive(f));
    plain->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return plain->focused(); }));

    pressKey(Qt::Key_Insert);
    pressKey(Qt::Key_Insert, Qt::ShiftModifier); // no item has Shift+Ins either (16 is Shift itself)

    // The first press gives 45, Insert. The second gives 16 for Shift going down and then 45
    // again, so three lines in all.
    EXPECT_EQ(log, (QStringList{QStringLiteral("keydown 45"), QStringLiteral("keydown 16"), QStringLiteral("keydown 45")}));
}

TEST_F(MenuTest, BarShowsCaptionsWithShortcutTextAndItsActionsClick)
{
    TestForm &f = makeForm();
    f.afterConstruction();
    ASSERT_TRUE(showActive(f));

    QMenuBar *bar = f.menuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    QMenu *sub = bar->actions().at(0)->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(bar->actions().at(0)->text(), QStringLiteral("Aangifte"));
    ASSERT_EQ(sub->actions().size(), 2);
    // Qt shows what follows a tab in a menu text in the shortcut column. It is display only and
    // binds no key.
    EXPECT_EQ(sub->actions().at(0)->text(), QStringLiteral("Nieuw\tIns"));
    EXPECT_EQ(sub->actions().at(1)->text(), QStringLiteral("Afsluiten\tF12"));
    // No key of the menu is left for Qt to match on its own.
    EXPECT_TRUE(sub->actions().at(0)->shortcut().isEmpty());

    // Triggering the action, as a mouse click on the item does, has to reach the same click
    // handler as the shortcut.
    sub->actions().at(1)->trigger();
    EXPECT_EQ(log, QStringList{QStringLiteral("Afsluiten")});
}

TEST_F(MenuTest, ShortCutTexts)
{
    // The modifiers have a fixed order in the text, Shift before Ctrl, however the flags were
    // combined. The empty shortcut gives an empty text.
    const std::pair<TShortCut, const char *> cases[] = {
        {ShortCut(VK_INSERT, TShiftState()), "Ins"},
        {ShortCut(VK_F12, TShiftState()), "F12"},
        {ShortCut('S', ssCtrl), "Ctrl+S"},
        {ShortCut(VK_DELETE, ssShift | ssCtrl), "Shift+Ctrl+Del"},
        {ShortCut(VK_F4, ssAlt), "Alt+F4"},
        {scNone, ""},
    };
    for (const auto &[sc, text] : cases)
        EXPECT_EQ(ShortCutToText(sc), QString::fromLatin1(text)) << sc;
    quint16 key = 0;
    TShiftState shift;
    // The way back: the combined value is split into the plain key and its modifiers, with the
    // Shift flag no longer in the key.
    ShortCutToKey(ShortCut(VK_F12, ssShift), key, shift);
    EXPECT_EQ(key, VK_F12);
    EXPECT_EQ(shift, TShiftState(ssShift));
}

// The painter only stores its colours; an open menu takes them when it is next drawn.
TEST_F(MenuTest, PainterColoursTakeEffectWhenTheMenuNextShows)
{
    TestForm &f = makeForm();
    auto *painter = new TXPMenu(&f);
    // Creating the painter with the form as its owner is enough for the form to find it; nothing
    // else connects the two.
    EXPECT_EQ(f.menuPainter(), painter);
    f.afterConstruction();
    ASSERT_TRUE(showActive(f));
    QMenu *sub = f.menuBar()->actions().at(0)->menu();

    painter->setColor(0x00FFFFFF);
    painter->setIconBackColor(0x00C08000);
    painter->setSelectColor(0x00FFE3AA);
    painter->setCheckedColor(0x000080FF);
    // Shows that setting a colour did not touch the style sheet yet. Without this check an
    // immediate update would pass as well.
    EXPECT_FALSE(sub->styleSheet().contains(QStringLiteral("#aae3ff")));

    sub->popup(f.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sub->isVisible(); }));
    const QString sheet = sub->styleSheet();
    EXPECT_TRUE(sheet.contains(QStringLiteral("#ffffff"))) << sheet.toStdString();
    // Colours are stored with blue in the high byte and the sheet writes red first: 0x00C08000 has
    // blue C0, green 80 and red 00, so it becomes #0080c0.
    EXPECT_TRUE(sheet.contains(QStringLiteral("#0080c0"))) << sheet.toStdString(); // icon strip, RGB 0,128,192
    EXPECT_TRUE(sheet.contains(QStringLiteral("#aae3ff"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("#ff8000"))) << sheet.toStdString();
    sub->hide();
}

} // namespace
