// SPDX-License-Identifier: MIT
// The module over an office's network: PostgreSQL reached through the round-trip-counting
// proxy, which adds a network's delay to every round trip.
//
//   NetBench visits [REPETITIONS]     whole visits through the real form and its keys, taking
//                                     turns at 0 and at 20 ms added round trip: what the
//                                     network adds to each action against the floor of its
//                                     round-trip budget
//   NetBench workstations [SAVES]     1, 10 and 50 workstations (processes of their own)
//                                     saving SAVES (100) loss lines each at once at 1 ms:
//                                     the 99th percentile of a save against one workstation
//                                     alone, each on a taxpayer of its own or all on one, and
//                                     every acknowledged save looked for afterwards with
//                                     plain SQL
//   NetBench workstation TAXPAYER SAVES TAG
//                                     one of those workstations, started by the one above
//
// The server: DURF_PG_CONNINFO (scripts/bench starts a throw-away one, on 127.0.0.1); each run
// works in a schema of its own, dropped after it. The table's rows are appended to the file
// DURF_PG_BENCH_ROWS, else printed; the details of each measure go to stderr.
#include "ModuleVisit.h"
#include "PgBenchSchema.h"
#include "WireProxy.h"

#include "data/DataModule.h"
#include "entry/Visit.h"
#include "form/Hoofd.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Dbi.h"
#include "platform/db/PgDriver.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The nearest-rank percentile.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100 * double(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

QString duration(double seconds)
{
    return seconds >= 10 ? QStringLiteral("%1 s").arg(seconds, 0, 'f', 1)
                         : QStringLiteral("%1 ms").arg(seconds * 1e3, 0, 'f', 1);
}

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// No box is shown on the screen: each is noted, and a visit that met one is no figure.
class NotedBoxes : public DialogService {
public:
    NotedBoxes() : previous_(setDialogService(this)) {}
    ~NotedBoxes() override { setDialogService(previous_); }
    NotedBoxes(const NotedBoxes &) = delete;
    NotedBoxes &operator=(const NotedBoxes &) = delete;
    int messageDlg(const QString &text, TMsgDlgType, TMsgDlgButtons, int) override
    {
        if (text == expected) {
            expected.clear();
            return mrOk;
        }
        texts << text;
        return mrCancel;
    }
    void errorBox(const QString &, const QString &text) override { texts << text; }
    // The next question with this text gets OK without being noted.
    QString expected;
    QStringList texts;

private:
    DialogService *previous_;
};

// One row of scripts/bench's table, in its columns.
void printRow(const QString &title, double module, double peer, double goal, bool met)
{
    const QByteArray file = qgetenv("DURF_PG_BENCH_ROWS");
    FILE *out = file.isEmpty() ? stdout : std::fopen(file.constData(), "a");
    if (!out)
        return;
    std::fprintf(out, "| %-52s | %12s | %12s | %8.2f | %5.1f | %-3s |\n", title.toUtf8().constData(),
                 duration(module).toUtf8().constData(), duration(peer).toUtf8().constData(), module / peer, goal,
                 met ? "yes" : "NO");
    if (out != stdout)
        std::fclose(out);
}

// The port of the server's connection string; the proxy forwards to it on 127.0.0.1.
std::uint16_t serverPort(const QString &conninfo)
{
    const QRegularExpressionMatch port = QRegularExpression(QStringLiteral("\\bport=(\\d+)")).match(conninfo);
    if (!port.hasMatch())
        throw Exception(QStringLiteral("the server's connection string names no port: %1").arg(conninfo));
    return static_cast<std::uint16_t>(port.captured(1).toUInt());
}

// ---------------------------------------------------------------------------------------
// Visits through the form

constexpr int VisitTaxpayer = 7;
constexpr int NetworkDelayMs = 20;

struct Action {
    const char *title;
    int budget; // round trips
};
enum ActionIndex { Open, ChangedLine, NewLine, Delete, Share, Close, ActionCount };
constexpr Action Actions[ActionCount] = {{"Open a visit", 4},   {"Save a changed line", 2}, {"Save a new line", 1},
                                         {"Delete a line", 2},  {"Save the share", 2},      {"Close, hand-over", 2}};

struct Sample {
    double seconds = 0;
    long long roundTrips = 0;
};

