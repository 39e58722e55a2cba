// SPDX-License-Identifier: MIT
#include "Import.h"

#include "HostDatabase.h"
#include "data/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/SqlDriver.h"
#include "platform/db/paradox/ParadoxTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QVariant>
#include <cstdio>
#include <map>

namespace {

// The tables' fields the module keeps, with the Paradox types its field objects require;
// the taxpayer table first, so an import reads in the order an office thinks of it.
std::vector<const DeclarationTable *> importOrder()
{
    std::vector<const DeclarationTable *> tables;
    // A table that owns its IDs goes to the front and the others follow in schema order: A, B
    // (owner), C becomes B, A, C. The pointers live on in the Source records, so the definitions
    // have to outlive the import.
    for (const DeclarationTable &t : DeclarationTables())
        tables.insert(t.ownsIds() ? tables.begin() : tables.end(), &t);
    return tables;
}

// Words for a field that fits() turned down. A new DeclarationType needs a case in both switches;
// without one, fits() refuses each such field and the message ends without an expected type.
QString expected(const DeclarationColumn &c)
{
    switch (c.type) {
    case DeclarationType::TaxpayerId: return QStringLiteral("I (lang geheel getal)");
    case DeclarationType::OwnId: return QStringLiteral("+ (autonummering)");
    case DeclarationType::Money: return QStringLiteral("$ (geld)");
    case DeclarationType::Text: return QStringLiteral("A%1 of korter (alfanumeriek)").arg(c.size);
    }
    return QString();
}

// Compares the type in the file with the one the column needs. Only text has leeway: a column of
// size 30 takes an alphanumeric field of 20 or 30 and refuses one of 40.
bool fits(const DeclarationColumn &c, const ParadoxField &f)
{
    switch (c.type) {
    case DeclarationType::TaxpayerId: return f.type == ParadoxFieldType::Long;
    case DeclarationType::OwnId: return f.type == ParadoxFieldType::AutoInc;
    case DeclarationType::Money: return f.type == ParadoxFieldType::Money;
    // Shorter text always fits; longer might not.
    case DeclarationType::Text: return f.type == ParadoxFieldType::Alpha && f.size <= c.size;
    }
    return false;
}

QString recordName(int record, std::optional<qint64> id = std::nullopt)
{
    return id ? QStringLiteral("record %1 (ID %2)").arg(record).arg(*id) : QStringLiteral("record %1").arg(record);
}

[[noreturn]] void fail(const QString &where, const QString &why)
{
    // One arg() call fills in both texts, so a "%1" inside a path or a driver message is not taken
    // for a placeholder. During the writes the promise in this text rests on the transaction
    // undoing its work when the exception leaves it.
    throw ImportError(QStringLiteral("import afgebroken, er is niets geschreven: %1: %2").arg(where, why));
}

// One table as read from its file: a row of values (in the order of its columns) per record.
struct Source {
    const DeclarationTable *def;
    QString path;
    // Row r comes from record r + 1, which is how later steps name the record again. The first
    // value is the ID; a blank field is an invalid QVariant.
    std::vector<QVariantList> rows;
};

QString findFile(const QDir &dir, const QString &table)
{
    QStringList matches;
    // Whatever bears the name counts, a broken link or a directory too: it is then the
    // table that cannot be read, not one that is missing.
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (name.compare(table + QLatin1String(".db"), Qt::CaseInsensitive) == 0 || name.compare(table, Qt::CaseInsensitive) == 0)
            matches.append(name);
    }
    if (matches.isEmpty())
        fail(QStringLiteral("tabel %1").arg(table), QStringLiteral("geen bestand %1.db in %2").arg(table, dir.path()));
    // Names that differ only in case or extension can sit side by side, and nothing here tells
    // which one is current, so the import stops and lists them.
    if (matches.size() > 1)
        fail(QStringLiteral("tabel %1").arg(table),
             QStringLiteral("meer dan één bestand in %1: %2").arg(dir.path(), matches.join(QStringLiteral(", "))));
    return dir.filePath(matches.front());
}

