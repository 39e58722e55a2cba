// SPDX-License-Identifier: MIT
#pragma once

// The data-aware controls over a real table: a temporary alias with one SQLite file holding
// a table of lines (description and amount), the table with its persistent fields, a data
// source, and a form to put the controls on. A second connection seeds and checks rows.

#include "PlainSql.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDriver.h"
#include "platform/db/Table.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TApplication.h"
#include "support/UiTestKit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class DataControlTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        previousFormats_ = formatSettings();
        formatSettings().decimalSeparator = QLatin1Char(',');
        formatSettings().thousandSeparator = QLatin1Char('.');
        previousAliases_ = qgetenv("OVIX_ALIASES");
        const QString aliasFile = dir_.filePath(QStringLiteral("aliases.ini"));
        QFile file(aliasFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write(QStringLiteral("[OVIX11]\nDRIVER=SQLITE\nPATH=%1\n").arg(dir_.path()).toUtf8());
        file.close();
        qputenv("OVIX_ALIASES", aliasFile.toUtf8());
        Session().closeDatabases();
        check_ = std::make_unique<PlainSql>(SqliteDriver::open(QDir(dir_.path()).filePath(databaseFileName()), true));
        check_->exec(QStringLiteral("CREATE TABLE Lines (ROW_KEY INTEGER PRIMARY KEY, "
                                       "OMSCHRIJVING VARCHAR(70), BEDRAG MONEY)"));
        Application->onException = [this](TComponent *, Exception &e) {
            errors << e.message();
            errorClasses << e.className();
            activeAtError = form ? form->activeControl() : nullptr;
        };
    }

    void TearDown() override
    {
        form.reset();
        table.reset();
        check_.reset();
        Session().closeDatabases();
        formatSettings() = previousFormats_;
        qputenv("OVIX_ALIASES", previousAliases_);
        UiTest::TearDown();
    }

    // Amounts in whole euros; a null QVariant leaves the amount empty.
    void seed(const QString &description, const QVariant &euros)
    {
        check_->exec(QStringLiteral("INSERT INTO Lines (OMSCHRIJVING, BEDRAG) VALUES (?, ?)"),
                     {description, euros.isNull() ? QVariant() : QVariant(euros.toLongLong() * 10000)});
    }

    // The rows as stored: description and amount in whole euros (null stays null).
    std::vector<std::pair<QString, QVariant>> stored()
    {
        std::vector<std::pair<QString, QVariant>> result;
        for (const QVariantList &row : check_->rows(QStringLiteral("SELECT OMSCHRIJVING, BEDRAG FROM Lines ORDER BY ROW_KEY"))) {
            const QVariant &amount = row.at(1);
            result.emplace_back(row.at(0).toString(), amount.isNull() ? QVariant() : QVariant(amount.toLongLong() / 10000));
        }
        return result;
    }

    // The table with its two fields, opened, and its data source.
    void openTable()
    {
        table = std::make_unique<TTable>();
        table->setName(QStringLiteral("Lines"));
        table->setDatabaseName(QStringLiteral("OVIX11"));
        table->setTableName(QStringLiteral("Lines"));
        description = new TStringField(table.get());
        description->setFieldName(QStringLiteral("OMSCHRIJVING"));
        description->setSize(70);
        description->setDataSet(table.get());
        amount = new TCurrencyField(table.get());
        amount->setFieldName(QStringLiteral("BEDRAG"));
        amount->setDisplayFormat(QStringLiteral("#,0"));
        amount->setDataSet(table.get());
        source = new TDataSource(table.get());
        source->setDataSet(table.get());
        table->open();
    }

    QTemporaryDir dir_;
    std::unique_ptr<PlainSql> check_;
    FormatSettings previousFormats_;
    QByteArray previousAliases_;

    std::unique_ptr<TTable> table;
    TStringField *description = nullptr;
    TCurrencyField *amount = nullptr;
    TDataSource *source = nullptr;
    QStringList errors;
    QStringList errorClasses;
    TControl *activeAtError = nullptr;
};

// A grid of 400 x 200 on a form, bound to the lines (description and amount) with the given
// options (else its own), shown and focused, and a second control below it to move the focus to.
class DataGridTest : public DataControlTest {
protected:
    void makeGrid(std::optional<TDBGridOptions> options = std::nullopt)
    {
        openTable();
        makeForm();
        form->setClientWidth(500);
        form->setClientHeight(300);
        grid = new TDBGrid(form.get());
        grid->setParent(form.get());
        grid->setBounds(0, 0, 400, 200);
        if (options)
            grid->setOptions(*options);
        grid->setDefaultRowHeight(20);
        grid->setDataSource(source);
        TColumn *c0 = grid->columns().add();
        c0->setFieldName(QStringLiteral("OMSCHRIJVING"));
        c0->setWidth(250);
        TColumn *c1 = grid->columns().add();
        c1->setFieldName(QStringLiteral("BEDRAG"));
        c1->setWidth(100);
        other = new TestEdit(form.get(), form.get(), QRect(0, 250, 120, 24));
        ASSERT_TRUE(showActive(*form));
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == grid; }));
    }

    TDBGrid *grid = nullptr;
    TestEdit *other = nullptr;
};
