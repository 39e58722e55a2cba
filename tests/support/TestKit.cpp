// SPDX-License-Identifier: MIT
#include "TestKit.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

// Drives widgets as a user would and runs programs for tests. The pressKey and typeText overloads
// all end in click(), which asks keyTarget() for the receiver anew on each key, so typing follows
// the focus as it moves. googletest finds the PrintTo overloads by argument type.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QSize &size, std::ostream *os)
{
    *os << size.width() << "x" << size.height();
}

QWidget *keyTarget(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    // Focus in another window, such as a dialog, does not count: the key then goes to the given
    // window itself.
    if (window)
        return focus && focus->window() == window ? focus : window;
    return focus;
}

namespace {

void click(QWidget *window, Qt::Key key, char text, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = keyTarget(window);
    // The assertion leaves only this function, so typing goes on to the next character and fails
    // again there.
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    // A nonzero text wins and key is ignored; pressKey passes 0 to send the key code.
    if (text)
        QTest::keyClick(target, text, modifiers);
    else
        QTest::keyClick(target, key, modifiers);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void type(QWidget *window, const QString &text)
{
    for (const QChar c : text)
        click(window, Qt::Key_unknown, c.toLatin1(), Qt::NoModifier);
}

} // namespace

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    click(nullptr, key, 0, modifiers);
}

void pressKey(QWidget &window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    click(&window, key, 0, modifiers);
}

void typeText(const QString &text)
{
    type(nullptr, text);
}

void typeText(QWidget &window, const QString &text)
{
    type(&window, text);
}

bool waitFor(const std::function<bool()> &cond, int timeoutMs)
{
    return QTest::qWaitFor(cond, timeoutMs);
}

void whenTheLoopRuns(QObject *context, std::function<void()> body)
{
    QTimer::singleShot(0, context, [body = std::move(body)] {
        body();
        // Ending a loop wakes its event dispatcher once. On Windows the keys and waits that
        // came after the close took that wake-up, and this call, a posted event, counts as
        // no message to the dispatcher: without a new wake-up the ended loop would wait on
        // for a message that may never come.
        QAbstractEventDispatcher::instance()->interrupt();
    });
}

ProgramRun runProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    // Text: the lines end in \n whatever the program's system writes.
    p.start(program, args, QIODevice::ReadWrite | QIODevice::Text);
    ProgramRun run;
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish: " << args.join(QLatin1Char(' ')).toStdString();
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}
