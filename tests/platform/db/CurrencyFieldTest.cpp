// SPDX-License-Identifier: MIT
#include "support/DbFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "support/CaseName.h"

#include <optional>

// The partner-share table: a money field without display format, as the module has it.
class CurrencyFieldFixture : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        t = table(QStringLiteral("Pga_DurfkapitaalAlg"));
        share.setFieldName(QStringLiteral("AANDEELPARTNER"));
        share.setCurrency(false);
        share.setDataSet(t.get());
        t->open();
        // Leaves a new record pending, so a test can set the field at once and storedAfterPost()
        // finds a single row.
        t->append();
    }
    void TearDown() override
    {
        t->close();
        // share is a member and still exists when reset() destroys the table, so it is detached
        // first.
        share.setDataSet(nullptr);
        t.reset();
        DbFixture::TearDown();
    }
    // Posts the pending record and reads the column back with plain SQL, past the field's own
    // conversion. NULL comes back as an empty optional. The query has no WHERE and relies on the
    // table holding just this row.
    std::optional<qint64> storedAfterPost()
    {
        t->post();
        const QVariant v = scalar(QStringLiteral("SELECT AANDEELPARTNER FROM Pga_DurfkapitaalAlg"));
        return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
    }
    std::unique_ptr<TTable> t;
    TCurrencyField share;
};

// stored is in ten-thousandths; an empty optional stands for NULL.
struct TextCase {
    const char *text;
    std::optional<qint64> stored;
};

class CurrencyTextTest : public OnEachDriverWith<CurrencyFieldFixture, TextCase> {};

TEST_P(CurrencyTextTest, TextIsStoredExactly)
{
    share.setAsString(QString::fromUtf8(testCase().text));
    EXPECT_EQ(storedAfterPost(), testCase().stored);
}

// "0,00005" and "0,00015" are 0.5 and 1.5 ten-thousandths, ties that go to the even 0 and 2. Empty
// text stores NULL, not zero.
DURF_CASES_ON_EACH_DRIVER(Texts, CurrencyTextTest,
                         ::testing::Values(TextCase{"12,5", 125000}, TextCase{"-20", -200000}, TextCase{"100,5", 1005000},
                                           TextCase{"0", 0}, TextCase{"0,00005", 0}, TextCase{"0,00015", 2},
                                           TextCase{"", std::nullopt}),
                         [](const TextCase &c) { return caseName(c.text); });

using CurrencyFieldTest = OnEachDriver<CurrencyFieldFixture>;

TEST_P(CurrencyFieldTest, BadTextIsRefusedAndTheValueStays)
{
    // Gives the refusals below a value to leave alone; it must still be there as 400000 at the
    // end.
    share.setAsString(QStringLiteral("40"));
    for (const char *text : {"12%", "abc", "1.234,5"}) {
        try {
            share.setAsString(QString::fromLatin1(text));
            ADD_FAILURE() << text << " was accepted";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid floating point value for field 'AANDEELPARTNER'")
                                       .arg(QString::fromLatin1(text)));
        }
    }
    EXPECT_EQ(storedAfterPost(), 400000);
}

TEST_P(CurrencyFieldTest, AHalfWayLongDoubleStoresToTheEvenNeighbour)
{
    // 0.87655 and 0.12345 sit exactly half-way once scaled to ten-thousandths.
    const long double up = 8765.5L / 10000.0L;
    const long double down = 1234.5L / 10000.0L;
    // Checks the premise first: if scaling back did not give the exact half, the test would no
    // longer be about ties.
    ASSERT_EQ(up * 10000.0L, 8765.5L);
    ASSERT_EQ(down * 10000.0L, 1234.5L);
    share.setAsFloat(up);
    EXPECT_EQ(share.asCurrency().raw(), 8766);
    share.setAsFloat(down);
    EXPECT_EQ(share.asCurrency().raw(), 1234);
}

TEST_P(CurrencyFieldTest, DisplayFormatGroupsThousandsAndDropsDecimals)
{
    share.setAsString(QStringLiteral("1234567"));
    EXPECT_EQ(share.displayText(), QStringLiteral("1234567"));
    share.setDisplayFormat(QStringLiteral("#,0"));
    EXPECT_EQ(share.displayText(), QStringLiteral("1.234.567"));
    share.setAsString(QStringLiteral("12,5"));
    // text() keeps the decimals although the display format has none.
    EXPECT_EQ(share.text(), QStringLiteral("12,5"));
    // A cleared field shows nothing and has an invalid variant, yet reads as a zero amount instead
    // of failing.
    share.clear();
    EXPECT_EQ(share.displayText(), QString());
    EXPECT_EQ(share.asCurrency(), Currency());
    EXPECT_FALSE(share.asVariant().isValid());
}

DURF_ON_EACH_DRIVER(CurrencyFieldTest);
