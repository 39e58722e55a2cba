// SPDX-License-Identifier: MIT
#include "TaxpayerWindow.h"

#include "HostDatabase.h"
#include "HostError.h"
#include "HostTables.h"
#include "ModuleLibrary.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { IdColumn, NameColumn, PartnerColumn, TaxpayerTotalColumn, PartnerTotalColumn, ColumnCount };

QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    return item;
}

QString total(const std::optional<std::int64_t> &value)
{
    return value ? wholeEuros(*value) : QString();
}

// What a visit came to, in words: the module hands back who declares.
QString visitOutcome(const QString &who, int result)
{
    switch (result) {
    case 1:
        return QStringLiteral("Durfkapitaal voor %1 is gesloten; aangegeven door de belastingplichtige.").arg(who);
    case 2:
        return QStringLiteral("Durfkapitaal voor %1 is gesloten; aangegeven door de fiscaal partner.").arg(who);
    case -1:
        return QStringLiteral("Durfkapitaal voor %1 is gesloten zonder uitkomst.").arg(who);
    default:
        return QStringLiteral("Durfkapitaal voor %1 is gesloten met een onbekende uitkomst (%2).").arg(who).arg(result);
    }
}

} // namespace

TaxpayerWindow::TaxpayerWindow(ModuleLibrary &module, const QString &databaseFile)
    : module_(module), databaseFile_(databaseFile)
{
    setObjectName(QStringLiteral("TaxpayerWindow"));
    setWindowTitle(QStringLiteral("Durfkapitaal - belastingplichtigen"));
    resize(900, 380);

    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("taxpayers"));
    table_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Naam"), QStringLiteral("Fiscaal partner"),
                                       QStringLiteral("Eindtotaal belastingplichtige"),
                                       QStringLiteral("Eindtotaal partner")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);

    // Which of possibly several databases the list and the module work on.
    auto *database = new QLabel(QStringLiteral("Database %1: %2").arg(HostAlias, QDir::toNativeSeparators(databaseFile)), this);
    database->setObjectName(QStringLiteral("database"));
    database->setTextInteractionFlags(Qt::TextSelectableByMouse);

    openButton_ = new QPushButton(QStringLiteral("Durfkapitaal openen"), this);
    openButton_->setObjectName(QStringLiteral("open"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(database);
    layout->addWidget(table_);
    layout->addWidget(openButton_, 0, Qt::AlignRight);
    layout->addWidget(status_);

    // Enter on a row and a double click both activate it.
    connect(table_, &QAbstractItemView::activated, this, [this] { dispatch::guarded([this] { openSelected(); }); });
    connect(openButton_, &QPushButton::clicked, this, [this] { dispatch::guarded([this] { openSelected(); }); });
}

void TaxpayerWindow::reload()
{
    const std::int64_t keep = selectedClient();
    const std::vector<TaxpayerRow> rows = readTaxpayers(databaseFile_);
    table_->setRowCount(static_cast<int>(rows.size()));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TaxpayerRow &row = rows[static_cast<size_t>(r)];
        table_->setItem(r, IdColumn, cell(QString::number(row.id), right));
        table_->setItem(r, NameColumn, cell(row.name));
        table_->setItem(r, PartnerColumn, cell(row.fiscalPartner == QLatin1String("J") ? QStringLiteral("ja") : QStringLiteral("nee")));
        table_->setItem(r, TaxpayerTotalColumn, cell(total(row.taxpayerTotal), right));
        table_->setItem(r, PartnerTotalColumn, cell(total(row.partnerTotal), right));
    }
    if (keep > 0)
        selectClient(keep);
    if (table_->currentRow() < 0 && table_->rowCount() > 0)
        table_->selectRow(0);
    openButton_->setEnabled(table_->rowCount() > 0);
}

int TaxpayerWindow::rowOf(std::int64_t clientId) const
{
    for (int r = 0; r < table_->rowCount(); ++r)
        if (table_->item(r, IdColumn)->text().toLongLong() == clientId)
            return r;
    return -1;
}

void TaxpayerWindow::selectClient(std::int64_t clientId)
{
    if (const int r = rowOf(clientId); r >= 0)
        table_->selectRow(r);
}

std::int64_t TaxpayerWindow::selectedClient() const
{
    const int r = table_->currentRow();
    if (r < 0 || !table_->item(r, IdColumn))
        return 0;
    return table_->item(r, IdColumn)->text().toLongLong();
}

int TaxpayerWindow::rowCount() const
{
    return table_->rowCount();
}

int TaxpayerWindow::openSelected()
{
    const std::int64_t id = selectedClient();
    return id > 0 ? openClient(id) : -1;
}

QPoint TaxpayerWindow::anchorPosition(Anchor anchor) const
{
    if (anchor == Anchor::Window)
        return frameGeometry().topLeft();
    const QScreen *shownOn = screen();
    return shownOn ? shownOn->availableGeometry().topLeft() : QPoint();
}

int TaxpayerWindow::openClient(std::int64_t clientId, Anchor anchor)
{
    const int row = rowOf(clientId);
    const QString name = row >= 0 ? table_->item(row, NameColumn)->text() : QString();
    if (!ModuleLibrary::takes(clientId)) {
        const QString refusal = ModuleLibrary::refusal(clientId, name);
        status_->setText(refusal);
        QMessageBox::warning(this, QStringLiteral("Durfkapitaal"), refusal);
        return -1;
    }
    const QPoint at = anchorPosition(anchor);
    const int result = module_.open(clientId, winId(), at.x(), at.y());
    const QString who = name.isEmpty() ? QStringLiteral("belastingplichtige %1").arg(clientId)
                                       : QStringLiteral("%1 (%2)").arg(name).arg(clientId);
    status_->setText(visitOutcome(who, result));
    try {
        reload();
    } catch (const HostError &e) {
        QMessageBox::warning(this, windowTitle(), e.message());
    }
    return result;
}
