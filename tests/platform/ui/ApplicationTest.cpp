// SPDX-License-Identifier: MIT
#include "support/UiTestKit.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/TApplication.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <stdexcept>
#include <typeinfo>

namespace {

// Tests how errors raised in handlers travel to the application object. They end up either in its
// error event, which catchErrors() records in a list, or in the standard error box, which the
// tests read from the dialog record.
class ApplicationTest : public UiTest {
protected:
    // What the error event saw: class and message of each error.
    QStringList errors;
    // Once this is set, errors go to the list and no box is expected, so a test of the box must
    // not call it.
    void catchErrors()
    {
        Application->onException = [this](TComponent *, Exception &e) {
            errors << e.className() + QStringLiteral(": ") + e.message();
        };
    }
};

struct RaiseCase {
    const char *name;
    // Wires a handler that raises into the form, then makes it run.
    std::function<void(TestForm &, GTDBForm &, TMenuItem &afsluiten, TestEdit &edit)> wireAndRun;
};

// GoogleTest finds this by name and prints the case name; otherwise it would dump the struct's
// bytes.
void PrintTo(const RaiseCase &c, std::ostream *os)
{
    *os << c.name;
}

class ApplicationRaiseTest : public ApplicationTest, public ::testing::WithParamInterface<RaiseCase> {};

// Whatever handler raises, the error arrives once at the application's error event and
// goes no further: Qt never sees it and the form stays usable.
TEST_P(ApplicationRaiseTest, ErrorOfAnyHandlerReachesTheErrorEventOnce)
{
    catchErrors();
    TestForm &f = makeForm();
    auto *edit = new TestEdit(&f, &f, QRect(10, 10, 100, 24));
    auto *other = new TestEdit(&f, &f, QRect(10, 40, 100, 24));
    f.afterConstruction();
    ASSERT_TRUE(showActive(f));
    // The focus starts on the second edit, so that the case that focuses the first one really
    // enters it.
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->focused(); }));

    GetParam().wireAndRun(f, *sizer, *afsluiten, *edit);

    // Some cases raise from an event that is still queued when wireAndRun returns, so the error is
    // waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }));
    // One more turn of the event loop gives a second report of the same error the chance to arrive
    // before the list is compared.
    QTest::qWait(0);
    // The whole list is compared, so a duplicate report fails as surely as a missing one.
    EXPECT_EQ(errors, QStringList{QStringLiteral("EConvertError: kapot")});
    EXPECT_EQ(dialogs->count(), 0);
    EXPECT_TRUE(f.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    , ApplicationRaiseTest,
    ::testing::Values(
        RaiseCase{"MenuShortcut",
                  [](TestForm &, GTDBForm &, TMenuItem &item, TestEdit &) {
                      // Each case sets its handler only now, with the form already shown, so
                      // nothing that happened during set-up can have raised the error.
                      item.onClick = [](TComponent *) { throw EConvertError(QStringLiteral("kapot")); };
                      pressKey(Qt::Key_F12);
                  }},
        RaiseCase{"KeyPreview",
                  [](TestForm &, GTDBForm &sizer, TMenuItem &, TestEdit &) {
                      sizer.GTOnKeyDown = [](TComponent *, quint16 &, TShiftState) {
                          throw EConvertError(QStringLiteral("kapot"));
                      };
                      pressKey(Qt::Key_A);
                  }},
        RaiseCase{"Enter",
                  [](TestForm &, GTDBForm &, TMenuItem &, TestEdit &edit) {
                      edit.onEnter = [](TComponent *) { throw EConvertError(QStringLiteral("kapot")); };
                      edit.setFocus();
                  }},
        RaiseCase{"Activate",
                  [](TestForm &f, GTDBForm &sizer, TMenuItem &, TestEdit &) {
                      sizer.GTOnActivate = [](TComponent *) { throw EConvertError(QStringLiteral("kapot")); };
                      // The form is already active, so another window has to take the activation
                      // first; only then does showing the form again activate it. A failed
                      // assertion in here leaves the lambda, not the test.
                      QWidget other;
                      ASSERT_TRUE(showActiveWidget(other));
                      other.close();
                      ASSERT_TRUE(showActive(f));
                  }},
        RaiseCase{"Resize",
                  [](TestForm &f, GTDBForm &sizer, TMenuItem &, TestEdit &) {
                      // The handler is wired before the width changes, because it is the change
                      // itself that runs it.
                      sizer.GTOnResize = [](TComponent *) { throw EConvertError(QStringLiteral("kapot")); };
                      f.setClientWidth(700);
                  }},
        RaiseCase{"MenuClick",
                  [](TestForm &f, GTDBForm &, TMenuItem &item, TestEdit &) {
                      item.onClick = [](TComponent *) { throw EConvertError(QStringLiteral("kapot")); };
                      // Goes by position, the second entry of the first menu, so this case depends
                      // on the order of the test form's menu.
                      f.menu()->menuBar()->actions().at(0)->menu()->actions().at(1)->trigger();
                  }}),
    [](const auto &info) { return std::string(info.param.name); });

