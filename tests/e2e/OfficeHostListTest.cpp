// SPDX-License-Identifier: MIT
// The host's taxpayer list on an office's PostgreSQL server: it reads a page at a time and
// searches as on a file, where the server's LIKE minds case and its IDs are 32-bit.
#include "ManyTaxpayers.h"
#include "ModuleLibrary.h"
#include "PgTestServer.h"
#include "TaxpayerWindow.h"
#include "data/Schema.h"
#include "platform/core/Exceptions.h"
#include "platform/db/PgDriver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fills a PostgreSQL schema with two named taxpayers and a long run of others, then drives the
// host's list on it to check paging, jumping to a far row and searching. The alias file and the
// rows must be in place before the window is built and reloaded. The search tests inherit the same
// set-up and run once for each search text.
class OfficeHostList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        const QString aliases = home_.filePath(QStringLiteral("aliases.ini"));
        QFile f(aliases);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[OVIX11]\nDRIVER=POSTGRES\nCONNECTION=%1\n").arg(schema_.connection()).toUtf8());
        // Closing writes out the buffered text before the path is published for others to read.
        f.close();
        qputenv("OVIX_ALIASES", aliases.toUtf8());
        // A database error becomes a test failure with its message. FAIL leaves SetUp with no
        // window made, and GoogleTest then skips the test body, so window() is not called on a
        // null pointer.
        try {
            const auto server = PgDriver::open(schema_.connection());
            CreateDeclarationSchema(*server);
            server->execute(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM, FISCAAL_PARTNER)"
                                           " VALUES (1, 'J. de Vries', 'J'), (2, 'M. Jansen', 'N')"));
            // The helper hands over each statement with its values; the server's dialect adapts
            // the placeholders before it is run.
            addManyTaxpayers([&](const QString &sql, const QVariantList &values) {
                server->execute(server->dialect().positional(sql), values);
            });
        } catch (const Exception &e) {
            FAIL() << e.message().toStdString();
        }
        window_ = std::make_unique<TaxpayerWindow>(module_, schema_.connection());
        window_->reload();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    TaxpayerWindow &window() { return *window_; }

private:
    QTemporaryDir home_;
    PgTestSchema schema_;
    ModuleLibrary module_; // not loaded: nothing here opens the module
    // Declared last and so destroyed first, while the module object, the schema and the alias file
    // still exist.
    std::unique_ptr<TaxpayerWindow> window_;
};

class OfficeHostListSearch : public OfficeHostList, public ::testing::WithParamInterface<SearchCase> {};

} // namespace

TEST_F(OfficeHostList, ShowsTheFirstRowsAndReadsOnToTheLastWhenScrolled)
{
    EXPECT_LT(listedIds(window()).size(), 20000u) << "the whole table was read at once";
    ASSERT_TRUE(scrollToTheEnd(window(), LastManyTaxpayer));
    // Expects the IDs to run from 1 without a gap, so that the number of rows equals the last ID.
    EXPECT_EQ(listedIds(window()).size(), static_cast<size_t>(LastManyTaxpayer));
}

TEST_F(OfficeHostList, AFarTaxpayerIsShownWithOnlyItsNeighboursReadAndScrollingUpReachesTheStart)
{
    ASSERT_TRUE(window().selectClient(15000));
    EXPECT_EQ(window().selectedClient(), 15000);
    // Almost 15000 rows come before this one, so a list below 1000 shows that reading began near
    // it.
    EXPECT_LT(listedIds(window()).size(), 1000u) << "read through from the start";
    ASSERT_TRUE(scrollToTheStart(window()));
    // Scrolling up must join the earlier pages to those already read, with no ID missing, and must
    // keep the far row in the list.
    EXPECT_TRUE(runUnbrokenFrom(listedIds(window()), 1));
    EXPECT_GE(listedIds(window()).back(), 15000);
}

TEST_P(OfficeHostListSearch, ListsWhatTheTextFinds)
{
    typeSearch(window(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(listedIds(window()), GetParam().ids);
}

INSTANTIATE_TEST_SUITE_P(Texts, OfficeHostListSearch,
                         ::testing::ValuesIn([] {
                             // The shared cases plus one for this server. 4294967297 is 2^32 + 1:
                             // cut to 32 bits it would become 1, the ID of an existing taxpayer,
                             // so the empty result also rules out truncation.
                             std::vector<SearchCase> cases = searchCases();
                             // No such ID fits the server's column; asking for one is no error.
                             cases.push_back({"LargeNumber", "4294967297", {}});
                             return cases;
                         }()),
                         [](const auto &info) { return std::string(info.param.name); });
