// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The data sets the benchmarks run on, made once and kept between runs under
// DURF_BENCH_DATA (default bench-data in the working directory):
//   small: 10 taxpayers (IDs 1 to 10) with 10 loss lines each;
//   large: 100,000 taxpayers (IDs 1 to 100,000) with 10 loss lines each, but for three in
//          the middle with 10,000, 1,000 and 100,000 lines (about 1.1 million lines in all).
// Every taxpayer has its general record (share 50), its totals row and its end totals.
struct BenchDataSet {
    QString name;
    QString directory;    // the alias directory
    QString databaseFile; // the one database file in it
};

BenchDataSet benchDataSet(const QString &name);

// Points the edition's alias at the data set (a fresh alias file, connections dropped) and
// the registry at a file that is not there, so every run gets the default window.
void useBenchDataSet(const BenchDataSet &set);

// The taxpayers the benchmarks look at. A visit reads the first taxpayer's details when its
// tables open, so visits are compared at the same row, or a later row against the first.
inline constexpr int FirstTaxpayer = 1;              // 10 lines, the first row of either set
inline constexpr int SamePlaceTaxpayer = 5;          // 10 lines, the fifth row of either set
inline constexpr int MiddleTaxpayer = 50000;         // 10 lines, halfway through "large"
inline constexpr int TenThousandLinesTaxpayer = 70000;
inline constexpr int ThousandLinesTaxpayer = 70001;
inline constexpr int HundredThousandLinesTaxpayer = 70002;

// The connection settings the engine uses, for the raw peers.
inline constexpr const char *EnginePragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";
