// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The data sets the benchmarks run on, made once and kept between runs under
// DURF_BENCH_DATA (default bench-data in the working directory):
//   small: one taxpayer (ID 1) with 10 loss lines;
//   large: 100,000 taxpayers and 1,000,000 loss lines: taxpayer 1 has 10,000 lines,
//          taxpayer 2 has 1,000, the rest are spread over the others.
// Every taxpayer has its general record (share 50), its totals row and its end totals.
struct BenchDataSet {
    QString name;
    QString directory;    // the alias directory
    QString databaseFile; // the one database file in it
};

BenchDataSet benchDataSet(const QString &name);

// Points the edition's alias at the data set (a fresh alias file, connections dropped).
void useBenchDataSet(const BenchDataSet &set);

// The taxpayers the benchmarks look at.
inline constexpr int ManyLinesTaxpayer = 1;     // 10,000 lines in "large", 10 in "small"
inline constexpr int ThousandLinesTaxpayer = 2; // 1,000 lines in "large"
// A taxpayer like the one of "small" (10 lines) among the 100,000 of "large": comparing the two
// visits shows what the size of the database costs, the taxpayer in hand being the same.
inline constexpr int TenLinesTaxpayer = 3;

// The connection settings the engine uses, for the raw peers.
inline constexpr const char *EnginePragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";
