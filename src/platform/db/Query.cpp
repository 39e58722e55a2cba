// SPDX-License-Identifier: MIT
#include "platform/db/Query.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/SqlDriver.h"

namespace {
// Runs one local-SQL statement, held as lines in sql_, on the connection that Session() gives for
// the alias. Values set through paramByName wait in params_ by upper-case name until a run binds
// them in placeholder order. execSQL goes through a cached translation and leaves a row count;
// opening translates afresh, reads the whole result into d->rows and maps each field to a result
// column. From then on a row's key is its place in d->rows plus one, which the row, key and
// position methods share. Refreshing fills d->rows again on the same connection.
const QString ParameterNotFound = QStringLiteral("Parameter '%1' not found");
const QString NoParameterValue = QStringLiteral("No value for parameter '%1'");
} // namespace

// Two caches, translated and names, outlive a close; db, rows and columnOf belong to an open
// result and are emptied by internalClose.
struct TQuery::Impl {
    // The last translation, reused while text, connection and schema stay the same: a query
    // is typically run again and again with other parameter values.
    struct Translated {
        // Weak, so that a cached translation does not hold a server connection open after its last
        // user is gone. An expired one locks to null, which never equals the live connection, so
        // the text is translated again.
        std::weak_ptr<SqlDriver> db;
        QString text;
        qint64 schemaVersion = -1;
        SqlDialect::Translation translation;
    };
    Translated translated;
    // The parameters of the last text asked about: a statement's values are set by name
    // every time it runs, and finding the names means scanning the whole text.
    QString namesText;
    QStringList names;
    // Held from internalOpen to internalClose: the session keeps no server connection itself, and
    // internalRefresh needs the one the result came from.
    std::shared_ptr<SqlDriver> db;
    std::vector<std::vector<QVariant>> rows; // the result, one value per result column
    std::vector<int> columnOf;               // per field: its result column, -1 for calculated
};

TQuery::TQuery(TComponent *owner) : TDataSet(owner), d(std::make_unique<Impl>()) {}

// The shutdown has to happen in this destructor: once the base destructor runs, virtual calls no
// longer reach TQuery's overrides and d is gone.
TQuery::~TQuery()
{
    shutdown();
}

void TQuery::setDatabaseName(const QString &alias)
{
    // internalOpen looks the alias up and then keeps the connection in d->db, so another name
    // counts from the next open.
    checkInactive();
    databaseName_ = alias;
}

// The reference is to the cached list, which a later call overwrites when the text has changed in
// between. The text is compared in full because sql() hands out the lines for direct editing.
const QStringList &TQuery::parameterNames() const
{
    QString text = sql_.join(QLatin1Char('\n'));
    if (text != d->namesText) {
        d->names = SqlDialect::parameterNames(text);
        d->namesText = std::move(text);
    }
    return d->names;
}

TParam &TQuery::paramByName(const QString &name)
{
    QString spelled;
    for (const QString &n : parameterNames())
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            spelled = n;
    if (spelled.isEmpty())
        databaseError(ParameterNotFound.arg(name));
    // Slots are kept when the text changes, so a value set earlier serves a later statement with
    // the same name. The map owns each TParam through a pointer, so a reference handed out stays
    // good while others are added.
    auto &slot = params_[spelled.toUpper()];
    if (!slot)
        slot = std::make_unique<TParam>(spelled);
    return *slot;
}

int TQuery::paramCount() const
{
    return static_cast<int>(parameterNames().size());
}

namespace {
// The local-SQL text for the driver: table file names resolved, parameters as placeholders
// with their values in placeholder order.
SqlDialect::Translation translateFor(SqlDriver &db, const QString &text)
{
    // An empty answer for a name that is no table makes translate keep the identifier as written;
    // quoted column names pass through that way.
    return db.dialect().translate(text, [&db](const QString &name) {
        const auto table = db.table(name);
        return table ? table->name : QString();
    });
}
// The statement prepared with every parameter's value bound.
std::unique_ptr<SqlStatement> prepareBound(SqlDriver &db, const QString &text,
                                           const std::map<QString, std::unique_ptr<TParam>> &params)
{
    const SqlDialect::Translation t = translateFor(db, text);
    auto statement = db.prepare(t.sql);
    // Placeholders are numbered from 1 in the order of t.parameters. For ":A, :b, :a" the list is
    // A, b, so A is bound as 1, also where it recurs, and b as 2. A parameter set to null counts
    // as assigned; one never set raises.
    for (int i = 0; i < t.parameters.size(); ++i) {
        const auto found = params.find(t.parameters.at(i).toUpper());
        if (found == params.end() || !found->second->assigned())
            throw EDatabaseError(NoParameterValue.arg(t.parameters.at(i)));
        statement->bind(i + 1, found->second->value());
    }
    return statement;
}

} // namespace

// The reference points into d->translated and holds until a call with another text, connection or
// schema version replaces it.
const SqlDialect::Translation &TQuery::translation(const std::shared_ptr<SqlDriver> &db, const QString &text)
{
    Impl::Translated &t = d->translated;
    const qint64 version = db->schemaVersion();
    if (t.db.lock() != db || t.text != text || t.schemaVersion != version) {
        // Translated before the three keys are stored: if this throws, the old keys still describe
        // the old translation.
        t.translation = translateFor(*db, text);
        t.db = db;
        t.text = text;
        t.schemaVersion = version;
    }
    return t.translation;
}

namespace {
// Every row is copied out before the caller lets go of the statement, so moving through the result
// needs no cursor on the connection.
void readAll(SqlStatement &statement, std::vector<std::vector<QVariant>> &rows)
{
    rows.clear();
    while (statement.step()) {
        std::vector<QVariant> row;
        for (int c = 0; c < statement.columnCount(); ++c)
            row.push_back(statement.value(c));
        rows.push_back(std::move(row));
    }
}
} // namespace