// A plain C++ error arrives as the toolkit's base class with its message.
TEST_F(ApplicationTest, PlainCppErrorIsShownWithItsMessage)
{
    TestForm &f = makeForm();
    f.afterConstruction();
    sizer->GTOnResize = [](TComponent *) { throw std::runtime_error("Geen geheugen"); };
    f.setClientWidth(700);
    // There is no waiting here: the resize handler has run and its error has been shown by the
    // time setClientWidth returns.
    ASSERT_EQ(dialogs->count(), 1);
    // The box closes the message with a full stop that the exception text did not have.
    EXPECT_EQ(dialogs->shown()[0].text, QStringLiteral("Geen geheugen."));
}

TEST_F(ApplicationTest, WithoutAnEventTheStandardErrorBoxShowsTheError)
{
    Application->setTitle(QStringLiteral("Durfkapitaal"));
    dispatch::guarded([] { throw EDatabaseError(QStringLiteral("Tabel is vergrendeld")); });
    // Abort is silent, so two guarded calls leave a single box, the one for the database error.
    dispatch::guarded([] { Abort(); });
    ASSERT_EQ(dialogs->count(), 1);
    const DialogRecord &box = dialogs->shown()[0];
    EXPECT_EQ(box.kind, DialogRecord::ErrorBox);
    EXPECT_EQ(box.caption, QStringLiteral("Durfkapitaal"));
    EXPECT_EQ(box.text, QStringLiteral("Tabel is vergrendeld."));
    EXPECT_EQ(box.buttons, TMsgDlgButtons({mbOK}));
    // The application object outlives this test, so its title is cleared for the next one.
    Application->setTitle(QString());
}

// The event tells errors apart by their exact class; the silent abort never reaches it,
// and an error the event raises itself ends up in the box.
TEST_F(ApplicationTest, ErrorEventGetsTheExactClassAndItsOwnErrorsAreShown)
{
    // Pointers to type_info stay valid after the exception is gone, as those objects live until
    // the program ends.
    std::vector<const std::type_info *> seen;
    Application->onException = [&](TComponent *sender, Exception &e) {
        EXPECT_EQ(sender, Application);
        // Through a reference to a polymorphic class typeid gives the dynamic type, so this also
        // shows that the error was not sliced to Exception on its way.
        seen.push_back(&typeid(e));
        if (e.message() == QStringLiteral("hook fails"))
            throw Exception(QStringLiteral("Fout in de foutafhandeling"));
    };
    dispatch::guarded([] { throw EConvertError(QStringLiteral("geen getal")); });
    dispatch::guarded([] { throw Exception(QStringLiteral("basis")); });
    dispatch::guarded([] { throw EAbort(QStringLiteral("stil")); });
    // The event recognises this message and throws an error of its own, after it has noted the
    // class.
    dispatch::guarded([] { throw EDBEditError(QStringLiteral("hook fails")); });

    // Four errors were raised and three seen: the EAbort is the one left out.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(*seen[0], typeid(EConvertError));
    EXPECT_EQ(*seen[1], typeid(Exception));
    EXPECT_EQ(*seen[2], typeid(EDBEditError));
    // Only the error from the event itself is shown; the first two were handled by the event, and
    // the message "hook fails" is replaced by the newer one.
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Fout in de foutafhandeling.")});
}

} // namespace
