// SPDX-License-Identifier: MIT
#include "TaxpayerModel.h"

#include "HostError.h"
#include "platform/core/Dispatch.h"

#include <algorithm>

namespace {

QString total(const std::optional<std::int64_t> &value)
{
    return value ? wholeEuros(*value) : QString();
}

} // namespace

TaxpayerModel::TaxpayerModel(const QString &databaseFile, QObject *parent)
    : QAbstractTableModel(parent), databaseFile_(databaseFile)
{
}

void TaxpayerModel::reload()
{
    TaxpayerQuery query;
    query.search = search_;
    // As far as the list was read, so the rows shown and the selection stay where they were.
    if (rows_.size() >= static_cast<size_t>(PageSize))
        query.throughId = lastId();
    else
        query.limit = PageSize;
    std::vector<TaxpayerRow> rows = readTaxpayers(databaseFile_, query);
    const bool complete = query.limit > 0 && rows.size() < static_cast<size_t>(PageSize);
    replace(std::move(rows), complete);
}

void TaxpayerModel::setSearch(const QString &text)
{
    std::vector<TaxpayerRow> rows = readTaxpayers(databaseFile_, {text, std::nullopt, std::nullopt, PageSize});
    search_ = text;
    const bool complete = rows.size() < static_cast<size_t>(PageSize);
    replace(std::move(rows), complete);
}

int TaxpayerModel::loadThrough(std::int64_t clientId)
{
    if (!complete_ && (rows_.empty() || clientId > rows_.back().id))
        append(readTaxpayers(databaseFile_, {search_, lastId(), clientId, 0}));
    return rowOf(clientId);
}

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
        return row.fiscalPartner == QLatin1String("J") ? QStringLiteral("ja") : QStringLiteral("nee");
    case TaxpayerTotalColumn:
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
    return !parent.isValid() && !complete_;
}

void TaxpayerModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    dispatch::guarded([this] {
        std::vector<TaxpayerRow> rows;
        try {
            rows = readTaxpayers(databaseFile_, {search_, lastId(), std::nullopt, PageSize});
        } catch (const HostError &e) {
            // Asking again on every scroll would only repeat the message.
            complete_ = true;
            emit fetchFailed(e.message());
            return;
        }
        const bool complete = rows.size() < static_cast<size_t>(PageSize);
        append(std::move(rows));
        complete_ = complete;
    });
}

void TaxpayerModel::replace(std::vector<TaxpayerRow> rows, bool complete)
{
    beginResetModel();
    rows_ = std::move(rows);
    complete_ = complete;
    endResetModel();
}

void TaxpayerModel::append(std::vector<TaxpayerRow> rows)
{
    if (rows.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

std::optional<std::int64_t> TaxpayerModel::lastId() const
{
    return rows_.empty() ? std::nullopt : std::optional<std::int64_t>(rows_.back().id);
}