void TQuery::execSQL()
{
    if (active())
        close();
    const QString text = sql_.join(QLatin1Char('\n'));
    if (text.trimmed().isEmpty())
        databaseError(QStringLiteral("No SQL statement available"));
    std::shared_ptr<SqlDriver> db = Session().database(databaseName_);
    const SqlDialect::Translation &t = translation(db, text);
    const auto valuesOf = [this](const QStringList &names) {
        QVariantList values;
        for (const QString &name : names) {
            const auto found = params_.find(name.toUpper());
            if (found == params_.end() || !found->second->assigned())
                databaseError(NoParameterValue.arg(name));
            values.append(found->second->value());
        }
        return values;
    };
    const QVariantList values = valuesOf(t.parameters);
    rowsAffected_.reset();
    if (db->transactionDepth() > 0) {
        // Inside a transaction the statement (after the lock on what it changes) goes ahead
        // with what follows it; its failure is told to onExecError wherever it is raised.
        const SqlFailure word = [hook = onExecError](EDBEngineError &e) {
            if (hook)
                hook(e);
        };
        db->transaction([&] {
            if (!t.lockSql.isEmpty())
                db->executeAhead(t.lockSql, valuesOf(t.lockParameters), word);
            rowsAffected_ = db->executeAhead(t.sql, values, word);
        });
        return;
    }
    if (t.lockSql.isEmpty()) {
        rowsAffected_ = std::make_shared<KnownCount>(db->execute(t.sql, values));
        return;
    }
    const QVariantList lockValues = valuesOf(t.lockParameters);
    // The lock and the statement go with the commit: one round trip on a server, and what
    // fails is raised by the commit, here.
    db->transaction([&] {
        db->executeAhead(t.lockSql, lockValues);
        rowsAffected_ = db->executeAhead(t.sql, values);
    });
}

// ---- a result set, read-only ---------------------------------------------------------

void TQuery::internalOpen()
{
    const QString text = sql_.join(QLatin1Char('\n'));
    if (text.trimmed().isEmpty())
        databaseError(QStringLiteral("No SQL statement available"));
    d->db = Session().database(databaseName_);
    auto statement = prepareBound(*d->db, text, params_);
    readAll(*statement, d->rows);
    // Fields that exist already are kept; only a data set without any gets one per result column,
    // in result order.
    if (fieldCount() == 0)
        for (int c = 0; c < statement->columnCount(); ++c)
            attachDefaultField(createDefaultField(statement->columnName(c), statement->columnDeclaredType(c), false));
    // Calculated fields keep this -1, which internalReadRow takes as nothing to fetch. With fields
    // B, Calc, A over columns A, B the map becomes 1, -1, 0.
    d->columnOf.assign(static_cast<size_t>(fieldCount()), -1);
    for (int i = 0; i < fieldCount(); ++i) {
        TField *f = field(i);
        if (f->calculated())
            continue;
        int column = -1;
        // There is no break, so when two result columns share a name the last one is taken.
        for (int c = 0; c < statement->columnCount(); ++c)
            if (statement->columnName(c).compare(f->fieldName(), Qt::CaseInsensitive) == 0)
                column = c;
        if (column < 0)
            databaseError(QStringLiteral("Field '%1' not found").arg(f->fieldName()));
        d->columnOf[static_cast<size_t>(i)] = column;
    }
}

void TQuery::internalClose()
{
    d->rows.clear();
    d->columnOf.clear();
    d->db.reset();
}

int TQuery::internalRowCount()
{
    return static_cast<int>(d->rows.size());
}

// Rows of a result have no engine key; their 1-based place in the result stands in for it.
std::optional<TDataSet::Key> TQuery::internalKeyAt(int position)
{
    if (position < 0 || static_cast<size_t>(position) >= d->rows.size())
        return std::nullopt;
    return static_cast<Key>(position) + 1;
}

// The inverse of internalKeyAt: key 1 is position 0, and a key outside the result gives -1.
int TQuery::internalPositionOf(Key key)
{
    return key >= 1 && static_cast<size_t>(key) <= d->rows.size() ? static_cast<int>(key - 1) : -1;
}

// Fills row with converted field values and, when raw is given, the same columns as the engine
// returned them. False means the key is not in the result.
bool TQuery::internalReadRow(Key key, Row &row, Row *raw)
{
    if (key < 1 || static_cast<size_t>(key) > d->rows.size())
        return false;
    const std::vector<QVariant> &stored = d->rows[static_cast<size_t>(key - 1)];
    for (size_t i = 0; i < d->columnOf.size() && i < row.size(); ++i) {
        const int c = d->columnOf[i];
        // The slot of a calculated field is left as the caller passed it.
        if (c < 0 || static_cast<size_t>(c) >= stored.size())
            continue;
        row[i] = fields()[i]->fromDatabase(stored[static_cast<size_t>(c)]);
        if (raw && i < raw->size())
            (*raw)[i] = stored[static_cast<size_t>(c)];
    }
    return true;
}

TDataSet::Key TQuery::internalInsertRow(const Row &, Row &)
{
    databaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TQuery::internalUpdateRow(Key, const Row &, const std::vector<size_t> &, Row &)
{
    databaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TQuery::internalDeleteRow(Key)
{
    databaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TQuery::internalRefresh()
{
    // A result is a snapshot; a re-read runs the statement again.
    auto statement = prepareBound(*d->db, sql_.join(QLatin1Char('\n')), params_);
    // Keys are places in the result, so after this a key means whatever row now stands there.
    // columnOf is kept from the open.
    readAll(*statement, d->rows);
}
