// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A helper program run as a child process: what it prints is collected line by line, and it
// can be killed outright (SIGKILL, or TerminateProcess on Windows: no handler, no flush, no
// clean-up), as a crash or a power switch would end it. A child still running when the object
// goes is killed.
class ChildProgram {
public:
    // How long a child may take to start and do its first piece of work (open the database,
    // show the form, take the lock): ample, as Wine on a busy machine starts a program far
    // more slowly than Linux does. Only a child that is stuck makes a test wait this long.
    static constexpr int StartLimitMs = 60000;

    ChildProgram() = default;
    ~ChildProgram();
    ChildProgram(const ChildProgram &) = delete;
    ChildProgram &operator=(const ChildProgram &) = delete;

    // False when the program could not be started.
    bool start(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    // Waits until the child has printed this line; false when it ended first or time ran out.
    bool waitForLine(const QString &line, int timeoutMs);
    // Writes to the child's stdin.
    void send(const QByteArray &bytes);
    // SIGKILL (TerminateProcess), then waits until the process is gone.
    void kill();
    // Waits for the child to end by itself; false on timeout (the child is then killed).
    bool finish(int timeoutMs);
    bool running() const { return process_.state() != QProcess::NotRunning; }
    int exitCode() const { return process_.exitCode(); }

    // Every complete line printed so far (a line cut short by a kill is not one).
    QStringList lines();
    // What the child wrote to stderr.
    QString errors();

private:
    void collect();

    QProcess process_;
    QByteArray output_;
};
