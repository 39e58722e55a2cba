// SPDX-License-Identifier: MIT
#include "support/ChildProgram.h"

#include <QDeadlineTimer>

// Gathers a child process's stdout in output_, which start() empties and collect() extends.
// lines() splits the whole buffer anew on each call, so a line already seen is still found by a
// later wait.
ChildProgram::~ChildProgram()
{
    if (running())
        kill();
}

bool ChildProgram::start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    output_.clear();
    process_.setProcessEnvironment(environment);
    process_.start(program, arguments);
    return process_.waitForStarted(StartLimitMs);
}

void ChildProgram::collect()
{
    output_ += process_.readAllStandardOutput();
}

bool ChildProgram::waitForLine(const QString &line, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        collect();
        // Whole lines are compared: "saved 12" does not satisfy a wait for "saved 1".
        if (lines().contains(line))
            return true;
        if (!running() || deadline.hasExpired())
            return false;
        // The wait also fails when the child ends; its last output may have arrived meanwhile, so
        // it is collected once more before answering.
        if (!process_.waitForReadyRead(static_cast<int>(deadline.remainingTime())) && !running()) {
            collect();
            return lines().contains(line);
        }
    }
}

void ChildProgram::send(const QByteArray &bytes)
{
    process_.write(bytes);
    process_.waitForBytesWritten(5000);
}

void ChildProgram::kill()
{
    if (running()) {
        process_.kill();
        process_.waitForFinished(10000);
    }
    collect();
}

bool ChildProgram::finish(int timeoutMs)
{
    const bool ended = process_.waitForFinished(timeoutMs);
    if (!ended)
        kill();
    collect();
    return ended;
}

QStringList ChildProgram::lines()
{
    collect();
    QStringList result;
    // Of "ready\nsav" only "ready" is returned; "sav" stays in output_ until its newline arrives.
    const qsizetype end = output_.lastIndexOf('\n');
    if (end < 0)
        return result;
    // A Windows program's stdout, in text mode, ends its lines with "\r\n".
    for (QByteArray l : output_.left(end).split('\n')) {
        if (l.endsWith('\r'))
            l.chop(1);
        result << QString::fromUtf8(l);
    }
    return result;
}

QString ChildProgram::errors()
{
    // Reading drains the channel, so a second call returns only what came since.
    return QString::fromUtf8(process_.readAllStandardError());
}
