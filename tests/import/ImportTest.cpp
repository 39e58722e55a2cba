// SPDX-License-Identifier: MIT
// durfkapitaal-host --import on an office's Paradox files made by the tests, checked with
// plain SQL on the database the alias names.
#include "support/Office.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Writes an office's Paradox tables to a directory, runs the import on them and compares the exit
// code, the output and the rows the database then holds. Most tests start from smallOffice; the
// refusals first spoil it in one way and then demand that the database is the same before and
// after. The server test starts the host process itself, because it has to act while the import is
// still running. This printer stands at global scope beside QVariant, where gtest finds it, and
// lets a failed comparison of rows show NULL apart from an empty text.
void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << (v.isNull() ? std::string("NULL") : v.toString().toStdString());
}

namespace {

using Rows = std::vector<QVariantList>;
// An invalid QVariant, put in the expected rows where a column must be NULL.
const QVariant Null;

// Changes nothing in the number: it marks a figure as ten-thousandths and makes it a qlonglong,
// whatever the literal's own type. 12500 euros is raw(125000000).
qlonglong raw(qlonglong tenThousandths) { return tenThousandths; }

// Two taxpayers with a row in every table, the second with every column but ID empty.
Office smallOffice()
{
    // Just the records are filled in; the field lists are there from Office's own construction,
    // and the refusals below change them by index.
    Office o;
    o.taxpayers.records = {{number(1), text("J. de Vries"), text("A. Bakker"), text("J")}, {number(2), null, null, null}};
    o.lossLines.records = {{number(1), text("Zaaigoed BV"), amount(12500), text("1")},
                           {number(2), text("Groeifonds"), amount(800), text("1")}};
    o.share.records = {{number(1), amount(40), text("1")}};
    o.totals.records = {{number(1), amount(12500)}, {number(2), amount(800)}};
    // The figures agree with each other: with a partner's share of 40, the 12500 of taxpayer 1
    // splits into 7500 and 5000. Taxpayer 2 has no share row, so the whole 800 stays with the
    // taxpayer.
    o.taxpayerEnd.records = {{number(1), amount(7500)}, {number(2), amount(800)}};
    o.partnerEnd.records = {{number(1), amount(5000)}, {number(2), amount(0)}};
    return o;
}

class Import : public ::testing::TestWithParam<DbDriver> {
protected:
    // gtest builds a new fixture for each test, so each one has a target of its own for the driver
    // in its parameter.
    ImportTarget target{GetParam()};
};

TEST_P(Import, EveryTableComesOverWithItsValuesExactly)
{
    Office o;
    // Text in the table's code page (1252) with accents, NULL in every column but ID, the
    // largest IDs, negative and extreme money.
    o.taxpayers.records = {{number(1), text("J. de Vri\xebs"), text("A. B\xe9k\xe9r"), text("J")},
                           {number(2), null, null, null},
                           {number(2147483647), text("Grootste ID"), text(""), text("N")}};
    // In code page 1252 the byte e9 is é and 80 is the euro sign. The 70 x's further down are as
    // long as OMSCHRIJVING may be.
    o.lossLines.records = {{number(1), text("Caf\xe9 Zaaigoed \x80 BV"), amount(12500), text("1")},
                           {number(1), text("Lening"), amount(-3250.1234), text("2")},
                           {number(1), null, null, null},
                           {number(2), text("Extreem"), amount(99999999999.9999), text("1")},
                           {number(2), text("Extreem negatief"), amount(-99999999999.9999), text("1")},
                           {number(2147483647), QByteArray(70, 'x'), amount(0.0001), text("1")}};
    o.share.records = {{number(1), amount(40), text("1")}, {number(2), null, null}, {number(2147483647), amount(-12.5), text("1")}};
    // 12500 - 3250.1234 = 9249.8766, the sum of taxpayer 1's two amounts.
    o.totals.records = {{number(1), amount(9249.8766)}, {number(2), null}};
    // The suite's end-total tables hold the columns of every module; only this one's is taken.
    o.taxpayerEnd.fields = {px::longInt("ID"), {"PGA_ANDERS", px::Number, 8}, px::money("PGA_DURFKAPITAAL"), {"GEWIJZIGD", px::Date, 4}};
    // The wanted amount stands between two columns of other modules, so a column taken by its
    // position would show: 17.5 would arrive in place of 5550. The date is given as four raw bytes
    // with their length.
    o.taxpayerEnd.records = {{number(1), amount(17.5), amount(5550), QByteArray("\x80\x0a\x0b\x0c", 4)},
                             {number(2), null, null, null}};
    // 5550 and 3700 are 60 % and 40 % of 9249.8766 (5549.93 and 3699.95) in whole euros.
    o.partnerEnd.records = {{number(1), amount(3700)}, {number(2), null}};
    o.write(target.officeDir());

    const ProgramRun run = target.import();
    // Ends the test here when the import failed, since the row checks below would then add nothing
    // but noise.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The last line is the sum of the six before it: 3 + 6 + 3 + 2 + 2 + 2 = 18. A record with
    // nothing but its ID counts too.
    for (const char *line : {"Belplichtige: 3 records", "Pga_Durfkapitaal: 6 records", "Pga_DurfkapitaalAlg: 3 records",
                             "Tot_Pga: 2 records", "B_Totalen: 2 records", "P_Totalen: 2 records", "18 records geïmporteerd"})
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(line))) << line << " not in:\n" << run.out.toStdString();

    // The third taxpayer's P_NAAM was written as an empty text and is expected as NULL: the
    // Paradox reader makes no difference between the two.
    EXPECT_EQ(target.rows(QStringLiteral("SELECT ID, CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER FROM Belplichtige ORDER BY ID")),
              (Rows{{1, QStringLiteral("J. de Vriës"), QStringLiteral("A. Békér"), QStringLiteral("J")},
                    {2, Null, Null, Null},
                    {2147483647, QStringLiteral("Grootste ID"), Null, QStringLiteral("N")}}));
    // An ID has several lines here, so ROW_KEY gives the order, which must be that of the records
    // in the file. Amounts are expected times 10000: -3250.1234 becomes -32501234.
    EXPECT_EQ(target.rows(QStringLiteral("SELECT ID, OMSCHRIJVING, BEDRAG, AANGEVER FROM Pga_Durfkapitaal ORDER BY ROW_KEY")),
              (Rows{{1, QStringLiteral("Café Zaaigoed € BV"), raw(125000000), QStringLiteral("1")},
                    {1, QStringLiteral("Lening"), raw(-32501234), QStringLiteral("2")},
                    {1, Null, Null, Null},
                    {2, QStringLiteral("Extreem"), raw(999999999999999), QStringLiteral("1")},
                    {2, QStringLiteral("Extreem negatief"), raw(-999999999999999), QStringLiteral("1")},
                    {2147483647, QString(70, QLatin1Char('x')), raw(1), QStringLiteral("1")}}));
    EXPECT_EQ(target.rows(QStringLiteral("SELECT ID, AANDEELPARTNER, AANGEVER FROM Pga_DurfkapitaalAlg ORDER BY ROW_KEY")),
              (Rows{{1, raw(400000), QStringLiteral("1")}, {2, Null, Null}, {2147483647, raw(-125000), QStringLiteral("1")}}));
    EXPECT_EQ(target.rows(QStringLiteral("SELECT ID, DURFKAPITAAL FROM Tot_Pga ORDER BY ROW_KEY")),
              (Rows{{1, raw(92498766)}, {2, Null}}));
    EXPECT_EQ(target.rows(QStringLiteral("SELECT ID, PGA_DURFKAPITAAL FROM B_Totalen ORDER BY ROW_KEY")),
              (Rows{{1, raw(55500000)}, {2, Null}}));
    EXPECT_EQ(target.rows(QStringLiteral("SELECT ID, PGA_DURFKAPITAAL FROM P_Totalen ORDER BY ROW_KEY")),
              (Rows{{1, raw(37000000)}, {2, Null}}));
    // Money is stored as whole ten-thousandths, never as a binary fraction (which the
    // comparisons above would take for the same number).
    for (const QVariantList &row : target.rows(QStringLiteral("SELECT BEDRAG FROM Pga_Durfkapitaal WHERE BEDRAG IS NOT NULL")))
        EXPECT_EQ(row.front().typeId(), QMetaType::LongLong) << row.front().toString().toStdString();
}

