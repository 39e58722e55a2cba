// SPDX-License-Identifier: MIT
#include "data/Schema.h"

#include <QStringList>

namespace {

// Leaves size at its default of 0, since only text columns carry a length.
DeclarationColumn taxpayerId()
{
    return {QStringLiteral("ID"), DeclarationType::TaxpayerId};
}

DeclarationColumn text(const char *name, int size)
{
    return {QString::fromLatin1(name), DeclarationType::Text, size};
}

DeclarationColumn money(const char *name)
{
    return {QString::fromLatin1(name), DeclarationType::Money};
}

} // namespace

// Built on the first call and never changed after, so the pointers that the lookups below return
// into it stay valid as long as the list itself.
const std::vector<DeclarationTable> &DeclarationTables()
{
    // ID must stay the first column of each entry, as ownsIds() looks only at the front one. The
    // empty index name of the last entry makes the schema create no index for it.
    static const std::vector<DeclarationTable> tables = {
        {QStringLiteral("Pga_Durfkapitaal"), {taxpayerId(), text("OMSCHRIJVING", 70), money("BEDRAG"), text("AANGEVER", 1)},
         LossLinesIndex},
        {QStringLiteral("Pga_DurfkapitaalAlg"), {taxpayerId(), money("AANDEELPARTNER"), text("AANGEVER", 1)}, ShareIndex},
        {QStringLiteral("Tot_Pga"), {taxpayerId(), money("DURFKAPITAAL")}, TotalsIndex},
        {QStringLiteral("B_Totalen"), {taxpayerId(), money("PGA_DURFKAPITAAL")}, TotalsIndex},
        {QStringLiteral("P_Totalen"), {taxpayerId(), money("PGA_DURFKAPITAAL")}, TotalsIndex},
        {QStringLiteral("Belplichtige"),
         {{QStringLiteral("ID"), DeclarationType::OwnId}, text("CORRESP_NAAM", 30), text("P_NAAM", 30),
          text("FISCAAL_PARTNER", 1)},
         QString()},
    };
    return tables;
}

const DeclarationTable *DeclarationTableNamed(const QString &name)
{
    QString bare = name;
    // The suffix goes in any case, so "Tot_Pga.DB" is looked up as "Tot_Pga".
    if (bare.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        bare.chop(3);
    for (const DeclarationTable &t : DeclarationTables()) {
        if (t.name.compare(bare, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

const DeclarationColumn *DeclarationTable::column(const QString &name) const
{
    for (const DeclarationColumn &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// For Tot_Pga this gives "INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES (?, ?)"; ROW_KEY is not
// named, so callers bind no value for it.
QString DeclarationTable::insertStatement() const
{
    QStringList names;
    QStringList marks;
    for (const DeclarationColumn &c : columns) {
        names << c.name;
        marks << QStringLiteral("?");
    }
    // One arg() call fills all three places at once, so a percent sign in a name is not taken for
    // a placeholder.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(name, names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
}
