// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// A schema of its own on the benchmarks' PostgreSQL server (DURF_PG_CONNINFO; scripts/bench
// starts a throw-away one) holding the declaration tables, dropped with everything in it when
// this goes. Its name carries the prefix and the process id, so two programs never meet.
// Throws Exception when there is no server or it refuses.
class PgBenchSchema {
public:
    explicit PgBenchSchema(const QString &prefix);
    ~PgBenchSchema();
    PgBenchSchema(const PgBenchSchema &) = delete;
    PgBenchSchema &operator=(const PgBenchSchema &) = delete;

    // The server's own connection string.
    const QString &server() const { return server_; }
    // A connection string that works in this schema alone, with settings added after the
    // server's (a later "port=N" wins: the way through a proxy).
    QString connection(const QString &extra = QString()) const;
    // Writes the alias file `path` with the one alias OVIX11 on connection(extra) and points
    // OVIX_ALIASES at it, for the module of this process and of the processes it starts.
    void useAsAlias(const QString &path, const QString &extra = QString()) const;

private:
    QString server_;
    QString name_;
};
