// SPDX-License-Identifier: MIT
#include "platform/core/FormatSettings.h"

#include <QLocale>

namespace {
FormatSettings loadFromUser()
{
    // As the toolkit does at load: the user's own separators. Read once; nothing here
    // touches the process locale afterwards.
    FormatSettings s;
    const QLocale system = QLocale::system();
    const QString dec = system.decimalPoint();
    const QString group = system.groupSeparator();
    if (dec.size() == 1)
        s.decimalSeparator = dec.at(0);
    if (group.size() == 1)
        s.thousandSeparator = group.at(0);
    return s;
}
} // namespace

FormatSettings &formatSettings()
{
    static FormatSettings settings = loadFromUser();
    return settings;
}
