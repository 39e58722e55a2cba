// SPDX-License-Identifier: MIT
// An office: several workstations on one PostgreSQL server. Two clerks saving lines of one
// taxpayer at the same moment lose nothing and leave the total the sum of the lines; a
// visit whose server cannot be used says so in Dutch at its start, gives the host back its
// window and writes nothing.
#include "support/ModuleFixture.h"
#include "support/Workstation.h"

#include "PgTestServer.h"
#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace {

class OfficeFixture : public ModuleFixture {
protected:
    DbDriver driver() const override { return DbDriver::Postgres; }

    // Points the alias at another server or database from now on.
    void pointAliasAt(const QString &connection)
    {
        QFile aliases(qEnvironmentVariable("OVIX_ALIASES"));
        ASSERT_TRUE(aliases.open(QIODevice::WriteOnly | QIODevice::Truncate));
        aliases.write(QStringLiteral("[OVIX11]\nDRIVER=POSTGRES\nCONNECTION=%1\n").arg(connection).toUtf8());
    }
};

using OfficeTest = OfficeFixture;

// Each save recomputes the total in its own transaction; the other workstation's lines,
// committed while it waited for the totals row, must be in its sum.
TEST_F(OfficeTest, TwoWorkstationsSavingLinesOfOneTaxpayerLoseNothing)
{
    constexpr int PerWorkstation = 500;
    addTaxpayer(clientId());
    addTotals(clientId(), 0);
    // Every commit that wrote the total is checked as it commits, against the lines then
    // committed and its own: the last save alone could hide a total that was wrong between.
    // The check holds the totals row a moment longer, so the other workstation's save comes
    // to wait for it often.
    db().exec(QStringLiteral("CREATE TABLE wrong_totals (stored BIGINT, lines NUMERIC)"));
    db().exec(QStringLiteral(
        "CREATE FUNCTION check_total() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE s NUMERIC; BEGIN "
        "PERFORM pg_sleep(0.002); SELECT SUM(BEDRAG) INTO s FROM Pga_Durfkapitaal WHERE ID = NEW.ID; "
        "IF s IS DISTINCT FROM NEW.DURFKAPITAAL THEN INSERT INTO wrong_totals VALUES (NEW.DURFKAPITAAL, s); END IF; "
        "RETURN NULL; END $$"));
    db().exec(QStringLiteral("CREATE CONSTRAINT TRIGGER check_total AFTER UPDATE ON Tot_Pga DEFERRABLE INITIALLY DEFERRED "
                             "FOR EACH ROW EXECUTE FUNCTION check_total()"));
    Workstation first(clientId());
    Workstation second(clientId());
    ASSERT_EQ(first.line(), QStringLiteral("ready"));
    ASSERT_EQ(second.line(), QStringLiteral("ready"));
    first.send(QStringLiteral("append %1 A").arg(PerWorkstation));
    second.send(QStringLiteral("append %1 B").arg(PerWorkstation));

    QSet<QString> acknowledged;
    QStringList refused;
    for (auto [station, tag] : {std::pair<Workstation *, const char *>{&first, "A"}, {&second, "B"}}) {
        for (QString said = station->line(); said != QStringLiteral("done"); said = station->line()) {
            ASSERT_FALSE(said.isEmpty()) << "workstation " << tag << " stopped answering";
            if (said.startsWith(QStringLiteral("saved ")))
                acknowledged.insert(QStringLiteral("%1 %2").arg(QString::fromLatin1(tag), said.mid(6)));
            else
                refused << said;
        }
    }
    EXPECT_TRUE(refused.isEmpty()) << refused.join(QStringLiteral(" | ")).toStdString();

    QSet<QString> stored;
    qlonglong sum = 0;
    for (const QVariantList &row : db().rows(QStringLiteral("SELECT OMSCHRIJVING, BEDRAG, AANGEVER FROM Pga_Durfkapitaal "
                                                            "WHERE ID = ?"),
                                             {clientId()})) {
        EXPECT_FALSE(stored.contains(row.at(0).toString())) << "stored twice: " << row.at(0).toString().toStdString();
        stored.insert(row.at(0).toString());
        sum += row.at(1).toLongLong();
        EXPECT_EQ(row.at(2).toString(), QStringLiteral("1"));
    }
    EXPECT_GE(acknowledged.size(), 2 * PerWorkstation - refused.size());
    EXPECT_TRUE(stored.contains(acknowledged)) << "an acknowledged save is missing";
    EXPECT_EQ(stored.size(), acknowledged.size());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DURFKAPITAAL FROM Tot_Pga WHERE ID = ?"), {clientId()}).toLongLong(), sum)
        << "the total is not the sum of the lines";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM wrong_totals")).toInt(), 0)
        << "saves committed a total that left out lines committed before them";
}

