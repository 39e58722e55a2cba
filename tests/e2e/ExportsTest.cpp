// SPDX-License-Identifier: MIT
// What a host can see of the built library: one function and nothing else.
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// "name type" for every defined dynamic symbol, as nm lists them.
QStringList definedDynamicSymbols(const QString &library)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), library});
    EXPECT_TRUE(nm.waitForFinished(30000)) << "nm did not run";
    EXPECT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList symbols;
    for (const QString &line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "0000000000012340 T GetPga_DurfKapitaal"; the version node shows as an absolute symbol.
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() == 3 && parts[1] != QLatin1String("A"))
            symbols << parts[2] + QLatin1Char(' ') + parts[1];
    }
    return symbols;
}

} // namespace

TEST(Exports, TheEntryPointIsTheOnlyDefinedSymbol)
{
    const QStringList symbols = definedDynamicSymbols(QStringLiteral(DURF_LIBRARY_PATH));
    EXPECT_EQ(symbols, QStringList{QStringLiteral("GetPga_DurfKapitaal T")}) << symbols.join(QLatin1Char('\n')).toStdString();
}
