// SPDX-License-Identifier: MIT
#include "OfficeHost.h"

#include "PlainSql.h"
#include "platform/db/PgDriver.h"

#include <QDir>
#include <QFile>

// Prepares a throwaway home and runs the host program against it. SetUp has to come first, since
// host() only points environment variables at the files and the runtime folder made there. The
// host reaches the schema through aliases.ini, while server() and scalar() connect to the same
// schema without that file.
void OfficeHost::SetUp()
{
    ASSERT_TRUE(home_.isValid());
    addToAliasConnection(QString());
    write(QStringLiteral("user.reg"), "REGEDIT4\n");
    QDir(home_.path()).mkpath(QStringLiteral("runtime"));
    // XDG_RUNTIME_DIR must be accessible to its owner alone; Qt complains about wider permissions.
    QFile::setPermissions(home_.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void OfficeHost::addToAliasConnection(const QString &settings)
{
    // The whole file is written anew, so a host started later reads this one connection.
    write(QStringLiteral("aliases.ini"),
          QStringLiteral("[OVIX11]\nDRIVER=POSTGRES\nCONNECTION=%1\n").arg(schema_.connection(settings)).toUtf8());
}

void OfficeHost::write(const QString &name, const QByteArray &bytes)
{
    QFile f(home_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

ProgramRun OfficeHost::host(const QStringList &args)
{
    // Starts from the system environment so that PATH and library settings survive; insert
    // replaces variables already set.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OVIX_ALIASES"), home_.filePath(QStringLiteral("aliases.ini")));
    env.insert(QStringLiteral("OVIX_REGISTRY"), home_.filePath(QStringLiteral("user.reg")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DURF_HOST_AUTOCLOSE_MS"), QStringLiteral("300"));
    return runProgram(QStringLiteral(DURF_HOST_PATH), args, env);
}

std::shared_ptr<PgDriver> OfficeHost::server() { return PgDriver::open(schema_.connection()); }

QVariant OfficeHost::scalar(const QString &sql) { return PlainSql(server()).scalar(sql); }
