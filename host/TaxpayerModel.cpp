// SPDX-License-Identifier: MIT
#include "TaxpayerModel.h"

#include "HostError.h"
#include "platform/core/Dispatch.h"

#include <algorithm>

namespace {

// Gives a Qt view one unbroken stretch of taxpayers in ID order and extends it by a page at either
// end. Two flags record whether the search has anything before or after the stretch; a read that
// brings fewer rows than its limit shows that an end was reached. reload(), setSearch() and
// loadAround() replace the stretch and pass a HostError on to the caller. fetchMore() and
// fetchEarlier() extend it and report a HostError by signal, after which both do nothing until the
// stretch is replaced.
QString total(const std::optional<std::int64_t> &value)
{
    return value ? wholeEuros(*value) : QString();
}

} // namespace

TaxpayerModel::TaxpayerModel(const QString &databaseFile, QObject *parent)
    : QAbstractTableModel(parent), databaseFile_(databaseFile)
{
}

// Reads the given rows again and drops the others from the stretch; a negative lastRow stands for
// the last row. Inner bounds are set by ID and not by row number, so taxpayers added or removed in
// the meantime do not shift the range.
void TaxpayerModel::reload(int firstRow, int lastRow)
{
    TaxpayerQuery query;
    query.search = search_;
    const int count = rowCount();
    // With no rows loaded both stay true, and the first page of the search is read.
    bool fromStart = true;
    bool toEnd = true;
    if (count > 0) {
        firstRow = std::clamp(firstRow, 0, count - 1);
        lastRow = lastRow < 0 ? count - 1 : std::clamp(lastRow, firstRow, count - 1);
        fromStart = atStart_ && firstRow == 0;
        toEnd = atEnd_ && lastRow == count - 1;
        // At the real start the lower bound stays open, so that taxpayers added before the first
        // row show up too.
        if (!fromStart)
            query.fromId = rows_[static_cast<size_t>(firstRow)].id;
        if (!toEnd)
            query.throughId = rows_[static_cast<size_t>(lastRow)].id;
    }
    // Towards the end of what the search finds, at least a page, so that rows added there show.
    if (toEnd)
        query.limit = std::max(PageSize, count > 0 ? lastRow - firstRow + 1 : 0);
    std::vector<TaxpayerRow> rows = readTaxpayers(databaseFile_, query);
    // A range closed by throughId has no limit and never counts as the end. A full page does not
    // either: more may follow, and the next fetch finds out.
    const bool atEnd = toEnd && rows.size() < static_cast<size_t>(query.limit);
    replace(std::move(rows), fromStart, atEnd);
}

void TaxpayerModel::setSearch(const QString &text)
{
    TaxpayerQuery query;
    query.search = text;
    query.limit = PageSize;
    std::vector<TaxpayerRow> rows = readTaxpayers(databaseFile_, query);
    // Set only after the read succeeded; if that throws, the old search text stays together with
    // its rows.
    search_ = text;
    const bool atEnd = rows.size() < static_cast<size_t>(PageSize);
    replace(std::move(rows), true, atEnd);
}

bool TaxpayerModel::loadAround(std::int64_t clientId)
{
    if (rowOf(clientId) >= 0)
        return true;
    // Within the stretch read, or beyond an end of what the search finds: not there.
    if (rows_.empty() ? atEnd_
                      : (clientId < rows_.front().id ? atStart_ : clientId > rows_.back().id ? atEnd_ : true))
        return false;
    // The two ranges meet at clientId: one stops just below it, the other starts with it. Joined,
    // they are in ID order without duplicates, with up to half a page above the taxpayer.
    TaxpayerQuery before;
    before.search = search_;
    before.beforeId = clientId;
    before.limit = PageSize / 2;
    before.lastOfRange = true;
    TaxpayerQuery from;
    from.search = search_;
    from.fromId = clientId;
    from.limit = PageSize;
    std::vector<std::vector<TaxpayerRow>> found = readTaxpayers(databaseFile_, {before, from});
    std::vector<TaxpayerRow> &rows = found[0];
    const std::vector<TaxpayerRow> &after = found[1];
    // The lowest ID from clientId upwards is clientId itself if the search finds it. If not, the
    // current rows stay as they are.
    if (after.empty() || after.front().id != clientId)
        return false;
    // Must be worked out before the insert below, which makes rows longer than what the first
    // query returned.
    const bool atStart = rows.size() < static_cast<size_t>(before.limit);
    const bool atEnd = after.size() < static_cast<size_t>(from.limit);
    rows.insert(rows.end(), after.begin(), after.end());
    replace(std::move(rows), atStart, atEnd);
    return true;
}