// What a visit's queued events (posted events, repaints that read rows) do runs before the
// next key, as it does for a clerk.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Lets events run until cond holds, without the sleeps of QTest's wait: they would blur the
// figure by as much as the network adds.
void spinUntil(const std::function<bool()> &cond, const char *what)
{
    const Clock::time_point start = Clock::now();
    while (!cond()) {
        if (secondsSince(start) > 10)
            throw Exception(QStringLiteral("gave up waiting: %1").arg(QString::fromLatin1(what)));
        QCoreApplication::processEvents();
    }
}

// A key pressed and released where the focus is, as a clerk presses it.
void press(Qt::Key key)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        throw Exception(QStringLiteral("nothing has the focus"));
    QTest::keyClick(target, key);
    settle();
}

void type(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        if (!target)
            throw Exception(QStringLiteral("nothing has the focus"));
        QTest::keyClick(target, c.toLatin1());
        settle();
    }
}

void expect(bool condition, const char *what)
{
    if (!condition)
        throw Exception(QStringLiteral("the visit went astray: %1").arg(QString::fromLatin1(what)));
}

class VisitBench {
public:
    VisitBench() : schema_(QStringLiteral("netvisit")), proxy_(serverPort(schema_.server()))
    {
        schema_.useAsAlias(dir_.filePath(QStringLiteral("aliases.ini")), QStringLiteral("host=127.0.0.1 port=%1").arg(proxy_.port()));
        // No registry file: every visit gets the default window.
        qputenv("OVIX_REGISTRY", dir_.filePath(QStringLiteral("none.reg")).toUtf8());
        const auto db = PgDriver::open(schema_.connection());
        const auto run = [&](const QString &sql) { db->execute(sql, {VisitTaxpayer}); };
        run(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM, FISCAAL_PARTNER) VALUES ($1, 'Jansen', 'J')"));
        run(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG, AANGEVER) "
                           "SELECT $1, 'Fonds ' || i, i * 1000000, '1' FROM generate_series(1, 3) i"));
        run(QStringLiteral("INSERT INTO Pga_DurfkapitaalAlg (ID, AANDEELPARTNER, AANGEVER) VALUES ($1, 250000, '1')"));
        run(QStringLiteral("INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES ($1, 6000000)"));
        run(QStringLiteral("INSERT INTO B_Totalen (ID, PGA_DURFKAPITAAL) VALUES ($1, 0)"));
        run(QStringLiteral("INSERT INTO P_Totalen (ID, PGA_DURFKAPITAAL) VALUES ($1, 0)"));
    }

    // One visit: open, a changed line saved with Enter, a new line saved and deleted again (so
    // every visit finds the same three lines), the share, closed with F12. Each starts on a
    // connection of its own, as a module's first visit does.
    std::array<Sample, ActionCount> visit(int delayMs)
    {
        Session().closeDatabases();
        proxy_.setRoundTripDelay(std::chrono::milliseconds(delayMs));
        std::array<Sample, ActionCount> samples{};
        Clock::time_point start;
        const auto begin = [&] {
            proxy_.resetCounts();
            start = Clock::now();
        };
        const auto record = [&](ActionIndex action) {
            settle();
            samples[action] = {secondsSince(start), proxy_.roundTrips()};
        };
        QString failure;
        const int n = visits_++;
        bool ran = false;
        bool over = false;
        std::function<void()> whenShown = [&] {
            TFrm_Hoofd *form = Frm_Hoofd;
            if (over)
                return;
            if (!form || !form->isVisible() || QApplication::activeWindow() != form || !form->DBGrid_Durfkapitaal->focused()) {
                QTimer::singleShot(0, whenShown);
                return;
            }
            ran = true;
            try {
                clerk(*form, n, boxes_, begin, record);
            } catch (const Exception &e) {
                failure = e.message();
                if (Frm_Hoofd && Frm_Hoofd->isVisible())
                    Frm_Hoofd->QDialog::done(0);
            }
        };
        begin();
        QTimer::singleShot(0, whenShown);
        std::int32_t result = -1;
        RunVisit(VisitTaxpayer, 0, TAnchorPosition{}, &result);
        over = true;
        record(Close);
        if (!ran)
            failure = QStringLiteral("the visit ended before its form stood ready");
        if (failure.isEmpty() && !boxes_.texts.isEmpty())
            failure = QStringLiteral("a box was shown: ") + boxes_.texts.join(QStringLiteral(" | "));
        if (!failure.isEmpty())
            throw Exception(failure);
        return samples;
    }

