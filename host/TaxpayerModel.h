// SPDX-License-Identifier: MIT
#pragma once

#include "HostTables.h"

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <vector>

// The taxpayers a search finds, read a page at a time as the list is scrolled, so that a
// database of any size opens and reloads as fast as a small one. Rows stay in ID order.
class TaxpayerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { IdColumn, NameColumn, PartnerColumn, TaxpayerTotalColumn, PartnerTotalColumn, ColumnCount };
    static constexpr int PageSize = 200;

    explicit TaxpayerModel(const QString &databaseFile, QObject *parent = nullptr);

    // Reads the rows shown again, at least a page, so that fresh values show where the list
    // stood. HostError on failure.
    void reload();
    // The first page of what the text finds. HostError on failure.
    void setSearch(const QString &text);
    // Reads on until the taxpayer's row, when the search finds it. Its row, or -1.
    // HostError on failure.
    int loadThrough(std::int64_t clientId);
    // Among the rows read so far; -1 when none is the taxpayer's.
    int rowOf(std::int64_t clientId) const;
    const TaxpayerRow &taxpayer(int row) const { return rows_.at(static_cast<size_t>(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A page asked for by the view could not be read; the list stops there.
    void fetchFailed(const QString &message);

private:
    void replace(std::vector<TaxpayerRow> rows, bool complete);
    void append(std::vector<TaxpayerRow> rows);
    std::optional<std::int64_t> lastId() const;

    QString databaseFile_;
    QString search_;
    std::vector<TaxpayerRow> rows_;
    bool complete_ = false; // every row the search finds has been read
};
