// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QString>

// Another workstation: the module's data layer in a process of its own (module_second_clerk,
// DURF_SECOND_CLERK), on the taxpayer it is started for; it says "ready" once linked and
// then takes one command a line (see helpers/SecondClerk.cpp).
class Workstation {
public:
    explicit Workstation(int clientId)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(DURF_SECOND_CLERK), {QString::number(clientId)});
    }
    ~Workstation()
    {
        process_.write("quit\n");
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000))
            process_.kill();
    }
    Workstation(const Workstation &) = delete;
    Workstation &operator=(const Workstation &) = delete;

    // Sent at once, not when this process is next waited on: two workstations must run together.
    void send(const QString &command)
    {
        process_.write((command + QLatin1Char('\n')).toUtf8());
        process_.waitForBytesWritten(10000);
    }
    // The next line it says; empty when it says nothing for a minute.
    QString line()
    {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(60000))
                return QString();
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    // A command and its answer.
    QString command(const QString &text)
    {
        send(text);
        return line();
    }

private:
    QProcess process_;
};
