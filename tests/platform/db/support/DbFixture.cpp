// SPDX-License-Identifier: MIT
#include "support/DbFixture.h"

#include "data/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QFile>

// Gives each test its own database and puts the process-wide state back afterwards. SetUp saves
// the number formats and OVIX_ALIASES, points the variable at a fresh alias file, builds the
// schema and opens the plain connection that exec, rows and scalar use. TearDown undoes this,
// closing connections before the database object goes. The trigger helpers work through that plain
// connection, so they need a completed SetUp.
DbFixture::DbFixture() = default;
DbFixture::~DbFixture() = default;

void DbFixture::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    previousFormats_ = formatSettings();
    formatSettings().decimalSeparator = QLatin1Char(',');
    formatSettings().thousandSeparator = QLatin1Char('.');
    // qgetenv gives an empty array for an unset variable as well as an empty one, so this flag
    // tells TearDown whether to restore or unset it.
    hadAliases_ = qEnvironmentVariableIsSet("OVIX_ALIASES");
    previousAliases_ = qgetenv("OVIX_ALIASES");
    database_ = std::make_unique<TestDatabase>(driver(), dir_.path());
    // A constructor cannot return a test failure, so one recorded by now ends the set-up here.
    ASSERT_FALSE(::testing::Test::HasFailure());
    const QString aliasFile = dir_.filePath(QStringLiteral("aliases.ini"));
    database_->writeAliasFile(aliasFile, Alias);
    qputenv("OVIX_ALIASES", aliasFile.toUtf8());
    Session().closeDatabases();
    ASSERT_TRUE(database_->create([](SqlDriver &db) { CreateDeclarationSchema(db); }));
    check_ = std::make_unique<PlainSql>(connect());
}

void DbFixture::TearDown()
{
    check_.reset();
    Session().closeDatabases();
    database_.reset();
    formatSettings() = previousFormats_;
    if (hadAliases_)
        qputenv("OVIX_ALIASES", previousAliases_);
    else
        qunsetenv("OVIX_ALIASES");
}

void DbFixture::addAlias(const QString &name)
{
    QFile aliases(aliasFilePath());
    ASSERT_TRUE(aliases.open(QIODevice::Append | QIODevice::Text));
    aliases.write((QStringLiteral("[%1]\n").arg(name) + aliasSection()).toUtf8());
    aliases.close();
    // Both names lead to the same database, so only differing connections make the new alias act
    // as a second user.
    ASSERT_NE(Session().database(Alias), Session().database(name));
}

void DbFixture::countWrites(const QString &table)
{
    exec(QStringLiteral("CREATE TABLE writes (n INTEGER)"));
    if (!onPostgres()) {
        // An SQLite trigger takes a single event, hence two: count_UPDATE and count_INSERT.
        for (const char *event : {"UPDATE", "INSERT"})
            exec(QStringLiteral("CREATE TRIGGER count_%1 AFTER %1 ON %2 BEGIN INSERT INTO writes VALUES (1); END")
                     .arg(QString::fromLatin1(event), table));
        return;
    }
    exec(QStringLiteral("CREATE FUNCTION count_write() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN INSERT INTO writes VALUES (1); RETURN NULL; END $$"));
    exec(QStringLiteral("CREATE TRIGGER count_writes AFTER INSERT OR UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION count_write()")
             .arg(table));
}

void DbFixture::refuseDescription(const QString &description, const QString &message)
{
    // Both as literals: a trigger's text takes no bound values.
    QString text = description;
    // Doubled quotes keep the literal whole: a'b becomes a''b.
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    QString said = message;
    said.replace(QLatin1Char('\''), QLatin1String("''"));
    if (!onPostgres()) {
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Pga_Durfkapitaal WHEN NEW.OMSCHRIJVING = '%1' "
                            "BEGIN SELECT RAISE(ABORT, '%2'); END")
                 .arg(text, said));
        return;
    }
    // RETURN NEW lets other rows through; a BEFORE trigger returning NULL would silently drop
    // them. A NULL description matches nothing and is accepted.
    exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "IF NEW.omschrijving = '%1' THEN RAISE EXCEPTION USING MESSAGE = '%2', ERRCODE = '23514'; END IF; "
                        "RETURN NEW; END $$")
             .arg(text, said));
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Pga_Durfkapitaal FOR EACH ROW EXECUTE FUNCTION refuse()"));
}

std::unique_ptr<TTable> DbFixture::table(const QString &name, const QString &indexName)
{
    auto t = std::make_unique<TTable>();
    t->setDatabaseName(Alias);
    t->setTableName(name);
    if (!indexName.isEmpty())
        t->setIndexName(indexName);
    return t;
}
