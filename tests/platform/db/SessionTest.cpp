// SPDX-License-Identifier: MIT
#include "support/DbFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Dbi.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QFile>
#include <cstring>

using SessionTest = DbFixture;

TEST_F(SessionTest, AliasesComeFromTheAliasFile)
{
    // The lower-case spelling must find the same alias that the tests below ask for as OVIX11.
    EXPECT_TRUE(Session().isAlias(QStringLiteral("ovix11")));
    EXPECT_EQ(Session().aliasPath(Alias), directory());
    EXPECT_EQ(Session().aliasDriver(Alias), QStringLiteral("SQLITE"));
    EXPECT_FALSE(Session().isAlias(QStringLiteral("OVIX10")));
    // An unknown alias yields an empty path here, not an exception.
    EXPECT_TRUE(Session().aliasPath(QStringLiteral("OVIX10")).isEmpty());
}

TEST_F(SessionTest, DatabaseDescriptionHoldsThePathAtByte64)
{
    unsigned char record[357];
    // The filler contains no zero byte, so the strings read below end correctly only if the call
    // writes their terminators.
    std::memset(record, 0xAB, sizeof record);
    ASSERT_EQ(DbiGetDatabaseDesc("OVIX11", reinterpret_cast<DBDesc *>(record)), DBIERR_NONE);
    // The path is read at a raw offset instead of through a member, so a shift in the record's
    // layout fails here.
    const char *path = reinterpret_cast<const char *>(record + 64);
    EXPECT_EQ(QString::fromUtf8(path), directory());
    EXPECT_STREQ(reinterpret_cast<const char *>(record), "OVIX11");
}

TEST_F(SessionTest, UnknownAliasIsAnErrorCodeNotAnException)
{
    DBDesc desc{};
    EXPECT_EQ(DbiGetDatabaseDesc("NOSUCH", &desc), DBIERR_UNKNOWNDB);
    EXPECT_EQ(DbiGetDatabaseDesc(nullptr, &desc), DBIERR_INVALIDPARAM);
    EXPECT_EQ(DbiGetDatabaseDesc("OVIX11", nullptr), DBIERR_INVALIDPARAM);
}

TEST_F(SessionTest, MissingAliasFileKnowsNoAlias)
{
    qputenv("OVIX_ALIASES", QFile::encodeName(directory() + QStringLiteral("/none.ini")));
    DBDesc desc{};
    // With no file to read, the lookup reports an unknown database; only opening a table turns
    // that into an exception.
    EXPECT_EQ(DbiGetDatabaseDesc("OVIX11", &desc), DBIERR_UNKNOWNDB);
    auto t = table(QStringLiteral("Tot_Pga"));
    EXPECT_THROW(t->open(), EDatabaseError);
}

TEST_F(SessionTest, SaveChangesSucceedsForAnOpenTable)
{
    auto t = table(QStringLiteral("Tot_Pga"));
    // Before the open there is no valid handle, so the same call is refused.
    EXPECT_EQ(DbiSaveChanges(t->handle()), DBIERR_INVALIDHNDL);
    t->open();
    EXPECT_EQ(DbiSaveChanges(t->handle()), DBIERR_NONE);
}

TEST_F(SessionTest, NetFileDirIsStored)
{
    const QString before = Session().netFileDir();
    Session().setNetFileDir(directory());
    EXPECT_EQ(Session().netFileDir(), directory());
    // The expectation above doesn't abort on failure, so the old directory is put back either way.
    Session().setNetFileDir(before);
}
