// SPDX-License-Identifier: MIT
#include "FuzzTargets.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Replays the stored inputs of each fuzz target as ordinary tests. A Reader pairs a corpus folder
// with the function that takes its bytes, and the folder name also names the test. Each file lying
// directly in that folder is read whole and handed over, and an exception fails the test.
struct Reader {
    const char *corpus;
    void (*run)(const std::uint8_t *, std::size_t);
};

void PrintTo(const Reader &c, std::ostream *os)
{
    *os << c.corpus;
}

class CorpusReplay : public ::testing::TestWithParam<Reader> {};

TEST_P(CorpusReplay, EveryStoredInputIsReadWithoutFault)
{
    const QString dir = QStringLiteral(DURF_CORPUS_DIR "/") + QLatin1String(GetParam().corpus);
    int inputs = 0;
    QDirIterator it(dir, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray data = file.readAll();
        // Puts the file name in the message of a failure raised while this input runs.
        SCOPED_TRACE(file.fileName().toStdString());
        EXPECT_NO_THROW(GetParam().run(reinterpret_cast<const std::uint8_t *>(data.constData()),
                                       static_cast<std::size_t>(data.size())));
        ++inputs;
    }
    // A missing or empty folder would skip the loop and pass without testing anything.
    EXPECT_GT(inputs, 0) << "no stored inputs under " << dir.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Readers, CorpusReplay,
                         ::testing::Values(Reader{"registry_file", fuzzRegistryFile},
                                           Reader{"money_text", fuzzMoneyText},
                                           Reader{"alias_file", fuzzAliasFile},
                                           Reader{"paradox_table", fuzzParadoxTable}),
                         [](const auto &info) { return std::string(info.param.corpus); });

} // namespace
