// SPDX-License-Identifier: MIT
// A host without a Qt application: the first call makes one and keeps it, the unload ends it.
#include "LibraryFixture.h"

#include <QProcess>

using BareHost = LibraryFixture;

TEST_F(BareHost, TheFirstCallMakesTheApplicationAndTheUnloadReleasesIt)
{
    QProcess host;
    // The fixture's alias and registry reach the child through the environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(DURF_BARE_HOST_PATH), {QStringLiteral(DURF_LIBRARY_PATH)}, QIODevice::ReadWrite | QIODevice::Text);
    ASSERT_TRUE(host.waitForFinished(60000)) << "the bare host did not finish";

    const QString out = QString::fromLocal8Bit(host.readAllStandardOutput());
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << host.readAllStandardError().toStdString();
    EXPECT_EQ(host.exitCode(), 0);
    EXPECT_EQ(out, QStringLiteral("before=none\n"
                                  "result=1 application=kept\n"
                                  "result=1 application=kept\n"
                                  "unloaded application=none\n"));
    EXPECT_EQ(taxpayerEndTotal(1), euros(9450));
    EXPECT_EQ(taxpayerEndTotal(2), euros(8000));
}