TEST_P(Import, AddsToTheTaxpayersAlreadyThere)
{
    // ID 50 does not occur in smallOffice, so these rows do not clash with the import and must
    // still be there after it.
    target.exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM) VALUES (50, 'Al aanwezig')"));
    target.exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG) VALUES (50, 'Eigen regel', 10000)"));
    smallOffice().write(target.officeDir());

    const ProgramRun run = target.import();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(target.rows(QStringLiteral("SELECT ID, CORRESP_NAAM FROM Belplichtige ORDER BY ID")),
              (Rows{{1, QStringLiteral("J. de Vries")}, {2, Null}, {50, QStringLiteral("Al aanwezig")}}));
    // The line of taxpayer 50 comes first because it was inserted before the import; the imported
    // ones follow in file order.
    EXPECT_EQ(target.rows(QStringLiteral("SELECT ID, OMSCHRIJVING FROM Pga_Durfkapitaal ORDER BY ROW_KEY")),
              (Rows{{50, QStringLiteral("Eigen regel")}, {1, QStringLiteral("Zaaigoed BV")}, {2, QStringLiteral("Groeifonds")}}));
}

TEST_P(Import, ATaxpayerAddedAfterwardsGetsTheNextId)
{
    smallOffice().write(target.officeDir());
    const ProgramRun run = target.import();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // No ID is given, so the database picks one. A counter that had not followed the imported IDs
    // would come up with 1 or 2, which are taken.
    target.exec(QStringLiteral("INSERT INTO Belplichtige (CORRESP_NAAM) VALUES ('Nieuw')"));
    EXPECT_EQ(target.rows(QStringLiteral("SELECT ID, CORRESP_NAAM FROM Belplichtige ORDER BY ID")),
              (Rows{{1, QStringLiteral("J. de Vries")}, {2, Null}, {3, QStringLiteral("Nieuw")}}));
}

