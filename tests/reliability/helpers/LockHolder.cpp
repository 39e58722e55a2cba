// SPDX-License-Identifier: MIT
// Another program of the suite in the middle of a write: takes the database's write lock
// (BEGIN IMMEDIATE or BEGIN EXCLUSIVE), changes a row without committing, prints "locked"
// (flushed) and keeps the lock until a line arrives on stdin or stdin closes; then rolls
// back, so nothing of its own is left behind.
//
//     reliability_lock_holder <database file> IMMEDIATE|EXCLUSIVE
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "IMMEDIATE") != 0 && std::strcmp(argv[2], "EXCLUSIVE") != 0)) {
        std::fprintf(stderr, "usage: reliability_lock_holder <database file> IMMEDIATE|EXCLUSIVE\n");
        return 2;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "reliability_lock_holder: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_busy_timeout(db, 10000);
    const std::string begin = std::string("BEGIN ") + argv[2];
    char *error = nullptr;
    if (sqlite3_exec(db, begin.c_str(), nullptr, nullptr, &error) != SQLITE_OK
        || sqlite3_exec(db, "UPDATE Tot_Pga SET DURFKAPITAAL = -1", nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "reliability_lock_holder: %s\n", error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        sqlite3_close(db);
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);

    char line[64];
    (void)std::fgets(line, sizeof line, stdin);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
