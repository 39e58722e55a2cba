// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Component.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>

class SqlDriver;

// The engine's session: knows the aliases and holds one connection per alias.
//
// Aliases are read from the INI file named by OVIX_ALIASES (default
// $XDG_CONFIG_HOME/Ovix/aliases.ini, XDG default ~/.config), one section per alias:
//     [OVIX11]
//     DRIVER=SQLITE
//     PATH=/dir
// The directory holds the alias's one database file, databaseFileName(). An office's
// workstations share one PostgreSQL database instead:
//     [OVIX11]
//     DRIVER=POSTGRES
//     CONNECTION=host=db.kantoor port=5432 dbname=ovix user=ovix
// CONNECTION is a libpq connection string or service=NAME; the password comes from libpq's
// password file or environment, never from this file.
class TSession : public TComponent {
public:
    explicit TSession(TComponent *owner = nullptr);
    ~TSession() override;
    DURF_CLASS_NAME(TSession)

    // Stored and reported; SQLite needs no lock directory.
    const QString &netFileDir() const { return netFileDir_; }
    void setNetFileDir(const QString &dir) { netFileDir_ = dir; }
    // Becomes active with the first connection.
    bool active() const { return active_; }
    void setActive(bool active);
    void open() { setActive(true); }
    void close() { setActive(false); }

    // How long a write waits for a lock held elsewhere before it fails; default 2000 ms, short enough that a user is never left waiting long.
    int busyTimeout() const { return busyTimeoutMs_; }
    void setBusyTimeout(int milliseconds);

    // The alias file is read anew on every call.
    QStringList aliasNames() const;
    bool isAlias(const QString &alias) const;
    // The alias's directory; empty for an unknown alias.
    QString aliasPath(const QString &alias) const;
    // The libpq connection string of a POSTGRES alias; empty otherwise.
    QString aliasConnection(const QString &alias) const;
    // "SQLITE", "POSTGRES"; empty for an unknown alias.
    QString aliasDriver(const QString &alias) const;

    // The connection for an alias, opened on first use (EDatabaseError when the alias is
    // unknown, its driver unsupported, its database file missing or its server unreachable).
    // Every table and query of one alias gets the same connection, so they share its
    // transactions. A connection is kept until closeDatabases.
    std::shared_ptr<SqlDriver> database(const QString &alias);
    // Drops the session's connections; open data sets keep theirs until they close.
    void closeDatabases();

private:
    QString netFileDir_;
    bool active_ = false;
    int busyTimeoutMs_ = 2000;
    std::map<QString, std::shared_ptr<SqlDriver>> databases_; // by upper-case alias
    std::map<QString, std::weak_ptr<SqlDriver>> opened_;      // the same, while anyone still uses one
};

// The default session.
TSession &Session();

// The alias file in force (OVIX_ALIASES or the XDG default).
QString aliasFilePath();
// The fixed name of an alias's database file in its directory.
QString databaseFileName();
// <alias directory>/<databaseFileName()>; empty for an unknown alias.
QString databaseFilePath(const QString &alias);
