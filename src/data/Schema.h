// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class SqlDriver;

// The indexes the detail tables are read through, each by the taxpayer's ID.
inline const QString LossLinesIndex = QStringLiteral("Index_PGA_DurfKapitaal");
inline const QString ShareIndex = QStringLiteral("Index_Pga_DurfKapitaalAlg");
inline const QString TotalsIndex = QStringLiteral("Index_Totalen");

// The declaration tables this module works with, as the suite keeps them: Pga_Durfkapitaal,
// Pga_DurfkapitaalAlg, Tot_Pga, B_Totalen, P_Totalen and Belplichtige, with their indexes.
// Creates whatever is missing, all or nothing; never drops or changes what is there.
// EDatabaseError on failure.
void CreateDeclarationSchema(SqlDriver &db);
// The same in an SQLite file, made when it is missing.
void CreateDeclarationSchema(const QString &databaseFile);
