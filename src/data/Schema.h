// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The declaration tables this module works with, as the suite keeps them: Pga_Durfkapitaal,
// Pga_DurfkapitaalAlg, Tot_Pga, B_Totalen, P_Totalen and Belplichtige, with their indexes.
// Creates the file and whatever is missing; never drops or changes what is there.
// EDatabaseError on failure.
void CreateDeclarationSchema(const QString &databaseFile);