TEST_P(Import, DryRunReportsTheCountsAndWritesNothing)
{
    smallOffice().write(target.officeDir());
    // The argument asks for the dry run: the same reading and counting, with nothing stored.
    const ProgramRun run = target.import(true);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const char *line : {"Belplichtige: 2 records", "Pga_Durfkapitaal: 2 records", "Pga_DurfkapitaalAlg: 1 records",
                             "Tot_Pga: 2 records", "B_Totalen: 2 records", "P_Totalen: 2 records", "er is niets geschreven"})
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(line))) << line << " not in:\n" << run.out.toStdString();
    // Looks at the whole database and not at one table, so a row left behind in a side table is
    // noticed as well.
    EXPECT_TRUE(target.everything().empty());

    // It checks what the import would: an ID in the database already stops it too.
    target.exec(QStringLiteral("INSERT INTO P_Totalen (ID, PGA_DURFKAPITAAL) VALUES (2, 0)"));
    const ProgramRun refused = target.import(true);
    EXPECT_NE(refused.exitCode, 0);
    // ID 2 is the second record of the partner's end totals in smallOffice; records are counted
    // from 1.
    EXPECT_TRUE(refused.err.contains(QStringLiteral("record 2 (ID 2)"))) << refused.err.toStdString();
}

// What is wrong with the office's files or the database, and what the refusal must name.
struct Refusal {
    // Also the last part of the test's name, so it must be unique and a valid identifier.
    const char *name;
    // Runs after the office is on disk. Changing the Office alone therefore has no effect: the
    // table must be written again, as the cases below do.
    std::function<void(Office &, ImportTarget &)> spoil;
    // Parts of the one line on stderr: the file (or table), the record, the reason.
    std::vector<const char *> named;
};

void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

// The path of a table's file as the office spells it. The spelling differs by table, such as
// BELPLICHTIGE.DB, Tot_Pga.DB and P_Totalen without an extension, so cases must not build the name
// themselves.
QString officeFile(ImportTarget &t, const char *table) { return QDir(t.officeDir()).filePath(Office::fileOf(QString::fromLatin1(table))); }

// Gives an empty array when the file cannot be opened; a case that goes on to change a byte needs
// a file with content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parameter is a pair of driver and refusal, so each kind of damage is tried on each driver.
class RefusedImport : public ::testing::TestWithParam<std::tuple<DbDriver, Refusal>> {
protected:
    ImportTarget target{std::get<0>(GetParam())};
};

