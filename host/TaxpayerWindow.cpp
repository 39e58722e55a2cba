// SPDX-License-Identifier: MIT
#include "TaxpayerWindow.h"

#include "HostDatabase.h"
#include "HostError.h"
#include "HostTables.h"
#include "ModuleLibrary.h"
#include "TaxpayerModel.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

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
    : module_(module), databaseFile_(databaseFile), model_(new TaxpayerModel(databaseFile, this))
{
    setObjectName(QStringLiteral("TaxpayerWindow"));
    setWindowTitle(QStringLiteral("Durfkapitaal - belastingplichtigen"));
    resize(900, 380);
}

void TaxpayerWindow::setVisible(bool visible)
{
    if (visible)
        makeContent();
    QWidget::setVisible(visible);
}

void TaxpayerWindow::makeContent()
{
    if (table_)
        return;
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setClearButtonEnabled(true);
    auto *searchLabel = new QLabel(QStringLiteral("&Zoeken (naam of nummer):"), this);
    searchLabel->setBuddy(search_);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("taxpayers"));
    table_->setModel(model_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    // Every row as high as the first: the view then never measures the rows it does not show.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Columns fit the rows on the screen, not every row read: reading the list again then
    // costs the same however far it was scrolled.
    table_->horizontalHeader()->setResizeContentsPrecision(0);
    table_->horizontalHeader()->setSectionResizeMode(TaxpayerModel::NameColumn, QHeaderView::Stretch);

    // Which of possibly several databases the list and the module work on.
    auto *database = new QLabel(QStringLiteral("Database %1: %2").arg(HostAlias, QDir::toNativeSeparators(databaseFile_)), this);
    database->setObjectName(QStringLiteral("database"));
    database->setTextInteractionFlags(Qt::TextSelectableByMouse);

    openButton_ = new QPushButton(QStringLiteral("Durfkapitaal openen"), this);
    openButton_->setObjectName(QStringLiteral("open"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(search_, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(database);
    layout->addLayout(searchRow);
    layout->addWidget(table_);
    layout->addWidget(openButton_, 0, Qt::AlignRight);
    layout->addWidget(status_);

    // Enter on a row and a double click both activate it.
    connect(table_, &QAbstractItemView::activated, this, [this] { dispatch::guarded([this] { openSelected(); }); });
    connect(openButton_, &QPushButton::clicked, this, [this] { dispatch::guarded([this] { openSelected(); }); });
    // Enter in the search opens what it found and is selected.
    connect(search_, &QLineEdit::returnPressed, this, [this] { dispatch::guarded([this] { openSelected(); }); });
    search_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString &text) { dispatch::guarded([this, &text] { search(text); }); });
    connect(model_, &TaxpayerModel::fetchFailed, status_, &QLabel::setText);
    // The view reads on at its bottom by itself; at its top, or on its first row, this does.
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value == table_->verticalScrollBar()->minimum())
            fetchEarlier();
    });
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (table_->currentIndex().row() == 0)
            fetchEarlier();
    });
}

bool TaxpayerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QCoreApplication::sendEvent(table_, event);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TaxpayerWindow::reload()
{
    makeContent();
    const std::int64_t keep = selectedClient();
    const int top = table_->rowAt(0);
    if (top < 0) {
        model_->reload();
        restoreSelection(keep);
        return;
    }
    // The rows on the screen, the selected one and a screen on either side: what the user
    // sees again at once, whatever was read before.
    int bottom = table_->rowAt(table_->viewport()->height() - 1);
    if (bottom < 0)
        bottom = model_->rowCount() - 1;
    const int screen = bottom - top + 1;
    const int current = table_->currentIndex().row();
    const int first = (current >= 0 ? std::min(top, current) : top) - screen;
    const int last = std::max(bottom, current) + screen;
    const std::int64_t topId = model_->taxpayer(top).id;
    model_->reload(first, last);
    const int topRow = model_->rowOf(topId);
    if (topRow >= 0)
        table_->scrollTo(model_->index(topRow, TaxpayerModel::IdColumn), QAbstractItemView::PositionAtTop);
    restoreSelection(keep);
}

