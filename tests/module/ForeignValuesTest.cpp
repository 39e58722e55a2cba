// SPDX-License-Identifier: MIT
// Values another program of the suite stored in a form this module does not write (an
// amount as text or as a real, a blob, an empty description) survive a visit that does not
// change them: saving writes only the fields that changed, and the declarant stamp.
#include "support/ModuleFixture.h"

#include "form/Hoofd.h"

#include <QApplication>
#include <QTest>

namespace {

struct ForeignCase {
    const char *name;
    const char *description; // SQL literals
    const char *amount;
};

class ForeignValuesTest : public ModuleFixture, public ::testing::WithParamInterface<ForeignCase> {
protected:
    // The stored line as SQLite holds it: storage class and value of both fields.
    QVariantList stored()
    {
        const auto rows = db().rows(QStringLiteral("SELECT typeof(OMSCHRIJVING), quote(OMSCHRIJVING), typeof(BEDRAG), "
                                                   "quote(BEDRAG) FROM Pga_Durfkapitaal WHERE ID = ?"),
                                    {clientId()});
        return rows.empty() ? QVariantList() : rows.front();
    }
};

TEST_P(ForeignValuesTest, AVisitWithoutInputLeavesThemAsStored)
{
    const ForeignCase c = GetParam();
    addTotals(clientId());
    db().exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG) VALUES (?, %1, %2)")
                  .arg(QString::fromLatin1(c.description), QString::fromLatin1(c.amount)),
              {clientId()});
    const QVariantList before = stored();
    openForm();
    EXPECT_TRUE(runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        // Through the other pages and back, then F12: every road that re-posts the line.
        pressKey(form, Qt::Key_PageDown);
        pressKey(form, Qt::Key_PageUp);
        pressKey(form, Qt::Key_F12);
    }));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AANGEVER FROM Pga_Durfkapitaal")).toString(), QStringLiteral("1"))
        << "the declarant stamp is written";
}

INSTANTIATE_TEST_SUITE_P(Stored, ForeignValuesTest,
                         ::testing::Values(ForeignCase{"AmountAsText", "'Fonds A'", "'12,50'"},
                                           ForeignCase{"AmountAsReal", "'Fonds A'", "12.5"},
                                           ForeignCase{"AmountAsBlob", "'Fonds A'", "X'00FF'"},
                                           ForeignCase{"EmptyDescription", "''", "1000000"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Typing replaces what could not be read: the typed amount is stored, the description the
// clerk did not touch stays.
TEST_F(ForeignValuesTest, ATypedAmountReplacesAnUnreadableOne)
{
    addTotals(clientId());
    db().exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG) VALUES (?, '', '12,50')"), {clientId()});
    openForm();
    EXPECT_TRUE(runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        pressKey(Qt::Key_Right);
        typeText(QStringLiteral("13"));
        pressKey(form, Qt::Key_F12);
    }));
    EXPECT_EQ(stored(), (QVariantList{QStringLiteral("text"), QStringLiteral("''"), QStringLiteral("integer"),
                                      QStringLiteral("130000")}));
    EXPECT_EQ(storedTotal(clientId()), 13.0);
}

} // namespace