private:
    template <class Begin, class Record>
    static void clerk(TFrm_Hoofd &form, int n, NotedBoxes &boxes, const Begin &begin, const Record &record)
    {
        settle();
        record(Open);
        TTable *lines = DataModule1->Tbl_Pga_Durfkapitaal;
        expect(lines->state() == TDataSetState::dsBrowse, "the visit starts browsing");

        // The last line's amount, a new value each visit.
        press(Qt::Key_Right);
        begin();
        type(QString::number(110 + n % 2 * 10));
        press(Qt::Key_Return);
        record(ChangedLine);
        expect(lines->state() == TDataSetState::dsInsert, "Enter on the amount goes on to a new line");

        begin();
        type(QStringLiteral("Nieuw fonds"));
        press(Qt::Key_Return);
        type(QStringLiteral("330"));
        press(Qt::Key_Return);
        record(NewLine);

        // Off the empty new line onto the one saved, which goes again.
        press(Qt::Key_Up);
        expect(lines->state() == TDataSetState::dsBrowse, "back on a saved line");
        begin();
        boxes.expected = QStringLiteral("Regel verwijderen ?");
        press(Qt::Key_Delete);
        record(Delete);
        expect(boxes.expected.isEmpty(), "the delete was asked for");

        // On to the share page, whose value changes every visit.
        press(Qt::Key_PageDown);
        spinUntil([&] { return form.DBEdit4->focused(); }, "the share page");
        begin();
        press(Qt::Key_End);
        for (int i = 0; i < 8; ++i)
            press(Qt::Key_Backspace);
        type(QString::number(40 + n % 2 * 5));
        press(Qt::Key_PageDown);
        record(Share);
        expect(form.PageControl1->activePageIndex() == 2, "the share saved, on to the overview");

        // Timed until the visit has returned.
        begin();
        QTest::keyClick(&form, Qt::Key_F12);
    }

    QTemporaryDir dir_;
    PgBenchSchema schema_;
    WireProxy proxy_;
    NotedBoxes boxes_;
    int visits_ = 0;
};

