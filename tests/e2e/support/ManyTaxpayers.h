// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariantList>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

class TaxpayerWindow;

// A database too large to read at once: taxpayers 3 to 20002 named "Klant <ID>" after the two
// of the fixture, then four whose names hold LIKE's own characters. Made with one statement
// each, through exec.
using ExecSql = std::function<void(const QString &sql, const QVariantList &values)>;
void addManyTaxpayers(const ExecSql &exec);
inline constexpr qlonglong LastManyTaxpayer = 20006;

// What a search field's text finds, in ID order.
struct SearchCase {
    const char *name;
    const char *text;
    std::vector<qlonglong> ids;
};
void PrintTo(const SearchCase &c, std::ostream *os);
std::vector<SearchCase> searchCases();

// The IDs the window lists so far, in order.
std::vector<qlonglong> listedIds(TaxpayerWindow &window);
// Ctrl+End on the list until its last row is lastId (the list reads on as it goes); false
// when it never gets there.
bool scrollToTheEnd(TaxpayerWindow &window, qlonglong lastId);
// Ctrl+Home on the list until taxpayer 1 is selected (the list reads earlier rows as it
// goes); false when it never gets there.
bool scrollToTheStart(TaxpayerWindow &window);
// Whether the IDs run from first without a gap or a repeat.
::testing::AssertionResult runUnbrokenFrom(const std::vector<qlonglong> &ids, qlonglong first);
// Replaces the search field's text by typing.
void typeSearch(TaxpayerWindow &window, const QString &text);
