// SPDX-License-Identifier: MIT
#include "support/Office.h"

#include "data/Schema.h"

#include <QDir>
#include <gtest/gtest.h>
#include <string_view>

#include "platform/db/SqlDriver.h"

// Sets up both ends of an import test and reads back the outcome. An Office writes its six tables
// as Paradox files; an ImportTarget owns the directory for them, a database with the declaration
// schema, and the alias file handed to the host. A test writes the Office to officeDir() first,
// then calls import(), which runs the host as a separate process, and checks the rows over the
// target's own connection. Looking up a table that fileOf() doesn't list throws std::out_of_range.
QString Office::fileOf(const QString &table)
{
    // As offices' directories hold them: the extension in either case, or none.
    static const std::map<QString, QString> names = {
        {QStringLiteral("Belplichtige"), QStringLiteral("BELPLICHTIGE.DB")},
        {QStringLiteral("Pga_Durfkapitaal"), QStringLiteral("Pga_Durfkapitaal.db")},
        {QStringLiteral("Pga_DurfkapitaalAlg"), QStringLiteral("pga_durfkapitaalalg.db")},
        {QStringLiteral("Tot_Pga"), QStringLiteral("Tot_Pga.DB")},
        {QStringLiteral("B_Totalen"), QStringLiteral("B_Totalen.DB")},
        {QStringLiteral("P_Totalen"), QStringLiteral("P_Totalen")},
    };
    return names.at(table);
}

// The pointers lead into this Office, so the list must not outlive it.
std::vector<std::pair<QString, const px::Table *>> Office::tables() const
{
    return {{QStringLiteral("Belplichtige"), &taxpayers}, {QStringLiteral("Pga_Durfkapitaal"), &lossLines},
            {QStringLiteral("Pga_DurfkapitaalAlg"), &share},  {QStringLiteral("Tot_Pga"), &totals},
            {QStringLiteral("B_Totalen"), &taxpayerEnd},       {QStringLiteral("P_Totalen"), &partnerEnd}};
}

void Office::write(const QString &dir) const
{
    for (const auto &[table, contents] : tables())
        px::write(dir, fileOf(table), *contents);
}

ImportTarget::ImportTarget(DbDriver driver)
    : driver_(driver)
{
    EXPECT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkpath(QStringLiteral("office"));
    database_ = std::make_unique<TestDatabase>(driver, dir_.path());
    database_->writeAliasFile(aliasFile());
    std::shared_ptr<SqlDriver> db;
    if (database_->create([](SqlDriver &made) { CreateDeclarationSchema(made); })) {
        db = database_->connect();
        // This connection stays open while the host works on the same database, so a statement
        // here can meet the host's lock.
        db->setBusyTimeout(5000);
    }
    db_ = std::make_unique<PlainSql>(std::move(db));
}

ImportTarget::~ImportTarget()
{
    db_.reset(); // before its schema is dropped
}

QString ImportTarget::officeDir() const { return dir_.filePath(QStringLiteral("office")); }
QString ImportTarget::aliasFile() const { return dir_.filePath(QStringLiteral("aliases.ini")); }

ProgramRun ImportTarget::import(bool dryRun) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OVIX_ALIASES"), aliasFile());
    QStringList args{QStringLiteral("--import"), officeDir()};
    if (dryRun)
        args << QStringLiteral("--dry-run");
    return runHost(args, env);
}

std::vector<QVariantList> ImportTarget::everything()
{
    std::vector<QVariantList> all;
    for (const char *table : {"Belplichtige", "Pga_Durfkapitaal", "Pga_DurfkapitaalAlg", "Tot_Pga", "B_Totalen", "P_Totalen"}) {
        // The taxpayers' ID is their table's engine key.
        const char *key = table == std::string_view("Belplichtige") ? "ID" : "ROW_KEY";
        // The sort gives each table's rows a fixed order, so snapshots from before and after an
        // import compare whole; the table's name in front keeps equal rows of different tables
        // apart.
        for (QVariantList row : rows(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QLatin1String(table), QLatin1String(key)))) {
            row.prepend(QString::fromLatin1(table));
            all.push_back(row);
        }
    }
    return all;
}

void ImportTarget::refuseInsert(const QString &table, int id, const QString &message)
{
    // Doubled quotes keep the message from ending the SQL literal early: can't becomes can''t. It
    // is also filled in last, so a %1 inside it isn't taken for a place to fill.
    QString text = message;
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    if (driver_ == DbDriver::Sqlite) {
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.ID = %2 BEGIN SELECT RAISE(ABORT, '%3'); END")
                 .arg(table)
                 .arg(id)
                 .arg(text));
        return;
    }
    // A PostgreSQL trigger can only execute a function, so this one has to exist before the
    // trigger names it.
    exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION '%1'; END $$")
             .arg(text));
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW WHEN (NEW.ID = %2) EXECUTE FUNCTION refuse()")
             .arg(table)
             .arg(id));
}
