// SPDX-License-Identifier: MIT
// An office's network failing under the clerk's save, through the proxy the module's
// connections go through: a commit whose answer never came is not stored twice, and a server
// out of reach is told in Dutch, naming what was not saved, with what was typed kept.
#include "support/ProxiedOffice.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

namespace {

class NetworkFailureTest : public ProxiedOffice {
protected:
    void SetUp() override
    {
        ProxiedOffice::SetUp();
        ASSERT_FALSE(HasFailure());
        addTaxpayer(clientId(), QStringLiteral("N"));
        addLossLine(clientId(), QStringLiteral("Fonds A"), 300);
        addShare(clientId(), 0);
        addTotals(clientId(), 300);
        addEndTotals(clientId(), 0, 0);
    }

    static void opened(TFrm_Hoofd &form) { ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); })); }
    // A new line typed at the end of the grid, its amount still in the cell editor.
    static void typeNewLine(const QString &description, const QString &amount)
    {
        pressKey(Qt::Key_Insert);
        typeText(description);
        pressKey(Qt::Key_Return);
        typeText(amount);
    }
    int linesNamed(const QString &description)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Pga_Durfkapitaal WHERE ID = ? AND OMSCHRIJVING = ?"),
                           {clientId(), description})
            .toInt();
    }
};

// The server committed the line, but its answer was lost with the connection: the module
// asks a new connection what became of the transaction, so the save counts as made, and the
// clerk's next save writes nothing twice.
TEST_F(NetworkFailureTest, ALineWhoseCommitAnswerWasLostIsStoredOnce)
{
    openForm();
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        opened(form);
        typeNewLine(QStringLiteral("Fonds B"), QStringLiteral("450"));
        proxy().dropNextCommitAnswer();
        pressKey(Qt::Key_Return);
        EXPECT_EQ(proxy().commitAnswersDropped(), 1);
        EXPECT_EQ(dialogs().count(), 0) << "a save that was made is no failure";
        // The clerk saves again: back on the line, and away from the page.
        pressKey(Qt::Key_Up);
        pressKey(Qt::Key_PageDown);
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(dialogs().count(), 0);
    EXPECT_EQ(linesNamed(QStringLiteral("Fonds B")), 1);
    EXPECT_EQ(storedTotal(clientId()), 750.0);
}

// With the server out of reach the save is refused in words: which line, that the
// connection is gone, that the typing is kept. Once the network is back the same save
// stores it, once.
TEST_F(NetworkFailureTest, ASaveWithoutTheServerIsToldInDutchAndMadeOnceItIsBack)
{
    openForm();
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        opened(form);
        typeNewLine(QStringLiteral("Fonds C"), QStringLiteral("200"));
        proxy().refuseConnections(true);
        proxy().dropAllConnections();
        ASSERT_TRUE(waitFor([&] { return proxy().connections().empty() || !proxy().connections().back().open; }));
        pressKey(Qt::Key_Return);
        const QStringList shown = dialogs().texts();
        ASSERT_FALSE(shown.isEmpty());
        const QString told = shown.join(QLatin1Char('\n'));
        EXPECT_TRUE(told.contains(QStringLiteral("De verliesregel \"Fonds C\" is niet opgeslagen: de verbinding met de "
                                                 "databaseserver is verbroken.")))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("Fout in berekening"))) << told.toStdString();
        EXPECT_EQ(DataModule1->Tbl_Pga_Durfkapitaal->state(), TDataSetState::dsInsert) << "the typed line is kept";
        EXPECT_EQ(DataModule1->Tbl_Pga_DurfkapitaalOMSCHRIJVING->asString(), QStringLiteral("Fonds C"));
        EXPECT_EQ(linesNamed(QStringLiteral("Fonds C")), 0);

        proxy().refuseConnections(false);
        dialogs().clear();
        pressKey(Qt::Key_Return);
        EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(linesNamed(QStringLiteral("Fonds C")), 1);
        pressKey(form, Qt::Key_F12);
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(linesNamed(QStringLiteral("Fonds C")), 1);
    EXPECT_EQ(storedTotal(clientId()), 500.0);
}

} // namespace
