// SPDX-License-Identifier: MIT
#include "support/UiTestKit.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/TApplication.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest-spi.h>

#include <functional>
#include <memory>

namespace {

// Checks the application's message and error boxes in two ways: through a recording service that
// answers in the user's place, and as real Qt boxes driven by simulated clicks and keys. For the
// real ones showScreenBox() takes the recording service out, runs the call that blocks on the box,
// lets a timer callback read and operate it, and puts the service back. The tests then compare
// captions, texts, icons, buttons and results, the texts being Dutch.
TEST(ExceptionBoxText, FullStopOnlyAfterACharacterThatSortsAfterIt)
{
    // The order is that of sorted text and not of character codes: '%' has a lower code than '.'
    // (37 against 46) and still gets a full stop, while ',' does not. A trailing space counts as
    // the last character and is not trimmed, and an empty message stays empty.
    const std::pair<const char *, const char *> cases[] = {
        {"Tabel is vergrendeld", "Tabel is vergrendeld."},
        {"Klaar.", "Klaar."},
        {"", ""},
        {"Stop!", "Stop!"},       // '!' sorts before '.'
        {"Percentage kan niet groter dan 100 % zijn ", "Percentage kan niet groter dan 100 % zijn "},
        {"waarde 12%", "waarde 12%."},
        {"for field 'AANDEELPARTNER'", "for field 'AANDEELPARTNER'."}, // the quote sorts after '.'
        {"Fout: regel 2,", "Fout: regel 2,"},
        {"regel 1/2", "regel 1/2."},
        {"Fout\n12", "Fout\n12."},
    };
    for (const auto &[message, text] : cases)
        EXPECT_EQ(exceptionBoxText(QString::fromUtf8(message)), QString::fromUtf8(text)) << message;
}

class DialogTest : public UiTest {};

TEST_F(DialogTest, RecordingServiceAnswersFromItsQueueThenWithTheFirstButton)
{
    // Only one answer is queued, so it serves the first box and the later ones fall back to their
    // first button. The second box lists mbCancel first and still gives mrOk, so "first" does not
    // mean the order written in the call.
    dialogs->answer(mrCancel);
    EXPECT_EQ(MessageDlg(QStringLiteral("Regel verwijderen?"), mtConfirmation, {mbOK, mbCancel}, 0), mrCancel);
    EXPECT_EQ(MessageDlg(QStringLiteral("Nog een?"), mtConfirmation, {mbCancel, mbOK}, 0), mrOk);
    EXPECT_EQ(MessageDlg(QStringLiteral("Opslaan?"), mtWarning, {mbYes, mbNo}, 0), mrYes);
    Application->showException(EDatabaseError(QStringLiteral("Kan niet")));

    // Three message boxes and one error box went through the same service. The ASSERT guards the
    // indexing below.
    ASSERT_EQ(dialogs->count(), 4);
    const DialogRecord &first = dialogs->shown()[0];
    EXPECT_EQ(first.kind, DialogRecord::MessageBox);
    EXPECT_EQ(first.type, mtConfirmation);
    EXPECT_EQ(first.caption, QStringLiteral("Bevestigen"));
    EXPECT_EQ(first.text, QStringLiteral("Regel verwijderen?"));
    EXPECT_EQ(first.buttons, TMsgDlgButtons({mbOK, mbCancel}));
    EXPECT_EQ(dialogs->shown()[3].kind, DialogRecord::ErrorBox);
    EXPECT_EQ(dialogs->shown()[3].text, QStringLiteral("Kan niet."));
}

TEST_F(DialogTest, AnswersLeftUnusedFailTheTest)
{
    // The inner service must be destroyed inside this block, since the failure about the unused
    // answer is raised when it goes out of scope and is caught only here.
    EXPECT_NONFATAL_FAILURE(
        {
            ScopedRecordingDialogs inner;
            inner.answer(mrOk);
        },
        "never used");
    // The outer service is back.
    MessageDlg(QStringLiteral("x"), mtWarning, {mbOK}, 0);
    // The count is 1 because the box reached the outer service, which the inner one had replaced
    // for a while.
    EXPECT_EQ(dialogs->count(), 1);
}

// What the user saw of a real box and what the box answered.
struct ShownBox {
    // Everything is copied while the box is up, because the box may be gone once the call that
    // showed it returns.
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    int result = mrNone;
};

// Shows a real box through `show` and lets `user` act on it once it is up. A box the user
// could not close is closed after a while, so a test fails instead of hanging.
ShownBox showScreenBox(const std::function<int()> &show, const std::function<void(QMessageBox &)> &user)
{
    ShownBox seen;
    // Without a service set, calls go to the screen. The recording one is kept so that it can be
    // put back below.
    DialogService *recording = setDialogService(nullptr);
    // Goes with this call, so a box that never came cannot be looked for later.
    QTimer looker;
    looker.setSingleShot(true);
    QObject::connect(&looker, &QTimer::timeout, [&] {
        QMessageBox *box = nullptr;
        // The assignment inside the condition is intended: it stays null, and the wait goes on,
        // until the active modal widget is a message box. On a timeout the ASSERT leaves only this
        // callback.
        ASSERT_TRUE(QTest::qWaitFor([&] { return box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }));
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text();
        // Accelerators belong to the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        user(*box);
        // After two seconds the box is closed from here, which ends its modal loop and lets show()
        // return; the test is already marked as failed by then.
        if (!QTest::qWaitFor([&] { return !box->isVisible(); }, 2000)) {
            ADD_FAILURE() << "the box stayed open";
            box->done(QMessageBox::Cancel);
        }
    });
    // The timer must be started before show(), which blocks in the box's own event loop. It is
    // that loop that fires the timer.
    looker.start(0);
    seen.result = show();
    setDialogService(recording);
    return seen;
}

void press(QMessageBox &box, const QString &text)
{
    // The texts are compared whole, accelerator mark included, so "Nee" would not find "&Nee". If
    // nothing matches, the failure is recorded and showScreenBox() closes the box.
    for (QAbstractButton *b : box.buttons()) {
        if (b->text() == text) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// The real boxes: Dutch captions, the type's icon, the buttons' Dutch texts.
TEST_F(DialogTest, ScreenBoxesHaveDutchCaptionsAndButtons)
{
    // Each case gives a type and buttons, then the expected caption, icon and button texts, then
    // the button to press and the result it must return.
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        const char *caption;
        QMessageBox::Icon icon;
        QStringList texts;
        const char *press;
        int result;
    };
    const Case cases[] = {
        {mtWarning, {mbOK}, "Waarschuwing", QMessageBox::Warning, {"OK"}, "OK", mrOk},
        {mtError, {mbOK}, "Fout", QMessageBox::Critical, {"OK"}, "OK", mrOk},
        {mtInformation, {mbOK}, "Informatie", QMessageBox::Information, {"OK"}, "OK", mrOk},
        {mtConfirmation, {mbCancel, mbOK}, "Bevestigen", QMessageBox::Question, {"OK", "Annuleren"}, "Annuleren", mrCancel},
        {mtConfirmation, {mbYes, mbNo}, "Bevestigen", QMessageBox::Question, {"&Ja", "&Nee"}, "&Nee", mrNo},
        {mtWarning, {mbAbort, mbRetry, mbIgnore}, "Waarschuwing", QMessageBox::Warning,
         {"&Afbreken", "&Opnieuw", "Ne&geren"}, "&Opnieuw", mrRetry},
        {mtConfirmation, {mbYes, mbNo, mbAll, mbNoToAll, mbYesToAll, mbHelp}, "Bevestigen", QMessageBox::Question,
         {"&Ja", "&Nee", "A&lles", "N&ee op alles", "Ja o&p alles", "&Help"}, "Ja o&p alles", mrYesToAll},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        ShownBox box = showScreenBox([&] { return MessageDlg(QStringLiteral("Tekst"), c.type, c.buttons, 0); },
                                     [&](QMessageBox &b) { press(b, QString::fromUtf8(c.press)); });
        EXPECT_EQ(box.result, c.result);
        EXPECT_EQ(box.title, QString::fromUtf8(c.caption));
        EXPECT_EQ(box.icon, c.icon);
        // Both lists are sorted because the order of buttons in a box depends on the platform's
        // style, and only the set of texts matters.
        box.buttons.sort();
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(box.buttons, expected);
    }
}

struct AcceleratorCase {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int result;
};

// Kept in the namespace of its type so that GoogleTest finds it and prints the case's name.
void PrintTo(const AcceleratorCase &c, std::ostream *os) { *os << c.name; }

class DialogAccelerators : public DialogTest, public ::testing::WithParamInterface<AcceleratorCase> {};

// In a box with every button at once, each accelerator presses its own button: no two
// buttons share a letter, whichever of them a box shows.
TEST_P(DialogAccelerators, PressTheirOwnButtonInABoxWithEveryButton)
{
    const AcceleratorCase &c = GetParam();
    // All eleven buttons together are the hardest case: if no two share a letter here, no smaller
    // selection can clash either.
    const TMsgDlgButtons all{mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp};
    // The key goes to the box and not to a button, so the box itself has to find which button it
    // belongs to.
    const ShownBox box = showScreenBox([&] { return MessageDlg(QStringLiteral("Tekst"), mtConfirmation, all, 0); },
                                       [&](QMessageBox &b) { QTest::keyClick(&b, c.key, c.modifiers); });
    EXPECT_EQ(box.result, c.result);
}

// Help must close the box with mrNone: a box left open would be closed by showScreenBox() and
// reported as a failure.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogAccelerators,
    ::testing::Values(AcceleratorCase{"Ja", Qt::Key_J, Qt::AltModifier, mrYes},
                      AcceleratorCase{"Nee", Qt::Key_N, Qt::AltModifier, mrNo},
                      AcceleratorCase{"Afbreken", Qt::Key_A, Qt::AltModifier, mrAbort},
                      AcceleratorCase{"Opnieuw", Qt::Key_O, Qt::AltModifier, mrRetry},
                      AcceleratorCase{"Negeren", Qt::Key_G, Qt::AltModifier, mrIgnore},
                      AcceleratorCase{"Alles", Qt::Key_L, Qt::AltModifier, mrAll},
                      AcceleratorCase{"NeeOpAlles", Qt::Key_E, Qt::AltModifier, mrNoToAll},
                      AcceleratorCase{"JaOpAlles", Qt::Key_P, Qt::AltModifier, mrYesToAll},
                      AcceleratorCase{"Help", Qt::Key_H, Qt::AltModifier, mrNone},
                      // The letter alone does it too, as in any dialog with buttons.
                      AcceleratorCase{"LetterAlone", Qt::Key_G, Qt::NoModifier, mrIgnore},
                      AcceleratorCase{"EscapeIsAnnuleren", Qt::Key_Escape, Qt::NoModifier, mrCancel}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DialogTest, ScreenErrorBoxHasStopIconOkAndTheApplicationsTitle)
{
    Application->setTitle(QStringLiteral("Durfkapitaal"));
    // showException() returns nothing, so the lambda supplies a result only to fit the signature,
    // and it is not checked. Escape closes the box because its single button also serves as the
    // escape button.
    const ShownBox box = showScreenBox(
        [] {
            Application->showException(Exception(QStringLiteral("Kan record niet vinden")));
            return mrOk;
        },
        [](QMessageBox &b) { QTest::keyClick(&b, Qt::Key_Escape); });
    // Application is shared by the tests, so the title is put back before the checks.
    Application->setTitle(QString());

    EXPECT_EQ(box.title, QStringLiteral("Durfkapitaal"));
    // The full stop is not in the exception's message; the box adds it by the rule tested at the
    // top.
    EXPECT_EQ(box.text, QStringLiteral("Kan record niet vinden."));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});
}

// What Qt itself shows, such as an edit's context menu, speaks Dutch too.
TEST_F(DialogTest, QtsOwnTextsAreDutch)
{
    QLineEdit edit;
    // Qt hands the menu over to the caller, so the pointer here has to delete it.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    // An action's text can carry its shortcut after a tab, so only the part before the tab is
    // kept; separators have no text to compare.
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    EXPECT_TRUE(texts.contains(QStringLiteral("&Ongedaan maken"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("P&lakken"))) << texts.join(u'|').toStdString();
}

} // namespace
