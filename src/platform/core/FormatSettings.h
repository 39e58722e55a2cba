// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <QString>

// The module's own regional settings. Every conversion between numbers or dates and
// text inside the module goes through these, never through the process locale, so the
// host's locale is neither read nor changed.
struct FormatSettings {
    QString shortDateFormat = QStringLiteral("M/d/yyyy");
    QString longDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString currencyString = QStringLiteral("$");
};

// The settings in force for the module; loaded once from the user's regional settings.
FormatSettings &formatSettings();
