// SPDX-License-Identifier: MIT
#pragma once

#include "platform/db/DbTypes.h"

#include <cstddef>
#include <cstdint>

// The two engine functions the module calls directly. Neither ever throws.

using DBIResult = std::uint16_t;

inline constexpr DBIResult DBIERR_NONE = 0;
inline constexpr DBIResult DBIERR_INVALIDPARAM = 1;
inline constexpr DBIResult DBIERR_UNKNOWNDB = 2;
inline constexpr DBIResult DBIERR_INVALIDHNDL = 3;

// The description of a database alias: 357 bytes, each text zero-terminated.
struct DBDesc {
    char szName[32];      // the alias
    char szText[32];      // its driver ("SQLITE")
    char szPhyName[261];  // the physical directory, at byte 64
    char szDbType[32];    // the driver again
};
static_assert(sizeof(DBDesc) == 357);
static_assert(offsetof(DBDesc, szPhyName) == 64);

// Fills desc for the alias. DBIERR_UNKNOWNDB for an unknown alias, DBIERR_INVALIDPARAM for
// null arguments or a path that does not fit.
DBIResult DbiGetDatabaseDesc(const char *alias, DBDesc *desc) noexcept;
// Writes a cursor's buffered changes to disk. The module calls it after each save, as it did
// on an engine that cached writes, and ignores the result. Here every post and delete is a
// committed, flushed transaction when it returns, so there is nothing left to write and the
// call only checks the handle: DBIERR_NONE for an open data set's, DBIERR_INVALIDHNDL for null.
DBIResult DbiSaveChanges(hDBICur cursor) noexcept;
