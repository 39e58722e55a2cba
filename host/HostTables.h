// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// What the host keeps in the suite's shared tables, read and written with plain SQL as the
// rest of the suite does. Money is stored as whole ten-thousandths of a euro.

struct TaxpayerRow {
    std::int64_t id = 0;   // as stored; the suite's IDs are 64-bit
    QString name;          // CORRESP_NAAM
    QString fiscalPartner; // FISCAAL_PARTNER as stored
    // This item's end totals in B_Totalen and P_Totalen; empty when there is no row or no value.
    std::optional<std::int64_t> taxpayerTotal;
    std::optional<std::int64_t> partnerTotal;
};

// Which taxpayers a list shows, and which part of them one read brings. A whole number finds
// the taxpayer with that ID; other text the names that hold it, in any case, its characters
// taken literally; empty text finds everyone.
struct TaxpayerQuery {
    QString search;
    std::optional<std::int64_t> afterId;   // only higher IDs
    std::optional<std::int64_t> fromId;    // only this ID and higher ones
    std::optional<std::int64_t> beforeId;  // only lower IDs
    std::optional<std::int64_t> throughId; // only this ID and lower ones
    int limit = 0;                         // at most this many; 0 for no limit
    bool lastOfRange = false;              // with a limit, the highest IDs of the range, not the lowest
};

// The taxpayers each query finds in ID order, with this item's two end totals, read over one
// connection. HostError on failure.
std::vector<std::vector<TaxpayerRow>> readTaxpayers(const QString &databaseFile, const std::vector<TaxpayerQuery> &queries);
std::vector<TaxpayerRow> readTaxpayers(const QString &databaseFile, const TaxpayerQuery &query = {});

// Adds the sample taxpayers with rows in every table (loss lines, partner's share, totals,
// end totals) unless the taxpayer table has rows already, so a second --demo adds nothing.
// All or nothing. Returns how many were added. HostError on failure.
int seedDemoTaxpayers(const QString &databaseFile);

// An amount as the suite shows it: whole euros, "." between thousands.
QString wholeEuros(std::int64_t tenThousandths);
