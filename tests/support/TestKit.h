// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <ostream>

class QObject;
class QSize;
class QWidget;

// Readable strings and sizes in failure messages.
void PrintTo(const QString &text, std::ostream *os);
void PrintTo(const QSize &size, std::ostream *os);

// Where a user's key goes: the widget that has the focus. Within a window: its focused
// widget, or the window itself when the focus is in no widget of it.
QWidget *keyTarget(QWidget *window = nullptr);

// A key pressed and released where keyTarget says, as a user presses it; without a window,
// nothing having the focus fails the test. Afterwards the events the key posted (focus
// moves, deferred updates) run, as they do before a user's next key.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void pressKey(QWidget &window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Typed one character at a time, each to whatever has the focus by then: the first character
// typed into a grid cell, for one, opens the cell's editor and moves the focus into it.
void typeText(const QString &text);
void typeText(QWidget &window, const QString &text);

// Lets queued events run until cond holds (5 s at most).
bool waitFor(const std::function<bool()> &cond, int timeoutMs = 5000);

// Runs body when the event loop next comes round, in practice inside the modal loop of the
// call the test makes next: a test's way to act on a window while it is shown modally.
// The loop that the body ends (by closing its window) ends, whatever keys and waits came
// after the close.
void whenTheLoopRuns(QObject *context, std::function<void()> body);

struct ProgramRun {
    int exitCode = -1; // -1 as well when it crashed or did not finish
    QString out;
    QString err;
};

// Runs a program of the suite to its end, in env; one that does not finish within a minute
// is killed and fails the test.
ProgramRun runProgram(const QString &program, const QStringList &args,
                      const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