Source readSource(const DeclarationTable &def, const QString &path)
{
    Source source{&def, path, {}};
    int record = 0; // 1-based, 0 while the file as a whole is read
    std::optional<qint64> id;
    try {
        const ParadoxTable table = ParadoxTable::readFile(path);
        std::vector<int> fields;
        // After this loop fields[i] is the position in the file of def.columns[i], so the file may
        // order its fields differently and hold others as well.
        for (const DeclarationColumn &c : def.columns) {
            const int index = table.fieldIndex(c.name);
            if (index < 0)
                fail(path, QStringLiteral("het veld %1 ontbreekt").arg(c.name));
            const ParadoxField &f = table.fields()[size_t(index)];
            if (!fits(c, f))
                fail(path, QStringLiteral("het veld %1 is van type %2, verwacht is %3").arg(f.name, f.designation(), expected(c)));
            fields.push_back(index);
        }
        // Filled only for a table that owns its IDs; in the others one ID may recur on several
        // records.
        std::map<qint64, int> firstRecordOf;
        for (int r = 0; r < table.recordCount(); ++r) {
            record = r + 1;
            // Cleared before the ID is read: an error on that read would otherwise be reported
            // with the ID of the record before.
            id.reset();
            // The ID has to be the first column of the definition; refuseKnownIds() and
            // insertRows() rely on the same place.
            const std::optional<std::int32_t> value = table.integer(r, fields[0]);
            if (!value)
                fail(path, recordName(record) + QStringLiteral(": het veld ID is leeg"));
            id = *value;
            if (def.ownsIds()) {
                // emplace() leaves an existing entry alone and returns it, so with ID 17 in
                // records 2 and 5 the import stops at record 5 and names record 2.
                const auto [at, added] = firstRecordOf.emplace(*id, record);
                if (!added)
                    fail(path, recordName(record, id) + QStringLiteral(": dezelfde ID staat al in record %1").arg(at->second));
            }
            QVariantList row{QVariant(qlonglong(*id))};
            for (size_t i = 1; i < def.columns.size(); ++i) {
                const int field = fields[i];
                // Each column after the first is read as money or else as text. A blank amount
                // becomes an invalid QVariant, which keeps it apart from zero.
                if (def.columns[i].type == DeclarationType::Money) {
                    const std::optional<Currency> amount = table.money(r, field);
                    row.append(amount ? QVariant::fromValue(*amount) : QVariant());
                } else {
                    const std::optional<QString> text = table.text(r, field);
                    row.append(text ? QVariant(*text) : QVariant());
                }
            }
            source.rows.push_back(std::move(row));
        }
    } catch (const EParadoxError &e) {
        // Record 0 stands for the file as a whole. The ID is added only when the error concerns
        // the record being read: while reading record 5 with ID 17, an error on 5 gives both, one
        // on 8 only the record number.
        const int at = e.record();
        fail(path, at == 0 ? e.message() : recordName(at, at == record ? id : std::nullopt) + QStringLiteral(": ") + e.message());
    }
    return source;
}

// The stored names of the target table and its columns; the schema is the host's, but an
// older or hand-made database may lack one.
struct Target {
    QString table;
    // In the order of the definition's columns, so one index serves the definition, a source row
    // and these names.
    QStringList columns;
};

Target targetOf(SqlDriver &db, const DeclarationTable &def)
{
    const std::optional<SqlTableInfo> info = db.table(def.name);
    if (!info)
        fail(QStringLiteral("database %1").arg(db.location()), QStringLiteral("de tabel %1 ontbreekt").arg(def.name));
    // Later statements quote these names, and quoted names can be case-sensitive, so the spelling
    // the database reports is kept instead of the schema's.
    Target target{info->name, {}};
    for (const DeclarationColumn &c : def.columns) {
        const SqlColumnInfo *column = info->column(c.name);
        if (!column)
            fail(QStringLiteral("database %1").arg(db.location()),
                 QStringLiteral("de tabel %1 mist de kolom %2").arg(def.name, c.name));
        target.columns.append(column->name);
    }
    return target;
}

// Existing rows are never overwritten, nor joined by rows of the same taxpayer from a file.
void refuseKnownIds(SqlDriver &db, const Source &source, const Target &target)
{
    const SqlDialect &d = db.dialect();
    const auto query = db.prepare(QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(d.quoteIdentifier(target.columns.front()),
                                                                                   d.quoteIdentifier(target.table)));
    QSet<qint64> known;
    while (query->step()) {
        // A NULL would turn into 0 and make a record with ID 0 look as if it were known.
        if (query->value(0).isValid())
            known.insert(query->value(0).toLongLong());
    }
    for (size_t r = 0; r < source.rows.size(); ++r) {
        const qint64 id = source.rows[r].front().toLongLong();
        if (known.contains(id))
            fail(source.path, recordName(int(r) + 1, id) +
                                  QStringLiteral(": de tabel %1 van de database heeft al rijen met deze ID; bestaande gegevens worden niet overschreven")
                                      .arg(source.def->name));
    }
}

