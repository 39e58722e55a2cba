// SPDX-License-Identifier: MIT
#include "platform/db/Session.h"

#include "platform/core/Exceptions.h"
#include "platform/core/UserFolders.h"
#include "platform/db/PgDriver.h"
#include "platform/db/SqliteDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {
// One section of the alias file. A key the section lacks leaves its field empty: database() takes
// an empty driver as SQLite, but refuses an empty path or connection where the driver needs it.
struct AliasEntry {
    QString name;
    QString driver;
    QString path;
    QString connection;
};

// The alias file is small and edited by hand, so it is read afresh each time; sections and
// keys compare case-insensitively, as the engine's configuration did.
std::vector<AliasEntry> readAliases()
{
    std::vector<AliasEntry> aliases;
    QFile file(aliasFilePath());
    // A file that can't be opened gives an empty list, not an error, so database() then reports
    // the alias as unknown and names the file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return aliases;
    QTextStream in(&file);
    // Points into the vector, which may move its elements when it grows; it is therefore set again
    // from back() straight after each push_back.
    AliasEntry *current = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = nullptr;
            // A section name met again continues the first entry, so its later keys overwrite the
            // earlier ones and findAlias sees one merged alias.
            for (AliasEntry &a : aliases)
                if (a.name.compare(name, Qt::CaseInsensitive) == 0)
                    current = &a;
            if (!current) {
                aliases.push_back({name, QString(), QString(), QString()});
                current = &aliases.back();
            }
            continue;
        }
        // Only the first equals sign splits the line, because a connection string holds more of
        // them: "CONNECTION=host=db port=5432" gives the key CONNECTION and the value "host=db
        // port=5432". Lines before the first section, without an equals sign or with nothing
        // before it are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
            current->driver = value.toUpper();
        else if (key.compare(QLatin1String("PATH"), Qt::CaseInsensitive) == 0)
            current->path = value;
        else if (key.compare(QLatin1String("CONNECTION"), Qt::CaseInsensitive) == 0)
            current->connection = value;
    }
    return aliases;
}

// Returns a copy, since the list it searches lives only for this call.
std::optional<AliasEntry> findAlias(const QString &alias)
{
    for (const AliasEntry &a : readAliases())
        if (a.name.compare(alias, Qt::CaseInsensitive) == 0)
            return a;
    return std::nullopt;
}
} // namespace

TSession::TSession(TComponent *owner) : TComponent(owner) {}

TSession::~TSession() = default;

// Activating opens no connection; deactivating drops the session's own references first.
void TSession::setActive(bool active)
{
    if (!active)
        closeDatabases();
    active_ = active;
}

void TSession::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs_ = milliseconds < 0 ? 0 : milliseconds;
    // Goes through opened_ rather than databases_, so a connection that closeDatabases let go but
    // a data set still holds gets the new timeout too.
    for (auto &entry : opened_)
        if (const auto db = entry.second.lock())
            db->setBusyTimeout(busyTimeoutMs_);
}

QStringList TSession::aliasNames() const
{
    QStringList names;
    for (const AliasEntry &a : readAliases())
        names.append(a.name);
    return names;
}

bool TSession::isAlias(const QString &alias) const
{
    return findAlias(alias).has_value();
}

QString TSession::aliasPath(const QString &alias) const
{
    const auto a = findAlias(alias);
    return a ? a->path : QString();
}

QString TSession::aliasConnection(const QString &alias) const
{
    const auto a = findAlias(alias);
    return a ? a->connection : QString();
}

QString TSession::aliasDriver(const QString &alias) const
{
    const auto a = findAlias(alias);
    return a ? a->driver : QString();
}

std::shared_ptr<SqlDriver> TSession::database(const QString &alias)
{
    const QString key = alias.toUpper();
    // A hit returns without reading the alias file, so an edited alias takes effect only after
    // closeDatabases.
    auto found = databases_.find(key);
    if (found != databases_.end())
        return found->second;

    const auto entry = findAlias(alias);
    if (!entry)
        throw EDatabaseError(QStringLiteral("Unknown database alias '%1' (alias file %2)").arg(alias, aliasFilePath()));
    // A data set still open on the connection dropped by closeDatabases keeps using it; whatever
    // opens now must share it, or a statement meant for that set's transaction would wait
    // for the set's own lock.
    std::shared_ptr<SqlDriver> db = opened_[key].lock();
    const bool onServer = entry->driver == QLatin1String("POSTGRES");
    if (onServer) {
        if (entry->connection.isEmpty())
            throw EDatabaseError(QStringLiteral("Alias '%1' has no CONNECTION").arg(alias));
        // A surviving connection is reused only if it still leads to the same place; if the alias
        // was edited meanwhile, a new one is opened.
        if (!db || db->location() != entry->connection)
            db = PgDriver::open(entry->connection);
    } else {
        if (!entry->driver.isEmpty() && entry->driver != QLatin1String("SQLITE"))
            throw EDatabaseError(
                QStringLiteral("Database driver '%1' of alias '%2' is not supported").arg(entry->driver, alias));
        if (entry->path.isEmpty())
            throw EDatabaseError(QStringLiteral("Alias '%1' has no PATH").arg(alias));
        const QString file = QFileInfo(QDir(entry->path).filePath(databaseFileName())).absoluteFilePath();
        if (!db || db->location() != file)
            db = SqliteDriver::open(file);
    }
    // Only a connection new to opened_ needs the timeout; one found there already got it here or
    // from setBusyTimeout.
    if (opened_[key].lock() != db) {
        db->setBusyTimeout(busyTimeoutMs_);
        opened_[key] = db;
    }
    // Kept, a server connection too: the next visit of the loaded module starts without a
    // new connection's round trips, and one the server dropped meanwhile is made again.
    databases_.emplace(key, db);
    active_ = true;
    return db;
}

void TSession::closeDatabases()
{
    // Leaves opened_ alone: its weak references keep nothing open, yet let database() find a
    // connection that a data set still holds.
    databases_.clear();
}

TSession &Session()
{
    // Built on the first call and kept until the program ends, so all callers share its
    // connections.
    static TSession session;
    return session;
}

QString aliasFilePath()
{
    // A variable set to empty counts as not set.
    const QString explicitFile = qEnvironmentVariable("OVIX_ALIASES");
    if (!explicitFile.isEmpty())
        return explicitFile;
    return userConfigFolder() + QLatin1String("/Ovix/aliases.ini");
}

QString databaseFileName()
{
    return QStringLiteral("ovix.sqlite");
}

QString databaseFilePath(const QString &alias)
{
    // An alias without a PATH also gives an empty result, not a bare file name that would resolve
    // against the current directory.
    const QString path = Session().aliasPath(alias);
    return path.isEmpty() ? QString() : QDir(path).filePath(databaseFileName());
}
