// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The throw-away PostgreSQL server the test run starts (scripts/pg-cluster, a CTest fixture).
// A test that cannot reach it fails: it is never skipped.

// The server's connection string (database "durf", superuser); empty, with the test failed,
// when no server was started.
QString pgServerConnection();
// The second server's, which also takes encrypted connections (the CTest fixture postgres_ssl).
QString pgSslServerConnection();
// The same with other settings added or overriding ("user=clerk", "port=1").
QString pgConnection(const QString &extra);
// The port the server listens on at 127.0.0.1 (for a WireProxy in front of it); 0, with the
// test failed, when no server was started.
quint16 pgServerPort();
// The setting that sends a connection through a WireProxy on this port instead.
QString throughPort(quint16 port);

// A schema of its own for one test, dropped with everything in it at the end; every
// connection made with connection() works in it alone.
class PgTestSchema {
public:
    PgTestSchema();
    ~PgTestSchema();
    PgTestSchema(const PgTestSchema &) = delete;
    PgTestSchema &operator=(const PgTestSchema &) = delete;

    const QString &name() const { return name_; }
    // The server's connection string with this schema as the search path, and other
    // settings added or overriding (throughPort(proxy.port())).
    QString connection(const QString &extra = QString()) const;

private:
    QString name_;
};