void insertRows(SqlDriver &db, const Source &source, const Target &target)
{
    const SqlDialect &d = db.dialect();
    QStringList columns;
    QStringList marks;
    for (const QString &c : target.columns) {
        columns.append(d.quoteIdentifier(c));
        // The size before appending, plus one, numbers the placeholders from 1: three columns get
        // 1, 2 and 3.
        marks.append(d.placeholder(int(marks.size()) + 1));
    }
    const auto insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(d.quoteIdentifier(target.table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (size_t r = 0; r < source.rows.size(); ++r) {
        const QVariantList &row = source.rows[r];
        try {
            // Parameters count from 1 and values from 0. The row and the column names both follow
            // the definition, so value i belongs to placeholder i + 1.
            for (int i = 0; i < row.size(); ++i)
                insert->bind(i + 1, row[i]);
            while (insert->step()) {
            }
            insert->reset();
        } catch (const EDatabaseError &e) {
            // Caught per row because only here is it known which record the database refused; the
            // handler around the transaction can name just the database.
            fail(source.path, recordName(int(r) + 1, row.front().toLongLong()) +
                                  QStringLiteral(": de database weigert het in tabel %1: %2").arg(source.def->name, e.message()));
        }
    }
}

// The taxpayers came with their IDs: a taxpayer added later gets the next one free.
void followGivenKeys(SqlDriver &db, const Source &source, const Target &target)
{
    for (size_t i = 0; i < source.def->columns.size(); ++i) {
        if (source.def->columns[i].type != DeclarationType::OwnId)
            continue;
        // An empty statement means there is nothing to run for this dialect. Tables without an
        // OwnId column never get here.
        const QString sql = db.dialect().followGivenKeys(target.table, target.columns[int(i)]);
        if (!sql.isEmpty())
            db.execute(sql, {target.table, target.columns[int(i)]});
    }
}

} // namespace

std::vector<ImportedTable> importParadoxTables(const QString &directory, SqlDriver &db, bool dryRun)
{
    const QDir dir(directory);
    // Tested first, since a missing directory would list no files and be reported as a missing
    // table.
    if (!QFileInfo(directory).isDir())
        fail(directory, QStringLiteral("de map bestaat niet"));

    // Every file is read and checked before the database is touched.
    std::vector<Source> sources;
    for (const DeclarationTable *def : importOrder())
        sources.push_back(readSource(*def, findFile(dir, def->name)));

    // targets[i] belongs to sources[i]; the loops below depend on both keeping that order.
    std::vector<Target> targets;
    for (const Source &s : sources)
        targets.push_back(targetOf(db, *s.def));
    const auto check = [&] {
        for (size_t i = 0; i < sources.size(); ++i)
            refuseKnownIds(db, sources[i], targets[i]);
    };
    try {
        // A dry run takes no lock and opens no transaction here, so its verdict holds for that
        // moment only; a real import checks again.
        if (dryRun) {
            check();
        } else {
            // The check runs inside the transaction, under a lock that keeps other writers
            // out of the six tables: no row can slip in between the check and the writes.
            db.transaction([&] {
                // All target tables are locked before the first is checked. An empty lock
                // statement is skipped.
                for (const Target &t : targets) {
                    const QString lock = db.dialect().lockTableForWrites(t.table);
                    if (!lock.isEmpty())
                        db.execute(lock);
                }
                check();
                // Sources stand in import order, so a table that owns its IDs is filled before the
                // tables that reuse them.
                for (size_t i = 0; i < sources.size(); ++i) {
                    insertRows(db, sources[i], targets[i]);
                    followGivenKeys(db, sources[i], targets[i]);
                }
            });
        }
    } catch (const EDatabaseError &e) {
        fail(QStringLiteral("database %1").arg(db.location()), e.message());
    }

    // Reached after a dry run as well; the counts are then records read, not written.
    std::vector<ImportedTable> imported;
    for (const Source &s : sources)
        imported.push_back({s.def->name, s.path, int(s.rows.size())});
    return imported;
}

int runImport(const QString &directory, bool dryRun)
{
    const DatabaseLocation location = requireDatabase();
    const std::shared_ptr<SqlDriver> db = Session().database(HostAlias);
    const std::vector<ImportedTable> tables = importParadoxTables(directory, *db, dryRun);
    int total = 0;
    for (const ImportedTable &t : tables) {
        std::printf("%s: %d records (%s)\n", qPrintable(t.table), t.records, qPrintable(QDir::toNativeSeparators(t.file)));
        total += t.records;
    }
    if (dryRun)
        std::printf("proefrun: %d records gelezen en gecontroleerd, er is niets geschreven\n", total);
    else
        std::printf("%d records geïmporteerd in %s\n", total, qPrintable(db->location()));
    std::fflush(stdout);
    return 0;
}