int runVisits(int repetitions)
{
    prepareModule();
    VisitBench bench;
    // The first visit loads the client library and warms the server's caches.
    bench.visit(0);
    std::vector<Sample> samples[ActionCount][2];
    // The values typed take turns from visit to visit, and an action can cost a round trip
    // more with one of them: an even number of repetitions gives each delay both alike.
    repetitions += repetitions % 2;
    for (int r = 0; r < repetitions; ++r) {
        for (int side : {r % 2, 1 - r % 2}) {
            const auto visit = bench.visit(side ? NetworkDelayMs : 0);
            for (int a = 0; a < ActionCount; ++a)
                samples[a][side].push_back(visit[a]);
        }
    }
    for (int a = 0; a < ActionCount; ++a) {
        std::vector<double> seconds[2];
        QStringList counted[2]; // each visit's round trips, in order
        long long fewest = -1;
        long long most = 0;
        for (int side : {0, 1}) {
            for (const Sample &s : samples[a][side]) {
                seconds[side].push_back(s.seconds);
                counted[side] << QString::number(s.roundTrips);
                fewest = fewest < 0 ? s.roundTrips : std::min(fewest, s.roundTrips);
                most = std::max(most, s.roundTrips);
            }
        }
        const double at0 = median(seconds[0]);
        const double at20 = median(seconds[1]);
        const double added = at20 - at0;
        const double floor = Actions[a].budget * NetworkDelayMs / 1e3;
        const QString trips = fewest == most ? QString::number(most) : QStringLiteral("%1-%2").arg(fewest).arg(most);
        say(QStringLiteral("netbench: %1: %2 at 0 ms, %3 at %4 ms; round trips %5 at 0 ms, %6 at %4 ms (budget %7)")
                .arg(QString::fromLatin1(Actions[a].title), duration(at0), duration(at20))
                .arg(NetworkDelayMs)
                .arg(counted[0].join(QLatin1Char(',')), counted[1].join(QLatin1Char(',')))
                .arg(Actions[a].budget));
        printRow(QStringLiteral("%1 +%2 ms: %3 trips, budget %4")
                     .arg(QString::fromLatin1(Actions[a].title))
                     .arg(NetworkDelayMs)
                     .arg(trips)
                     .arg(Actions[a].budget),
                 added, floor, 1.2, added <= 1.2 * floor);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Workstations saving at once

constexpr int WorkstationDelayMs = 1;

// A plain libpq connection for the seeding and the checks, none of the module's code.
class PlainPg {
public:
    explicit PlainPg(const QString &conninfo) : conn_(PQconnectdb(conninfo.toUtf8().constData()))
    {
        if (PQstatus(conn_) != CONNECTION_OK)
            throw Exception(QString::fromUtf8(PQerrorMessage(conn_)));
    }
    ~PlainPg() { PQfinish(conn_); }
    PlainPg(const PlainPg &) = delete;
    PlainPg &operator=(const PlainPg &) = delete;

    // The first column of the first row, as text.
    QString scalar(const QString &sql, const QStringList &values = {})
    {
        std::vector<QByteArray> texts;
        std::vector<const char *> params;
        for (const QString &v : values)
            texts.push_back(v.toUtf8());
        for (const QByteArray &t : texts)
            params.push_back(t.constData());
        PGresult *r = PQexecParams(conn_, sql.toUtf8().constData(), int(params.size()), nullptr, params.data(), nullptr,
                                   nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        QString value;
        if (status == PGRES_TUPLES_OK && PQntuples(r) > 0)
            value = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            throw Exception(QString::fromUtf8(PQerrorMessage(conn_)));
        return value;
    }

private:
    PGconn *conn_;
};

struct Run {
    int workstations;
    bool oneTaxpayer; // all on one taxpayer, else each on its own
    int saves;        // by each workstation
};

struct Outcome {
    std::vector<double> saveSeconds; // every acknowledged save
    long long acknowledged = 0;
    long long refused = 0;
    long long roundTrips = 0;
    double wallSeconds = 0;
    QStringList faults; // what the checks found missing or wrong
};

class WorkstationBench {
public:
    WorkstationBench()
        : schema_(QStringLiteral("netdesks")), proxy_(serverPort(schema_.server()), std::chrono::milliseconds(WorkstationDelayMs)),
          db_(schema_.connection())
    {
        schema_.useAsAlias(dir_.filePath(QStringLiteral("aliases.ini")), QStringLiteral("host=127.0.0.1 port=%1").arg(proxy_.port()));
        qputenv("OVIX_REGISTRY", dir_.filePath(QStringLiteral("none.reg")).toUtf8());
    }

    Outcome run(const Run &run, int number)
    {
        // Taxpayers of their own for each run, with the rows a visit finds.
        const int first = number * 1000 + 1;
        const int last = first + (run.oneTaxpayer ? 0 : run.workstations - 1);
        const QStringList range{QString::number(first), QString::number(last)};
        db_.scalar(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM, FISCAAL_PARTNER) "
                                  "SELECT i, 'Jansen', 'J' FROM generate_series($1::int, $2::int) i"),
                   range);
        db_.scalar(QStringLiteral("INSERT INTO Pga_DurfkapitaalAlg (ID, AANDEELPARTNER, AANGEVER) "
                                  "SELECT i, 250000, '1' FROM generate_series($1::int, $2::int) i"),
                   range);
        for (const char *table : {"Tot_Pga (ID, DURFKAPITAAL)", "B_Totalen (ID, PGA_DURFKAPITAAL)", "P_Totalen (ID, PGA_DURFKAPITAAL)"})
            db_.scalar(QStringLiteral("INSERT INTO %1 SELECT i, 0 FROM generate_series($1::int, $2::int) i").arg(QLatin1String(table)),
                       range);

        std::vector<std::unique_ptr<QProcess>> desks;
        for (int w = 0; w < run.workstations; ++w) {
            auto &p = desks.emplace_back(std::make_unique<QProcess>());
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("workstation"), QString::number(run.oneTaxpayer ? first : first + w),
                      QString::number(run.saves), tag(number, w)});
        }
        for (auto &p : desks) {
            const QString line = readLine(*p);
            if (line != QStringLiteral("ready"))
                throw Exception(QStringLiteral("a workstation did not start: %1").arg(line));
        }
        Outcome outcome;
        std::vector<long long> acknowledged;
        proxy_.resetCounts();
        const Clock::time_point start = Clock::now();
        // Written now, not when this process next waits for one of them.
        for (auto &p : desks)
            p->write("go\n");
        for (auto &p : desks)
            p->waitForBytesWritten();
        for (int w = 0; w < run.workstations; ++w) {
            QProcess &p = *desks[w];
            const QStringList times = readLine(p).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QStringList done = readLine(p).split(QLatin1Char(' '));
            if (times.value(0) != QStringLiteral("times") || done.value(0) != QStringLiteral("done"))
                throw Exception(QStringLiteral("a workstation gave no account of its saves"));
            for (qsizetype i = 1; i < times.size(); ++i)
                outcome.saveSeconds.push_back(times[i].toDouble() / 1e6);
            acknowledged.push_back(done.value(1).toLongLong());
            outcome.acknowledged += acknowledged.back();
            outcome.refused += done.value(2).toLongLong();
            if (done.size() > 3)
                say(QStringLiteral("netbench: workstation %1 was refused: %2").arg(tag(number, w), done.mid(3).join(QLatin1Char(' '))));
        }
        outcome.wallSeconds = secondsSince(start);
        outcome.roundTrips = proxy_.roundTrips();
        for (int w = 0; w < run.workstations; ++w) {
            desks[w]->write("quit\n");
            desks[w]->waitForFinished();
            const QString stored = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM Pga_Durfkapitaal WHERE OMSCHRIJVING LIKE $1"),
                                              {tag(number, w) + QStringLiteral(" %")});
            if (stored.toLongLong() != acknowledged[w])
                outcome.faults << QStringLiteral("%1: %2 saves acknowledged, %3 stored").arg(tag(number, w)).arg(acknowledged[w]).arg(stored);
        }
        const QString wrongTotals = db_.scalar(
            QStringLiteral("SELECT COUNT(*) FROM generate_series($1::int, $2::int) i WHERE "
                           "(SELECT COUNT(*) FROM Tot_Pga t WHERE t.ID = i) <> 1 OR "
                           "(SELECT DURFKAPITAAL FROM Tot_Pga t WHERE t.ID = i) IS DISTINCT FROM "
                           "(SELECT COALESCE(SUM(BEDRAG), 0) FROM Pga_Durfkapitaal l WHERE l.ID = i)"),
            range);
        if (wrongTotals.toInt() != 0)
            outcome.faults << QStringLiteral("%1 taxpayers' totals are not the sum of their lines").arg(wrongTotals);
        return outcome;
    }

