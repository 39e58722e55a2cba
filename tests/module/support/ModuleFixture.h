// SPDX-License-Identifier: MIT
#pragma once

#include "PlainSql.h"
#include "TestDatabase.h"
#include "TestDrivers.h"
#include "TestKit.h"
#include "platform/testing/RecordingDialogs.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

class QWidget;
class SqlDriver;
class TFrm_Hoofd;

// Money as the tables store it: whole ten-thousandths of a euro.
inline qint64 money(double euros) { return static_cast<qint64>(euros * 10000.0 + (euros < 0 ? -0.5 : 0.5)); }

// A fresh database for every test (an SQLite file, or a schema of its own on the test run's
// PostgreSQL server), with the data module and (on request) the main form.
//
// SetUp makes a temporary directory holding the alias file (OVIX_ALIASES, alias OVIX11), the
// registry file (OVIX_REGISTRY, without a WindowInfo key unless a test writes one: the form
// then takes the screen's size) and the database with the declaration schema; creates DataModule1 when the
// process has none yet; installs a recording dialog service; and gives the taxpayer table one
// row, ID = clientId(), unless the test calls noTaxpayer() before openForm().
// TearDown closes a form still shown, closes every table and fails the test when dialog
// answers were queued but not used.
class ModuleFixture : public ::testing::Test {
protected:
    ModuleFixture();
    ~ModuleFixture() override;
    void SetUp() override;
    void TearDown() override;

    // SQLite unless the suite runs on each driver (OnEachDriver of TestDrivers.h).
    virtual DbDriver driver() const { return DbDriver::Sqlite; }
    bool onPostgres() const { return driver() == DbDriver::Postgres; }
    // The alias file's section for the test's database.
    QString aliasSection() const { return database_->aliasSection(); }
    // A new plain connection to the test's database.
    std::shared_ptr<SqlDriver> connect() const { return database_->connect(); }

    // The taxpayer of the visit.
    static constexpr int clientId() { return 7; }
    // Another taxpayer whose rows must never show.
    static constexpr int otherClientId() { return 8; }

    // Rewrites the alias file with these settings added to the server's connection string
    // (throughPort(proxy.port()) sends the module's connections through a WireProxy);
    // PostgreSQL only.
    void addToAliasConnection(const QString &settings);

    // SQLite only.
    QString databaseFile() const { return database_->databaseFile(); }
    QString directory() const { return dir_.path(); }
    PlainSql &db() { return *db_; }
    RecordingDialogs &dialogs() { return *dialogs_; }

    // Replaces the registry file's contents (export syntax, first line included).
    void writeRegistry(const QString &text);
    // Writes the WindowInfo key with these dword values.
    void writeWindowInfo(int left, int top, int width, int height, int tabHeight = 30);

    // Seeding, plain SQL. Amounts in euros; std::nullopt stores NULL.
    void addTaxpayer(int id, const QString &fiscalPartner = QStringLiteral("N"),
                     const QString &name = QStringLiteral("Jansen"));
    void noTaxpayer() { seedTaxpayer_ = false; }
    void addLossLine(int id, const QString &description, std::optional<double> amount);
    void addShare(int id, std::optional<double> percent);
    void addTotals(int id, std::optional<double> durfkapitaal = std::nullopt);
    void addEndTotals(int id, std::optional<double> taxpayer, std::optional<double> partner);

    // Written per product, run on the second connection. After each `event` (INSERT, UPDATE)
    // of a row of `table` the database runs `statement`, plain SQL without values.
    void afterRowWrite(const QString &table, const QString &event, const QString &statement);
    // Every `event` of a row of `table` is refused with `message`.
    void refuseRowWrites(const QString &table, const QString &event, const QString &message);
    // Another program holds the database's write lock until releaseDatabase().
    void holdDatabase();
    void releaseDatabase();
    // The engine's own words for a lock held elsewhere that outlasted the wait.
    QString lockedMessage() const;

    // What is stored, read on the second connection. Empty optional: NULL or no row.
    std::optional<double> storedTotal(int id);
    std::optional<double> endTotalTaxpayer(int id);
    std::optional<double> endTotalPartner(int id);
    int lossLineCount(int id);
    // (description, amount) of a taxpayer's loss lines in the order they were stored.
    std::vector<std::pair<QVariant, QVariant>> lossLines(int id);
    int shareRowCount(int id);
    std::optional<double> storedShare(int id);

    // The host's main window (shown), whose handle the visit hides and restores.
    QWidget *hostWindow() const { return host_.get(); }

    // Creates the form as a host call does: Frm_Hoofd, its creation code, then the call
    // context (ClientId = id, DeclarantCode 1, HostWindow, anchor (100, 50)).
    TFrm_Hoofd *createForm(int id = clientId());
    // Creates the form (when none is made yet) and shows it modally; body runs inside the
    // modal loop once the form is active. A body that leaves the form open is fine: the
    // form is ended without its close handling after body returns, and runModal reports
    // whether body closed it itself. Returns true when the form closed through its own
    // close handling.
    bool runModal(const std::function<void(TFrm_Hoofd &)> &body);

    // Seeds the taxpayer row (when wanted) and returns the form created for clientId().
    TFrm_Hoofd *openForm();

    // Whether all six tables of the data module are closed (as between visits).
    static bool allTablesClosed();
    // Inside body: a mouse click on the tab of that page, as the user changes page.
    static void clickTab(TFrm_Hoofd &form, int page);
    // Inside body: a mouse click in the middle of a widget.
    static void click(QWidget *widget);
    // Inside body: the close button of the title bar (the window system's close request).
    static void pressCloseButton(TFrm_Hoofd &form);

private:
    QTemporaryDir dir_;
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<PlainSql> db_;
    std::unique_ptr<RecordingDialogs> dialogs_;
    std::unique_ptr<QWidget> host_;
    QByteArray oldAliases_;
    QByteArray oldRegistry_;
    int triggers_ = 0;
    bool seedTaxpayer_ = true;
    bool taxpayerSeeded_ = false;
};
