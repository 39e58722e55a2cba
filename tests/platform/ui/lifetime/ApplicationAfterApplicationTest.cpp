// SPDX-License-Identifier: MIT
// A host may end its application and make a new one while the library stays loaded. Keys
// and focus changes must reach the controls of the new application just as they reached
// those of the first. This program makes its applications itself, one after the other, so
// it has a main of its own.
#include "platform/ui/Form.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TControl.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

namespace {

class LoggingEdit : public QLineEdit, public TWinControl {
public:
    LoggingEdit(TForm *form, QRect bounds) : QLineEdit(nullptr), TWinControl(form, this)
    {
        setTabStop(true);
        setParent(form);
        setBoundsRect(bounds);
    }
    DURF_CLASS_NAME(LoggingEdit)
    DURF_CONTROL
};

// One application's whole life: a form with key preview and two edits, a key typed into
// the first, the focus moved to the second. Returns what the controls' events saw.
QStringList oneApplication()
{
    int argc = 1;
    char name[] = "ui_ApplicationAfterApplicationTest";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);

    QStringList log;
    auto form = std::make_unique<TForm>(nullptr);
    form->setKeyPreview(true);
    form->onKeyDown = [&](TComponent *, quint16 &key, TShiftState) { log << QStringLiteral("preview %1").arg(key); };
    auto *first = new LoggingEdit(form.get(), QRect(10, 10, 120, 24));
    auto *second = new LoggingEdit(form.get(), QRect(10, 40, 120, 24));
    first->onKeyPress = [&](TComponent *, QChar &key) { log << QStringLiteral("press %1").arg(key); };
    second->onEnter = [&](TComponent *) { log << QStringLiteral("enter second"); };
    form->afterConstruction();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) {
        ADD_FAILURE() << "the form did not become active";
        return log;
    }
    first->setFocus();
    if (!QTest::qWaitFor([&] { return first->focused(); })) {
        ADD_FAILURE() << "the first edit did not get the focus";
        return log;
    }
    log.clear();
    QTest::keyClick(first, Qt::Key_A);
    second->setFocus();
    if (!QTest::qWaitFor([&] { return second->focused(); }))
        log << QStringLiteral("the second edit did not get the focus");
    log << QStringLiteral("text %1").arg(first->QLineEdit::text());
    form.reset();
    return log;
}

TEST(ApplicationAfterApplication, KeysAndFocusReachTheControlsOfEachApplication)
{
    const QStringList expected{QStringLiteral("preview 65"), QStringLiteral("press a"), QStringLiteral("enter second"),
                               QStringLiteral("text a")};
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(::testing::Message() << "application " << round);
        EXPECT_EQ(oneApplication().join(u'|').toStdString(), expected.join(u'|').toStdString());
    }
}

// The module's application object outlives a host application; the next one that it is
// asked for under shows Qt's own texts in Dutch as the first did.
TEST(ApplicationAfterApplication, QtsOwnTextsAreDutchInEachApplication)
{
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(::testing::Message() << "application " << round);
        int argc = 1;
        char name[] = "ui_ApplicationAfterApplicationTest";
        char *argv[] = {name, nullptr};
        QApplication app(argc, argv);
        TApplication::instance();
        EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Paste").toStdString(), "P&lakken");
    }
    delete Application;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