TEST_P(RefusedImport, WritesNothingAndSaysWhatAndWhere)
{
    const Refusal &refusal = std::get<1>(GetParam());
    // Rows of the office's own before the import, which must stay exactly as they are.
    target.exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM, FISCAAL_PARTNER) VALUES (50, 'Al aanwezig', 'J')"));
    target.exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG, AANGEVER) VALUES (50, 'Eigen regel', 10000, '1')"));
    target.exec(QStringLiteral("INSERT INTO B_Totalen (ID, PGA_DURFKAPITAAL) VALUES (50, 10000)"));
    Office office = smallOffice();
    // Written whole first, so that what spoil does is the one thing wrong with it.
    office.write(target.officeDir());
    refusal.spoil(office, target);
    // Taken after spoil, because some cases insert rows themselves and these belong to what must
    // stay.
    const Rows before = target.everything();

    const ProgramRun run = target.import();
    EXPECT_NE(run.exitCode, 0) << run.out.toStdString();
    // Empty parts are dropped so that the closing newline does not count as a second line. The
    // ASSERT then keeps lines.front() from being used on an empty list.
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("durfkapitaal-host: import afgebroken, er is niets geschreven: ")))
        << run.err.toStdString();
    // OFFICE in an expected part stands for the target's directory, which differs from run to run
    // and is filled in here.
    for (const char *part : refusal.named)
        EXPECT_TRUE(lines.front().contains(QString::fromUtf8(part).replace(QStringLiteral("OFFICE"), target.officeDir())))
            << "\"" << part << "\" not in: " << run.err.toStdString();
    // Compares the complete contents, so both an added row and a changed one count as written.
    EXPECT_EQ(target.everything(), before);
}

