// SPDX-License-Identifier: MIT
#include "support/Office.h"

#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

QString Office::fileOf(const QString &table)
{
    // As offices' directories hold them: the extension in either case, or none.
    static const std::map<QString, QString> names = {
        {QStringLiteral("Belplichtige"), QStringLiteral("BELPLICHTIGE.DB")},
        {QStringLiteral("Pga_Durfkapitaal"), QStringLiteral("Pga_Durfkapitaal.db")},
        {QStringLiteral("Pga_DurfkapitaalAlg"), QStringLiteral("pga_durfkapitaalalg.db")},
        {QStringLiteral("Tot_Pga"), QStringLiteral("Tot_Pga.DB")},
        {QStringLiteral("B_Totalen"), QStringLiteral("B_Totalen.DB")},
        {QStringLiteral("P_Totalen"), QStringLiteral("P_Totalen")},
    };
    return names.at(table);
}

std::vector<std::pair<QString, const px::Table *>> Office::tables() const
{
    return {{QStringLiteral("Belplichtige"), &taxpayers}, {QStringLiteral("Pga_Durfkapitaal"), &lossLines},
            {QStringLiteral("Pga_DurfkapitaalAlg"), &share},  {QStringLiteral("Tot_Pga"), &totals},
            {QStringLiteral("B_Totalen"), &taxpayerEnd},       {QStringLiteral("P_Totalen"), &partnerEnd}};
}

void Office::write(const QString &dir) const
{
    for (const auto &[table, contents] : tables())
        px::write(dir, fileOf(table), *contents);
}

HostRun runHost(const QStringList &args, QProcessEnvironment env)
{
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DURF_HOST_PATH), args);
    HostRun run;
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << "the host did not finish: " << args.join(QLatin1Char(' ')).toStdString();
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

std::string driverName(Driver driver)
{
    switch (driver) {
    case Driver::Sqlite: return "Sqlite";
    }
    return "Unknown";
}

const std::vector<Driver> &drivers()
{
    static const std::vector<Driver> all = {Driver::Sqlite};
    return all;
}

struct ImportTarget::Connection {
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

ImportTarget::ImportTarget(Driver)
    : db_(std::make_unique<Connection>())
{
    EXPECT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkpath(QStringLiteral("office"));
    QFile aliases(aliasFile());
    EXPECT_TRUE(aliases.open(QIODevice::WriteOnly));
    aliases.write(QStringLiteral("[OVIX11]\nDRIVER=SQLITE\nPATH=%1\n").arg(dir_.path()).toUtf8());
    aliases.close();
    CreateDeclarationSchema(databaseFile());
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(databaseFile()).constData(), &db_->db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db_->db, 5000);
}

ImportTarget::~ImportTarget() = default;

QString ImportTarget::officeDir() const { return dir_.filePath(QStringLiteral("office")); }
QString ImportTarget::aliasFile() const { return dir_.filePath(QStringLiteral("aliases.ini")); }
QString ImportTarget::databaseFile() const { return dir_.filePath(QStringLiteral("ovix.sqlite")); }

HostRun ImportTarget::import(bool dryRun) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OVIX_ALIASES"), aliasFile());
    QStringList args{QStringLiteral("--import"), officeDir()};
    if (dryRun)
        args << QStringLiteral("--dry-run");
    return runHost(args, env);
}

std::vector<QVariantList> ImportTarget::rows(const QString &sql, const QVariantList &values)
{
    std::vector<QVariantList> out;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_->db, text.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db_->db);
        return out;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        if (v.isNull())
            sqlite3_bind_null(stmt, i + 1);
        else if (v.typeId() == QMetaType::QString)
            sqlite3_bind_text(stmt, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL: row.append(QVariant()); break;
            case SQLITE_INTEGER: row.append(qlonglong(sqlite3_column_int64(stmt, c))); break;
            case SQLITE_FLOAT: row.append(sqlite3_column_double(stmt, c)); break;
            default: row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
            }
        }
        out.push_back(row);
    }
    if (rc != SQLITE_DONE)
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db_->db);
    sqlite3_finalize(stmt);
    return out;
}

void ImportTarget::exec(const QString &sql, const QVariantList &values)
{
    rows(sql, values);
}

std::vector<QVariantList> ImportTarget::everything()
{
    std::vector<QVariantList> all;
    for (const char *table : {"Belplichtige", "Pga_Durfkapitaal", "Pga_DurfkapitaalAlg", "Tot_Pga", "B_Totalen", "P_Totalen"}) {
        for (QVariantList row : rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QLatin1String(table)))) {
            row.prepend(QString::fromLatin1(table));
            all.push_back(row);
        }
    }
    return all;
}
