// SPDX-License-Identifier: MIT
#include "support/DbFixture.h"

#include "data/Schema.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDriver.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QFile>

void DbFixture::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    previousFormats_ = formatSettings();
    formatSettings().decimalSeparator = QLatin1Char(',');
    formatSettings().thousandSeparator = QLatin1Char('.');
    hadAliases_ = qEnvironmentVariableIsSet("OVIX_ALIASES");
    previousAliases_ = qgetenv("OVIX_ALIASES");
    const QString aliasFile = dir_.filePath(QStringLiteral("aliases.ini"));
    QFile file(aliasFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write(QStringLiteral("[%1]\nDRIVER=SQLITE\nPATH=%2\n").arg(Alias, dir_.path()).toUtf8());
    file.close();
    qputenv("OVIX_ALIASES", aliasFile.toUtf8());
    Session().closeDatabases();
    CreateDeclarationSchema(databaseFile());
    check_ = SqliteDriver::open(databaseFile());
}

void DbFixture::TearDown()
{
    check_.reset();
    Session().closeDatabases();
    formatSettings() = previousFormats_;
    if (hadAliases_)
        qputenv("OVIX_ALIASES", previousAliases_);
    else
        qunsetenv("OVIX_ALIASES");
}

QString DbFixture::databaseFile() const
{
    return QDir(dir_.path()).filePath(databaseFileName());
}

int DbFixture::exec(const QString &sql, const QVariantList &values)
{
    try {
        return check_->execute(sql, values);
    } catch (const Exception &e) {
        ADD_FAILURE() << "SQL failed: " << sql.toStdString() << ": " << e.message().toStdString();
        return -1;
    }
}

std::vector<QVariantList> DbFixture::rows(const QString &sql, const QVariantList &values)
{
    std::vector<QVariantList> result;
    try {
        auto statement = check_->prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            statement->bind(i + 1, values.at(i));
        while (statement->step()) {
            QVariantList row;
            for (int c = 0; c < statement->columnCount(); ++c)
                row.append(statement->value(c));
            result.push_back(row);
        }
    } catch (const Exception &e) {
        ADD_FAILURE() << "SQL failed: " << sql.toStdString() << ": " << e.message().toStdString();
    }
    return result;
}

QVariant DbFixture::scalar(const QString &sql, const QVariantList &values)
{
    const auto r = rows(sql, values);
    return r.empty() || r.front().isEmpty() ? QVariant() : r.front().front();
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