// The binary search relies on the rows being in ID order. A result of -1 means only that the
// taxpayer is not in the stretch loaded now.
int TaxpayerModel::rowOf(std::int64_t clientId) const
{
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), clientId,
                                     [](const TaxpayerRow &row, std::int64_t id) { return row.id < id; });
    return at != rows_.end() && at->id == clientId ? static_cast<int>(at - rows_.begin()) : -1;
}

int TaxpayerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TaxpayerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TaxpayerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::TextAlignmentRole) {
        const bool number = index.column() == IdColumn || index.column() >= TaxpayerTotalColumn;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole)
        return {};
    const TaxpayerRow &row = taxpayer(index.row());
    switch (index.column()) {
    case IdColumn:
        return QString::number(row.id);
    case NameColumn:
        return row.name;
    case PartnerColumn:
        // Anything other than "J", an empty value included, shows as "nee".
        return row.fiscalPartner == QLatin1String("J") ? QStringLiteral("ja") : QStringLiteral("nee");
    case TaxpayerTotalColumn:
        // A missing total leaves the cell empty, unlike a total of 0.
        return total(row.taxpayerTotal);
    case PartnerTotalColumn:
        return total(row.partnerTotal);
    default:
        return {};
    }
}

QVariant TaxpayerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case IdColumn:
        return QStringLiteral("ID");
    case NameColumn:
        return QStringLiteral("Naam");
    case PartnerColumn:
        return QStringLiteral("Fiscaal partner");
    case TaxpayerTotalColumn:
        return QStringLiteral("Eindtotaal belastingplichtige");
    case PartnerTotalColumn:
        return QStringLiteral("Eindtotaal partner");
    default:
        return {};
    }
}

bool TaxpayerModel::canFetchMore(const QModelIndex &parent) const
{
    // Nothing read is a list not asked for yet (the host's window waiting behind a visit
    // started from the command line), or one where the search found no one.
    return !parent.isValid() && !rows_.empty() && !atEnd_ && !failed_;
}

void TaxpayerModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    dispatch::guarded([this] {
        TaxpayerQuery query;
        query.search = search_;
        query.afterId = rows_.back().id;
        query.limit = PageSize;
        std::vector<TaxpayerRow> rows = readPage(query);
        // readPage() returns no rows on failure, which would otherwise pass for having reached the
        // end.
        if (failed_)
            return;
        // Set before the rows go in, so that a view asking for more in response to the insertion
        // gets the new answer.
        atEnd_ = rows.size() < static_cast<size_t>(PageSize);
        insert(rowCount(), std::move(rows));
    });
}

bool TaxpayerModel::canFetchEarlier() const
{
    return !atStart_ && !failed_;
}

// Returns how many rows were put in front; the rows already loaded move down by that number.
int TaxpayerModel::fetchEarlier()
{
    if (!canFetchEarlier())
        return 0;
    int added = 0;
    dispatch::guarded([this, &added] {
        TaxpayerQuery query;
        query.search = search_;
        query.beforeId = rows_.front().id;
        query.limit = PageSize;
        // Asks for the page right below the first row. Without it the lowest IDs of the whole list
        // would come, leaving a gap in the stretch.
        query.lastOfRange = true;
        std::vector<TaxpayerRow> rows = readPage(query);
        if (failed_)
            return;
        atStart_ = rows.size() < static_cast<size_t>(PageSize);
        // Counted before the move, after which the size of the vector can no longer be relied on.
        added = static_cast<int>(rows.size());
        insert(0, std::move(rows));
    });
    return added;
}

// An empty result can mean no rows or a failure, so callers check failed_ before they use it.
std::vector<TaxpayerRow> TaxpayerModel::readPage(const TaxpayerQuery &query)
{
    try {
        return readTaxpayers(databaseFile_, query);
    } catch (const HostError &e) {
        // Asking again on every scroll would only repeat the message.
        failed_ = true;
        emit fetchFailed(e.message());
        return {};
    }
}

void TaxpayerModel::replace(std::vector<TaxpayerRow> rows, bool atStart, bool atEnd)
{
    beginResetModel();
    rows_ = std::move(rows);
    atStart_ = atStart;
    atEnd_ = atEnd;
    // A new stretch was read successfully, so paging may be tried again.
    failed_ = false;
    endResetModel();
}

void TaxpayerModel::insert(int at, std::vector<TaxpayerRow> rows)
{
    // With no rows the last row passed to beginInsertRows would lie before the first, which Qt
    // does not accept.
    if (rows.empty())
        return;
    // The last row is inclusive: three rows inserted at 10 are announced as 10 to 12.
    beginInsertRows({}, at, at + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.begin() + at, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}
