// SPDX-License-Identifier: MIT
#include "support/DbFixture.h"

#include "data/Schema.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDriver.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace {
// Builds of SQLite differ in whether they read "file:" names as URIs; here they always do, so
// the test shows the same on every build. Set before the library starts.
[[maybe_unused]] const int UrisOn = sqlite3_config(SQLITE_CONFIG_URI, 1);
} // namespace

// An alias PATH relative to the working directory, with characters a URI would give meaning.
class AliasPathTest : public DbFixture, public ::testing::WithParamInterface<const char *> {
protected:
    static inline const QString Literal = QStringLiteral("LETTERLIJK");

    void SetUp() override
    {
        DbFixture::SetUp();
        previousDirectory_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(directory()));
    }
    void TearDown() override
    {
        QDir::setCurrent(previousDirectory_);
        DbFixture::TearDown();
    }

private:
    QString previousDirectory_;
};

TEST_P(AliasPathTest, NamesADirectoryOfThatLiteralName)
{
    const QString path = QString::fromUtf8(GetParam()).arg(directory());
    ASSERT_TRUE(QDir(directory()).mkpath(path));
    const QString file = QDir(QDir(directory()).filePath(path)).filePath(databaseFileName());
    CreateDeclarationSchema(file);
    QFile aliases(aliasFilePath());
    ASSERT_TRUE(aliases.open(QIODevice::WriteOnly | QIODevice::Text));
    aliases.write(QStringLiteral("[%1]\nDRIVER=SQLITE\nPATH=%2\n").arg(Literal, path).toUtf8());
    aliases.close();

    TTable t;
    t.setDatabaseName(Literal);
    t.setTableName(QStringLiteral("Tot_Pga"));
    ASSERT_NO_THROW(t.open());
    t.append();
    t.fieldByName(QStringLiteral("ID"))->setAsInteger(7);
    t.post();
    t.close();

    const auto plain = SqliteDriver::open(file);
    auto count = plain->prepare(QStringLiteral("SELECT COUNT(*) FROM Tot_Pga WHERE ID = 7"));
    ASSERT_TRUE(count->step());
    EXPECT_EQ(count->value(0).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, AliasPathTest,
                         ::testing::Values("file:x?mode=memory", "file:%1/y?mode=memory&cache=shared", "file:z#deel",
                                           "a?b#c"));