// What an office's clerk may meet at the start of a visit.
struct BadServer {
    const char *name;
    std::function<QString()> connection;
    const char *cause; // in the message after the Dutch heading
    bool wrongPassword = false;
};

class BadServerTest : public OfficeFixture, public ::testing::WithParamInterface<BadServer> {
protected:
    void SetUp() override
    {
        OfficeFixture::SetUp();
        oldPassword_ = qgetenv("PGPASSWORD");
        hadPassword_ = qEnvironmentVariableIsSet("PGPASSWORD");
    }
    void TearDown() override
    {
        OfficeFixture::TearDown();
        if (hadPassword_)
            qputenv("PGPASSWORD", oldPassword_);
        else
            qunsetenv("PGPASSWORD");
    }
    // The rows of every table, to tell that nothing was written.
    QStringList everything()
    {
        QStringList all;
        for (const char *table : {"Belplichtige", "Pga_Durfkapitaal", "Pga_DurfkapitaalAlg", "Tot_Pga", "B_Totalen", "P_Totalen"})
            for (const QVariantList &row : db().rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QString::fromLatin1(table)))) {
                QStringList values;
                for (const QVariant &v : row)
                    values << v.toString();
                all << QString::fromLatin1(table) + QLatin1Char(':') + values.join(QLatin1Char(','));
            }
        return all;
    }

    QByteArray oldPassword_;
    bool hadPassword_ = false;
};

TEST_P(BadServerTest, IsReportedInDutchAtTheStartAndNothingIsWritten)
{
    addTaxpayer(clientId(), QStringLiteral("J"));
    addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    addTotals(clientId(), 100);
    addEndTotals(clientId(), 60, 40);
    const QStringList before = everything();
    PgTestSchema empty;
    pointAliasAt(GetParam().connection ? GetParam().connection() : empty.connection());
    if (GetParam().wrongPassword)
        qputenv("PGPASSWORD", "fout");
    openForm();

    const bool closed = runModal([&](TFrm_Hoofd &form) {
        ASSERT_GE(dialogs().count(), 1);
        const QString text = dialogs().shown().front().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Fout bij openen tabellen "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(GetParam().cause))) << text.toStdString();
        dialogs().answerQuestions(mrYes);
        dialogs().discardAnswers();
        for (int i = 0; i < 3 && form.isVisible(); ++i)
            pressKey(form, Qt::Key_F12);
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(allTablesClosed());
    EXPECT_TRUE(hostWindow()->isVisible()) << "the host has its window back";
    EXPECT_EQ(everything(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Office, BadServerTest,
    ::testing::Values(
        // Port 1 on this machine: nothing listens there.
        BadServer{"Unreachable", [] { return pgConnection(QStringLiteral("port=1 connect_timeout=2")); },
                  "Kan geen verbinding maken met de databaseserver"},
        BadServer{"WrongPassword", [] { return pgConnection(QStringLiteral("user=clerk")); },
                  "password authentication failed", true},
        BadServer{"PasswordInTheAliasFile", [] { return pgConnection(QStringLiteral("user=clerk password=geheim")); },
                  "wachtwoord"},
        BadServer{"DatabaseWithoutTables", nullptr, "Belplichtige"}),
    [](const auto &info) { return std::string(info.param.name); });

// The right password, from libpq's password file: the clerk's visit works as any other.
TEST_F(OfficeTest, APasswordFromThePasswordFileOpensTheVisit)
{
    addTaxpayer(clientId());
    addLossLine(clientId(), QStringLiteral("Fonds A"), 100);
    addTotals(clientId(), 100);
    QTemporaryDir home;
    const QString passFile = home.filePath(QStringLiteral("pgpass"));
    QFile pass(passFile);
    ASSERT_TRUE(pass.open(QIODevice::WriteOnly));
    pass.write("*:*:*:clerk:geheim\n");
    pass.close();
    pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray oldPassFile = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", passFile.toUtf8());
    pointAliasAt(pgConnection(QStringLiteral("user=clerk options='-c search_path=%1'")
                                  .arg(db().scalar(QStringLiteral("SELECT current_schema()")).toString())));
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(DataModule1->Tbl_Pga_Durfkapitaal->recordCount(), 1);
        pressKey(form, Qt::Key_F12);
    });
    qputenv("PGPASSFILE", oldPassFile);
    EXPECT_EQ(endTotalTaxpayer(clientId()), 100.0);
}

} // namespace