// Each entry gives a name, the damage and the parts the message must hold. Each part is looked for
// on its own, so their order in the line is free.
const Refusal refusals[] = {
    {"NoSuchDirectory", [](Office &, ImportTarget &t) { QDir(t.officeDir()).removeRecursively(); },
     {"OFFICE", "de map bestaat niet"}},
    {"MissingTable", [](Office &, ImportTarget &t) { QFile::remove(officeFile(t, "Tot_Pga")); },
     {"tabel Tot_Pga", "geen bestand Tot_Pga.db in OFFICE"}},
    {"TwoFilesForOneTable",
     [](Office &o, ImportTarget &t) { px::write(t.officeDir(), QStringLiteral("tot_pga.db"), o.totals); },
     {"tabel Tot_Pga", "meer dan één bestand", "Tot_Pga.DB", "tot_pga.db"}},
    {"UnreadableTable",
     [](Office &, ImportTarget &t) {
         // The real file has to go first, as QFile::link does not replace one. A link that leads
         // nowhere fails for any user, while a file without read permission would still open for
         // root.
         QFile::remove(officeFile(t, "Tot_Pga"));
         QFile::link(QStringLiteral("/nonexistent/Tot_Pga.DB"), officeFile(t, "Tot_Pga"));
     },
     {"OFFICE/Tot_Pga.DB: het bestand kan niet gelezen worden: het verwijst naar /nonexistent/Tot_Pga.DB, dat er niet is"}},
    {"TableIsADirectory",
     [](Office &, ImportTarget &t) {
         // The name must be free before a directory can take it.
         QFile::remove(officeFile(t, "P_Totalen"));
         QDir(t.officeDir()).mkdir(Office::fileOf(QStringLiteral("P_Totalen")));
     },
     {"OFFICE/P_Totalen: het bestand kan niet gelezen worden: het is een map"}},
    {"WrongFieldType",
     [](Office &o, ImportTarget &t) {
         // A plain number takes 8 bytes just as money does, so the records keep their length and
         // the type alone is wrong.
         o.lossLines.fields[2] = {"BEDRAG", px::Number, 8};
         px::write(t.officeDir(), Office::fileOf(QStringLiteral("Pga_Durfkapitaal")), o.lossLines);
     },
     {"OFFICE/Pga_Durfkapitaal.db", "het veld BEDRAG is van type N, verwacht is $ (geld)"}},
    {"IdOfTheWrongType",
     [](Office &o, ImportTarget &t) {
         // The type changes and the stored IDs do not, so the refusal must come from the field
         // list and not from a value.
         o.taxpayers.fields[0] = px::longInt("ID");
         px::write(t.officeDir(), Office::fileOf(QStringLiteral("Belplichtige")), o.taxpayers);
     },
     {"OFFICE/BELPLICHTIGE.DB", "het veld ID is van type I, verwacht is + (autonummering)"}},
    {"TextLongerThanTheModuleKeeps",
     [](Office &o, ImportTarget &t) {
         // The texts themselves stay short; the declared width of 80 is enough for a refusal.
         o.lossLines.fields[1] = px::alpha("OMSCHRIJVING", 80);
         px::write(t.officeDir(), Office::fileOf(QStringLiteral("Pga_Durfkapitaal")), o.lossLines);
     },
     {"OFFICE/Pga_Durfkapitaal.db", "het veld OMSCHRIJVING is van type A80, verwacht is A70 of korter"}},
    {"MissingField",
     [](Office &o, ImportTarget &t) {
         // AANGEVER is the last field. Each record loses its value as well, so the file stays well
         // formed and lacks nothing but that field.
         o.share.fields.pop_back();
         for (px::Record &r : o.share.records)
             r.pop_back();
         px::write(t.officeDir(), Office::fileOf(QStringLiteral("Pga_DurfkapitaalAlg")), o.share);
     },
     {"OFFICE/pga_durfkapitaalalg.db", "het veld AANGEVER ontbreekt"}},
    {"TruncatedFile",
     [](Office &, ImportTarget &t) {
         // Keeps the first 768 bytes, so the file ends before its records do.
         const QString file = officeFile(t, "Pga_Durfkapitaal");
         px::writeBytes(file, readAll(file).left(0x300));
     },
     {"OFFICE/Pga_Durfkapitaal.db", "het bestand is afgebroken"}},
    {"CorruptFile",
     [](Office &, ImportTarget &t) {
         const QString file = officeFile(t, "B_Totalen");
         QByteArray bytes = readAll(file);
         // Changes one byte of the header's count. The file holds 2 records and now claims 9.
         bytes[px::offset::RecordCount] = 9;
         px::writeBytes(file, bytes);
     },
     {"OFFICE/B_Totalen.DB", "het bestand is beschadigd: de kop meldt 9 records"}},
    {"RecordWithoutId",
     [](Office &o, ImportTarget &t) {
         // Index 1 is record 2 in the message, and field 0 is the ID.
         o.lossLines.records[1][0] = null;
         px::write(t.officeDir(), Office::fileOf(QStringLiteral("Pga_Durfkapitaal")), o.lossLines);
     },
     {"OFFICE/Pga_Durfkapitaal.db: record 2: het veld ID is leeg"}},
    {"MoneyBeyondTheRange",
     [](Office &o, ImportTarget &t) {
         // 1e16 euros would be 1e20 ten-thousandths, while a 64-bit integer ends near 9.2e18.
         o.totals.records[1][1] = amount(1e16);
         px::write(t.officeDir(), Office::fileOf(QStringLiteral("Tot_Pga")), o.totals);
     },
     {"OFFICE/Tot_Pga.DB: record 2 (ID 2): veld DURFKAPITAAL", "buiten het bereik"}},
    {"SameTaxpayerTwiceInTheFile",
     [](Office &o, ImportTarget &t) {
         // Both taxpayers now have ID 1. The message must name the second as the fault and point
         // back to the first.
         o.taxpayers.records[1][0] = number(1);
         px::write(t.officeDir(), Office::fileOf(QStringLiteral("Belplichtige")), o.taxpayers);
     },
     {"OFFICE/BELPLICHTIGE.DB: record 2 (ID 1): dezelfde ID staat al in record 1"}},
    {"TaxpayerAlreadyInTheDatabase",
     [](Office &, ImportTarget &t) { t.exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM) VALUES (2, 'Ander')")); },
     {"OFFICE/BELPLICHTIGE.DB: record 2 (ID 2)", "de tabel Belplichtige van de database heeft al rijen met deze ID"}},
    {"EndTotalAlreadyInTheDatabase",
     [](Office &, ImportTarget &t) { t.exec(QStringLiteral("INSERT INTO P_Totalen (ID, PGA_DURFKAPITAAL) VALUES (1, 0)")); },
     {"OFFICE/P_Totalen: record 1 (ID 1)", "de tabel P_Totalen van de database heeft al rijen met deze ID"}},
    // The last table's rows are refused by the database itself, after the others were
    // written: the transaction takes them all back.
    {"DatabaseRefusesTheLastRow",
     [](Office &, ImportTarget &t) { t.refuseInsert(QStringLiteral("P_Totalen"), 2, QStringLiteral("rij geweigerd")); },
     {"OFFICE/P_Totalen: record 2 (ID 2): de database weigert het in tabel P_Totalen: rij geweigerd"}},
};