void TaxpayerWindow::search(const QString &text)
{
    const std::int64_t keep = selectedClient();
    try {
        model_->setSearch(text);
        restoreSelection(keep);
    } catch (const HostError &e) {
        status_->setText(e.message());
    }
}

void TaxpayerWindow::restoreSelection(std::int64_t clientId)
{
    // Only among the rows read: a reload keeps the selected row, and a new search should not
    // read on through everything it finds to reach the taxpayer selected before.
    selectRow(clientId > 0 ? model_->rowOf(clientId) : -1);
    if (!table_->currentIndex().isValid() && model_->rowCount() > 0)
        table_->selectRow(0);
    openButton_->setEnabled(model_->rowCount() > 0);
}

bool TaxpayerWindow::selectClient(std::int64_t clientId)
{
    makeContent();
    if (!model_->loadAround(clientId))
        return false;
    selectRow(model_->rowOf(clientId));
    openButton_->setEnabled(true);
    return true;
}

void TaxpayerWindow::fetchEarlier()
{
    if (!model_->canFetchEarlier())
        return;
    const int top = std::max(table_->rowAt(0), 0);
    const int added = model_->fetchEarlier();
    if (added == 0)
        return;
    // The scroll range must know the new rows before the view can stay on the same ones.
    table_->doItemsLayout();
    table_->scrollTo(model_->index(top + added, TaxpayerModel::IdColumn), QAbstractItemView::PositionAtTop);
}

void TaxpayerWindow::selectRow(int row)
{
    if (row < 0)
        return;
    table_->selectRow(row);
    table_->scrollTo(model_->index(row, TaxpayerModel::IdColumn));
}

std::int64_t TaxpayerWindow::selectedClient() const
{
    if (!table_)
        return 0;
    const QModelIndex current = table_->currentIndex();
    return current.isValid() ? model_->taxpayer(current.row()).id : 0;
}

int TaxpayerWindow::rowCount() const
{
    return model_->rowCount();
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
    if (!ModuleLibrary::takes(clientId)) {
        makeContent();
        // The name, when it is found, shows that the whole ID was looked up.
        showClient(clientId, false);
        const QString refusal = ModuleLibrary::refusal(clientId, nameOf(clientId));
        status_->setText(refusal);
        QMessageBox::warning(this, QStringLiteral("Durfkapitaal"), refusal);
        return -1;
    }
    const int result = visit(clientId, anchor);
    makeContent();
    try {
        showClient(clientId, true);
    } catch (const HostError &e) {
        QMessageBox::warning(this, windowTitle(), e.message());
    }
    // Back on the taxpayer just visited, so Down and Enter go on to the next one. The window
    // may not be shown yet (a visit from the command line): it then opens with the focus there.
    table_->setFocus(Qt::OtherFocusReason);
    if (isVisible())
        activateWindow();
    const QString name = nameOf(clientId);
    const QString who = name.isEmpty() ? QStringLiteral("belastingplichtige %1").arg(clientId)
                                       : QStringLiteral("%1 (%2)").arg(name).arg(clientId);
    status_->setText(visitOutcome(who, result));
    return result;
}

int TaxpayerWindow::visit(std::int64_t clientId, Anchor anchor)
{
    const QPoint at = anchorPosition(anchor);
    return module_.open(clientId, winId(), at.x(), at.y());
}

void TaxpayerWindow::showClient(std::int64_t clientId, bool fresh)
{
    if (model_->rowOf(clientId) >= 0) {
        if (fresh)
            reload();
    } else if (!selectClient(clientId)) {
        reload();
    }
}

QString TaxpayerWindow::nameOf(std::int64_t clientId) const
{
    const int row = model_->rowOf(clientId);
    return row >= 0 ? model_->taxpayer(row).name : QString();
}
