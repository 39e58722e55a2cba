// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// A power cut for SQLite, the way its own crash tests make one: a VFS over the default one
// that lets every write reach the file at once but remembers, per file, what was written
// and truncated since that file's last sync. After a chosen number of writes, truncates and
// syncs the power goes: every file is put back as it was at its last sync (or keeps a random
// part of what came after, in order, as a disk may have written some of it), and the process
// ends on the spot with PowerLoss::ExitCode, closing nothing. A commit that returned after
// its sync survives this; one that was never flushed does not.
//
// Only the database and its write-ahead log are watched; the shared-memory index goes
// straight through (a crash leaves it stale, so the test removes it before looking).
namespace PowerLoss {

inline constexpr int ExitCode = 86;

struct Plan {
    // The write, truncate or sync after which the power goes, counted from 1 over all
    // watched files.
    std::int64_t cutAfter = 0;
    // 0: everything after each file's last sync is lost. Otherwise the seed that picks
    // which of those writes and truncates reach the disk all the same.
    std::uint64_t survivorSeed = 0;
};

// Makes the power-cut VFS SQLite's default. Call before the first connection is opened.
// Just before the process ends, one line "power lost <dropped> <kept>" goes to stdout: how
// many unsynced writes and truncates were taken back and how many were left on disk.
void install(const Plan &plan);

} // namespace PowerLoss