DURF_ON_EACH_DRIVER(Import);
// Pairs each refusal with each driver, in the order of RefusedImport's tuple, and names the test
// after the case.
DURF_CASES_ON_EACH_DRIVER(Drivers, RefusedImport, ::testing::ValuesIn(refusals), [](const Refusal &r) { return r.name; });

// On a server nothing holds the whole database: another workstation's lines for an ID the
// office's files bring must not slip in between the import's check and its writes.
TEST(ImportOnServer, WaitsForAnotherWorkstationsRowsAndThenRefusesThem)
{
    ImportTarget target(DbDriver::Postgres);
    smallOffice().write(target.officeDir());
    // The transaction stays open on the target's connection, so the row below is not yet visible
    // to the import, which must still notice it.
    target.exec(QStringLiteral("BEGIN"));
    target.exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG, AANGEVER) VALUES (1, 'Tweede werkplek', 0, '1')"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OVIX_ALIASES"), target.aliasFile());
    // Lets the host start on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess host;
    host.setProcessEnvironment(env);
    // start returns at once, so the test can go on while the host runs; target.import() gives back
    // a finished run and would not do here.
    host.start(QStringLiteral(DURF_HOST_PATH), {QStringLiteral("--import"), target.officeDir()});
    // Until the import waits for the other transaction, or is done without waiting.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // A lock on the table that is not granted shows that the host is waiting. The unquoted
            // name is in lower case, as PostgreSQL folds it. A host that has already stopped ends
            // the wait too, and the checks below then judge the outcome.
            return host.state() == QProcess::NotRunning ||
                   !target.rows(QStringLiteral("SELECT 1 FROM pg_locks WHERE NOT granted AND relation = 'pga_durfkapitaal'::regclass")).empty();
        },
        30000));
    // Must come after the wait above. Committed earlier, the row would simply have been there
    // beforehand and the overlap would go untested.
    target.exec(QStringLiteral("COMMIT"));
    ASSERT_TRUE(host.waitForFinished(60000));

    EXPECT_NE(host.exitCode(), 0);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("Pga_Durfkapitaal.db: record 1 (ID 1): de tabel Pga_Durfkapitaal van de database heeft al rijen"))) << err.toStdString();
    EXPECT_EQ(target.rows(QStringLiteral("SELECT ID, OMSCHRIJVING FROM Pga_Durfkapitaal")), (Rows{{1, QStringLiteral("Tweede werkplek")}}));
    // Nothing of the office's files may remain, not even in a table that has no clash.
    EXPECT_TRUE(target.rows(QStringLiteral("SELECT ID FROM Belplichtige")).empty());
}

TEST(ImportCommandLine, TheHelpNamesTheImportAndAMisuseIsRefused)
{
    const ProgramRun help = runHost({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--import <DIR>"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--dry-run"))) << help.out.toStdString();

    // Two misuses: a dry run without an import, and an import together with the demo.
    for (const QStringList &args : {QStringList{QStringLiteral("--dry-run")},
                                    QStringList{QStringLiteral("--import"), QStringLiteral("/tmp"), QStringLiteral("--demo")}}) {
        const ProgramRun run = runHost(args);
        EXPECT_NE(run.exitCode, 0) << args.join(QLatin1Char(' ')).toStdString();
        // Checks that the message names an option and leaves its wording free.
        EXPECT_TRUE(run.err.contains(QStringLiteral("--"))) << run.err.toStdString();
    }
}

} // namespace
