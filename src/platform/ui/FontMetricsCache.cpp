// SPDX-License-Identifier: MIT
#include "platform/ui/FontMetricsCache.h"

#include "platform/ui/Graphics.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPointer>

#include <vector>

namespace {

// Colour and charset do not change the glyphs, so they are no part of the key.
struct FontMetricsEntry {
    QString name;
    int height;
    bool bold, italic, underline, strikeOut;
    QFontMetrics metrics;
};

// Owned by the application, so the metrics go with its font database (a host may make a new
// application later, or unload the module while it is gone).
class FontMetricsCache : public QObject {
public:
    using QObject::QObject;
    std::vector<FontMetricsEntry> entries;
};

} // namespace

const QFontMetrics &metricsOf(const TFont &font)
{
    static QPointer<FontMetricsCache> cache;
    if (!cache)
        cache = new FontMetricsCache(QCoreApplication::instance());
    std::vector<FontMetricsEntry> &entries = cache->entries;
    for (const FontMetricsEntry &e : entries)
        if (e.height == font.height() && e.bold == font.bold() && e.italic == font.italic() &&
            e.underline == font.underline() && e.strikeOut == font.strikeOut() && e.name == font.name())
            return e.metrics;
    if (entries.size() >= 16)
        entries.clear();
    entries.push_back(FontMetricsEntry{font.name(), font.height(), font.bold(), font.italic(), font.underline(),
                                       font.strikeOut(), QFontMetrics(font.toQFont())});
    return entries.back().metrics;
}