private:
    static QString tag(int run, int workstation) { return QStringLiteral("r%1w%2").arg(run).arg(workstation); }

    static QString readLine(QProcess &p)
    {
        while (!p.canReadLine()) {
            if (!p.waitForReadyRead(300000))
                throw Exception(QStringLiteral("a workstation fell silent: %1").arg(p.errorString()));
        }
        return QString::fromUtf8(p.readLine()).trimmed();
    }

    QTemporaryDir dir_;
    PgBenchSchema schema_;
    WireProxy proxy_;
    PlainPg db_;
};

void sayOutcome(const QString &who, const Outcome &outcome)
{
    say(QStringLiteral("netbench: %1: %2 saves acknowledged, %3 refused, median %4, p99 %5, %6 round trips a save, "
                       "%7 saves a second in all; %8")
            .arg(who)
            .arg(outcome.acknowledged)
            .arg(outcome.refused)
            .arg(duration(median(outcome.saveSeconds)), duration(percentile(outcome.saveSeconds, 99)))
            .arg(double(outcome.roundTrips) / double(std::max<long long>(1, outcome.acknowledged + outcome.refused)), 0, 'f', 1)
            .arg(double(outcome.acknowledged) / outcome.wallSeconds, 0, 'f', 0)
            .arg(outcome.faults.isEmpty() ? QStringLiteral("every acknowledged save stored, every total its lines' sum")
                                          : outcome.faults.join(QStringLiteral("; "))));
}

