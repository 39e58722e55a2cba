// SPDX-License-Identifier: MIT
#pragma once

#include "support/ParadoxWriter.h"
#include "PlainSql.h"
#include "TestDatabase.h"
#include "TestDrivers.h"
#include "TestKit.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <string>
#include <vector>


// An office's six tables as the desktop engine kept them, with the fields and types the
// module requires, each written to its own file under the name (and case) an office's
// directory might hold it.
struct Office {
    px::Table taxpayers{{px::autoInc("ID"), px::alpha("CORRESP_NAAM", 30), px::alpha("P_NAAM", 30),
                         px::alpha("FISCAAL_PARTNER", 1)}};
    px::Table lossLines{{px::longInt("ID"), px::alpha("OMSCHRIJVING", 70), px::money("BEDRAG"), px::alpha("AANGEVER", 1)}};
    px::Table share{{px::longInt("ID"), px::money("AANDEELPARTNER"), px::alpha("AANGEVER", 1)}};
    px::Table totals{{px::longInt("ID"), px::money("DURFKAPITAAL")}};
    px::Table taxpayerEnd{{px::longInt("ID"), px::money("PGA_DURFKAPITAAL")}};
    px::Table partnerEnd{{px::longInt("ID"), px::money("PGA_DURFKAPITAAL")}};

    // The files' names in the directory.
    static QString fileOf(const QString &table);
    // Every table with its file name.
    std::vector<std::pair<QString, const px::Table *>> tables() const;
    void write(const QString &dir) const;
};

inline px::Value text(const char *latin1OrCodePageBytes) { return QByteArray(latin1OrCodePageBytes); }
inline px::Value number(std::int64_t v) { return v; }
inline px::Value amount(double v) { return v; }
inline const px::Value null = px::Null{};

// The built durfkapitaal-host, run with args in env (Qt's offscreen platform added).
inline ProgramRun runHost(const QStringList &args, QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return runProgram(QStringLiteral(DURF_HOST_PATH), args, env);
}

// A fresh alias with the declaration schema on the driver's engine (an SQLite file, or a
// schema of its own on the test run's PostgreSQL server), a directory for the office's
// files, and plain SQL on a connection of its own to check what was written.
class ImportTarget {
public:
    explicit ImportTarget(DbDriver driver);
    ~ImportTarget();

    DbDriver driver() const { return driver_; }
    QString officeDir() const;
    QString aliasFile() const;

    // durfkapitaal-host --import officeDir() [--dry-run], on this alias.
    ProgramRun import(bool dryRun = false) const;
    // Plain SQL on the alias's database.
    std::vector<QVariantList> rows(const QString &sql, const QVariantList &values = {}) { return db_->rows(sql, values); }
    void exec(const QString &sql, const QVariantList &values = {}) { db_->exec(sql, values); }
    // The rows of all six tables, in the order they are stored: what an import that was
    // refused must leave as it was.
    std::vector<QVariantList> everything();
    // The database refuses to add a row with this ID to the table, with this message.
    void refuseInsert(const QString &table, int id, const QString &message);

private:
    DbDriver driver_;
    QTemporaryDir dir_;
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<PlainSql> db_;
};
