// SPDX-License-Identifier: MIT
#pragma once

#include "PgTestServer.h"
#include "TestKit.h"

#include <QTemporaryDir>
#include <QVariant>
#include <memory>

#include <gtest/gtest.h>

class PgDriver;

// durfkapitaal-host run as a program on a schema of the test's own on the test run's
// PostgreSQL server: a home of its own with the alias file, registry and XDG folders, and the
// host's windows closed unattended after 300 ms.
class OfficeHost : public ::testing::Test {
protected:
    void SetUp() override;

    // Runs the host to its end with these arguments.
    ProgramRun host(const QStringList &args);
    // From now on the alias has these settings added to its connection string
    // (throughPort(proxy.port()) sends the host and the module through a WireProxy).
    void addToAliasConnection(const QString &settings);

    // A connection of the test's own, straight to the server.
    std::shared_ptr<PgDriver> server();
    QVariant scalar(const QString &sql);

private:
    void write(const QString &name, const QByteArray &bytes);

    QTemporaryDir home_;
    PgTestSchema schema_;
};