int runWorkstations(int saves)
{
    WorkstationBench bench;
    // Fifty on one taxpayer take turns for its totals row: each saves a fifth as often, so
    // that run stays short.
    const Run runs[] = {{10, false, saves}, {50, false, saves}, {10, true, saves}, {50, true, std::max(1, saves / 5)}};
    // One workstation alone runs before each of them and after the last, its saves pooled: it
    // meets the same spells of a busy machine as they do.
    const Run alone{1, false, saves};
    int number = 0;
    Outcome baseline = bench.run(alone, ++number);
    std::vector<std::pair<QString, Outcome>> together;
    for (const Run &run : runs) {
        const QString who = QStringLiteral("%1 workstations, %2")
                                .arg(run.workstations)
                                .arg(run.oneTaxpayer ? QStringLiteral("one taxpayer") : QStringLiteral("own taxpayers"));
        together.emplace_back(who, bench.run(run, ++number));
        sayOutcome(who, together.back().second);
        const Outcome more = bench.run(alone, ++number);
        baseline.saveSeconds.insert(baseline.saveSeconds.end(), more.saveSeconds.begin(), more.saveSeconds.end());
        baseline.acknowledged += more.acknowledged;
        baseline.refused += more.refused;
        baseline.roundTrips += more.roundTrips;
        baseline.wallSeconds += more.wallSeconds;
        baseline.faults += more.faults;
    }
    together.emplace(together.begin(), QStringLiteral("1 workstation alone"), baseline);
    sayOutcome(together.front().first, baseline);
    const double p99Alone = percentile(baseline.saveSeconds, 99);
    for (const auto &[who, outcome] : together) {
        const double p99 = percentile(outcome.saveSeconds, 99);
        printRow(QStringLiteral("Save p99 at 1 ms, %1%2").arg(who, outcome.faults.isEmpty() ? QString() : QStringLiteral(" LOST")),
                 p99, p99Alone, 1.5, p99 <= 1.5 * p99Alone && outcome.faults.isEmpty());
    }
    return 0;
}

// One workstation: the module's data side as a visit opens it, then line after line saved
// as the grid saves one, each timed. It says "ready" once its visit is open, starts at "go",
// and answers "times <µs> …" and "done <acknowledged> <refused> [first refusal]".
int runWorkstation(int taxpayer, int saves, const QString &tag)
{
    // A refused save is counted here, not shown.
    NotedBoxes silent;
    prepareModule();
    openVisit(taxpayer);
    std::printf("ready\n");
    std::fflush(stdout);
    QTextStream in(stdin);
    if (in.readLine() != QStringLiteral("go"))
        return 1;
    TDataModule1 &dm = *DataModule1;
    TTable *lines = dm.Tbl_Pga_Durfkapitaal;
    std::vector<long long> micros;
    long long refused = 0;
    QString firstRefusal;
    for (int i = 1; i <= saves; ++i) {
        const Clock::time_point start = Clock::now();
        try {
            lines->append();
            dm.Tbl_Pga_DurfkapitaalOMSCHRIJVING->setAsString(QStringLiteral("%1 %2").arg(tag).arg(i));
            dm.Tbl_Pga_DurfkapitaalBEDRAG->setAsInteger(i);
            lines->post();
            DbiSaveChanges(lines->handle());
            micros.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        } catch (const Exception &e) {
            lines->cancel();
            if (refused++ == 0)
                firstRefusal = e.message().simplified();
        }
    }
    QByteArray times = "times";
    for (long long us : micros)
        times += ' ' + QByteArray::number(us);
    std::printf("%s\ndone %zu %lld %s\n", times.constData(), micros.size(), refused, firstRefusal.toUtf8().constData());
    std::fflush(stdout);
    in.readLine();
    closeVisit();
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: NetBench visits [REPETITIONS] | workstations [SAVES] | workstation TAXPAYER SAVES TAG\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString mode = args.value(0);
    try {
        if (mode == QStringLiteral("visits"))
            return runVisits(std::max(1, args.value(1, QStringLiteral("3")).toInt()));
        if (mode == QStringLiteral("workstations"))
            return runWorkstations(std::max(1, args.value(1, QStringLiteral("100")).toInt()));
        if (mode == QStringLiteral("workstation") && args.size() == 4)
            return runWorkstation(args[1].toInt(), args[2].toInt(), args[3]);
    } catch (const Exception &e) {
        say(QStringLiteral("netbench: %1").arg(e.message()));
        return 1;
    }
    return usage();
}
