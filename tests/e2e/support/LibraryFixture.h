// SPDX-License-Identifier: MIT
#pragma once

#include "PlainSql.h"
#include "TestKit.h"
#include "durfkapitaal.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QtGui/qwindowdefs.h>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

// The built libDurfkapitaal.so, loaded with dlopen and called as a host calls it, on a fresh
// alias, registry and database for every test (each test runs in a process of its own, so
// the library is loaded anew each time).
//
// The database has two taxpayers with rows in every table:
//   1 "J. de Vries", partner "J": loss lines 12.500 + 3.250, partner's share 40 %,
//     Tot_Pga 15.750, end totals 0 / 0 (so a visit's hand-over shows: 9.450 / 6.300);
//   2 "M. Jansen", no partner: loss line 8.000, no share, Tot_Pga 8.000, end totals 0 / 0
//     (after a visit: 8.000 / 0).
class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the module's window is asked during a visit; it runs inside the modal loop once
    // the window is shown and active, with that window.
    using During = std::function<void(QWidget &moduleWindow)>;

    // One call of the entry point. During runs, then the window is closed with F12 (unless
    // During closed it). Returns the value in the result integer, -1 when none was written.
    int visit(std::int32_t clientId, WId hostWindow, const DurfAnchorRecord &anchor, const During &during = {},
              std::int32_t reserved = 0);

    QWidget &hostWindow() { return *host_; }
    QString databaseFile() const { return dir_.filePath(QStringLiteral("ovix.sqlite")); }
    PlainSql &db() { return *db_; }
    // PGA_DURFKAPITAAL in B_Totalen and P_Totalen; empty for NULL or no row.
    std::optional<qlonglong> taxpayerEndTotal(int id);
    std::optional<qlonglong> partnerEndTotal(int id);

    static constexpr DurfAnchorRecord anchor100x50{100, 50, 0, 0};

private:
    QTemporaryDir dir_;
    std::unique_ptr<PlainSql> db_;
    std::unique_ptr<QWidget> host_;
    void *library_ = nullptr;
    GetPga_DurfKapitaalFn entry_ = nullptr;
};

// Money as the tables keep it: whole ten-thousandths of a euro.
constexpr qlonglong euros(qlonglong whole) { return whole * 10000; }

// The module's window title until the user changes page.
inline const QString ModuleCaption = QStringLiteral("Verliezen op beleggingen in durfkapitaal");
