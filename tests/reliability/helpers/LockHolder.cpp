// SPDX-License-Identifier: MIT
// Another program of the suite in the middle of a write: takes the database's write lock
// (BEGIN IMMEDIATE or BEGIN EXCLUSIVE), changes a row without committing, prints "locked"
// (flushed) and keeps the lock until a line arrives on stdin or stdin closes; then rolls
// back, so nothing of its own is left behind.
//
//     reliability_lock_holder <database file> IMMEDIATE|EXCLUSIVE
#include "platform/core/Exceptions.h"
#include "platform/db/SqliteDriver.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "IMMEDIATE") != 0 && std::strcmp(argv[2], "EXCLUSIVE") != 0)) {
        std::fprintf(stderr, "usage: reliability_lock_holder <database file> IMMEDIATE|EXCLUSIVE\n");
        return 2;
    }
    std::shared_ptr<SqliteDriver> db;
    try {
        db = SqliteDriver::open(QString::fromLocal8Bit(argv[1]));
        db->setBusyTimeout(10000);
        db->execute(QStringLiteral("BEGIN ") + QString::fromLatin1(argv[2]));
        db->execute(QStringLiteral("UPDATE Tot_Pga SET DURFKAPITAAL = -1"));
    } catch (const Exception &e) {
        std::fprintf(stderr, "reliability_lock_holder: %s\n", e.what());
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);

    char line[64];
    (void)std::fgets(line, sizeof line, stdin);
    db->execute(QStringLiteral("ROLLBACK"));
    return 0;
}
