// SPDX-License-Identifier: MIT
#pragma once

#include "HostTables.h"

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <vector>

// The taxpayers a search finds, read a page at a time as the list is scrolled either way, so
// that a database of any size opens, jumps to a taxpayer and reloads as fast as a small one.
// The rows read are one unbroken stretch of what the search finds, in ID order.
class TaxpayerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { IdColumn, NameColumn, PartnerColumn, TaxpayerTotalColumn, PartnerTotalColumn, ColumnCount };
    static constexpr int PageSize = 200;

    explicit TaxpayerModel(const QString &databaseFile, QObject *parent = nullptr);

    // Reads rows firstRow to lastRow (-1: the last) again, so that fresh values show where the
    // list stood; the rows read before and after them are let go, to be read again as the list
    // is scrolled. Nothing read yet reads the first page. HostError on failure.
    void reload(int firstRow = 0, int lastRow = -1);
    // The first page of what the text finds. HostError on failure.
    void setSearch(const QString &text);
    // Whether the search finds the taxpayer. When it is not among the rows read, the rows
    // become the page from it on and half a page before it; otherwise they stay as they were.
    // HostError on failure.
    bool loadAround(std::int64_t clientId);
    // Among the rows read so far; -1 when none is the taxpayer's.
    int rowOf(std::int64_t clientId) const;
    const TaxpayerRow &taxpayer(int row) const { return rows_.at(static_cast<size_t>(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // The same before the first row read; fetchEarlier returns how many rows it put in front.
    bool canFetchEarlier() const;
    int fetchEarlier();

signals:
    // A page asked for by the view could not be read; the list reads no further pages until
    // it is read again.
    void fetchFailed(const QString &message);

private:
    void replace(std::vector<TaxpayerRow> rows, bool atStart, bool atEnd);
    // Nothing when the read fails.
    std::vector<TaxpayerRow> readPage(const TaxpayerQuery &query);
    void insert(int at, std::vector<TaxpayerRow> rows);

    QString databaseFile_;
    QString search_;
    std::vector<TaxpayerRow> rows_;
    bool atStart_ = true; // the search finds nothing before the first row
    bool atEnd_ = false;  // nor after the last
    bool failed_ = false;
};
