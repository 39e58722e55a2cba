// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Exceptions.h"
#include "platform/testing/RecordingDialogs.h"
#include "platform/testing/RecordingShell.h"
#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// A long seeded stream of keys and clicks over the three pages of the real form. Whatever
// the user does, no error may leave our code towards Qt, every error must go through the
// dispatch helper, and the database keeps only sound money values: amounts in whole euros
// as they were typed, a partner's share of at most 100 % (100.5 rounds to 100 and passes).
//
// Three fixed seeds run every time, and one drawn afresh for each run, so that the runs
// together cover more than the same three streams. A failure names its seed; DURF_RANDOM_SEED=<n>
// replays it (or plays another one) and DURF_RANDOM_STEPS=<n> changes the length of the stream;
// DURF_RANDOM_TRACE=1 prints every action.

namespace {

// ---------------------------------------------------------------------------------------
// Watching the edge of Qt

// What the process-wide hooks need to say where a stream went wrong.
struct StreamContext {
    quint64 seed = 0;
    int step = -1;
    std::deque<std::string> recent; // the last actions, oldest first
    std::vector<std::string> qtProblems;
};
StreamContext *current = nullptr;

std::string recentActions()
{
    std::string out;
    if (!current)
        return out;
    for (const std::string &a : current->recent)
        out += "  " + a + "\n";
    return out;
}

[[noreturn]] void terminateWithSeed()
{
    if (current)
        std::fprintf(stderr, "terminate() in the random input stream: seed %llu, step %d; last actions:\n%s",
                     static_cast<unsigned long long>(current->seed), current->step, recentActions().c_str());
    std::abort();
}

QtMessageHandler previousQtHandler = nullptr;

void watchQtMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt says this when an exception unwinds through its event delivery.
    const bool exceptionSeen = message.contains(QStringLiteral("exception"), Qt::CaseInsensitive);
    if (current && (type == QtCriticalMsg || type == QtFatalMsg || exceptionSeen))
        current->qtProblems.push_back(message.toStdString());
    if (current && type == QtFatalMsg)
        std::fprintf(stderr, "Qt fatal error in the random input stream: seed %llu, step %d; last actions:\n%s",
                     static_cast<unsigned long long>(current->seed), current->step, recentActions().c_str());
    if (previousQtHandler)
        previousQtHandler(type, context, message);
}

// Installs the watchers for its lifetime and records every error handed to the dispatch
// helper before passing it on to the application's error handling, as it would go anyway.
class EdgeWatch {
public:
    explicit EdgeWatch(StreamContext &context)
    {
        current = &context;
        previousTerminate_ = std::set_terminate(terminateWithSeed);
        previousQtHandler = qInstallMessageHandler(watchQtMessages);
        TApplication *app = TApplication::instance();
        dispatch::setHandler([this, app](const Exception &e) {
            errors.push_back({e.className(), e.message(), current ? current->step : -1, recentActions()});
            app->handleException(e);
        });
    }
    ~EdgeWatch()
    {
        TApplication *app = TApplication::instance();
        dispatch::setHandler([app](const Exception &e) { app->handleException(e); });
        qInstallMessageHandler(previousQtHandler);
        previousQtHandler = nullptr;
        std::set_terminate(previousTerminate_);
        current = nullptr;
    }
    EdgeWatch(const EdgeWatch &) = delete;
    EdgeWatch &operator=(const EdgeWatch &) = delete;

    struct Error {
        QString className;
        QString message;
        int step;              // of the stream, -1 before it
        std::string before;    // the actions that led to it
    };
    std::vector<Error> errors;

private:
    std::terminate_handler previousTerminate_ = nullptr;
};

// ---------------------------------------------------------------------------------------
// The user

enum class Action {
    TypeChar,
    TypeDigits,
    ClearText,
    Backspace,
    CursorKey,
    Enter,
    Up,
    Down,
    Tab,
    BackTab,
    Escape,
    F2,
    Insert,
    Delete,
    PageUp,
    PageDown,
    TabClick,
    GridClick,
    MemoClick,
    ShareClick,
    OverviewClick,
    EuroButton,
    WasteButton,
    CalculatorButton,
    Help,
};

struct Weighted {
    Action action;
    int weight;
};

// Mostly typing and moving about, with every command of the form now and then.
constexpr Weighted Mix[] = {
    {Action::TypeChar, 36}, {Action::TypeDigits, 2}, {Action::ClearText, 2}, {Action::Backspace, 6}, {Action::CursorKey, 6}, {Action::Enter, 9},
    {Action::Up, 4},        {Action::Down, 4},      {Action::Tab, 3},       {Action::BackTab, 1},
    {Action::Escape, 3},    {Action::F2, 1},        {Action::Insert, 3},    {Action::Delete, 4},
    {Action::PageUp, 2},    {Action::PageDown, 2},  {Action::TabClick, 3},  {Action::GridClick, 3},
    {Action::MemoClick, 1}, {Action::ShareClick, 1}, {Action::OverviewClick, 1}, {Action::EuroButton, 1},
    {Action::WasteButton, 1}, {Action::CalculatorButton, 1}, {Action::Help, 1},
};

// Digits most of all, then everything an amount or a percentage filter has to judge.
const char TypedChars[] = "01234567890123456789012345678999,,..--%%''eeEabxyzAKQ ";

// The same seed gives the same choices on every platform: only the engine's raw output is
// used, never a library distribution.
class Dice {
public:
    explicit Dice(quint64 seed) : engine_(seed) {}
    int below(int n) { return static_cast<int>(engine_() % static_cast<quint64>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    // On the share page a user whose value is refused soon wipes it and starts again;
    // without that the session would mostly be spent there, the edit refusing to let go.
    Action action(int page)
    {
        const auto weight = [page](const Weighted &w) {
            return w.action == Action::ClearText && page == 1 ? 14 : w.weight;
        };
        int total = 0;
        for (const Weighted &w : Mix)
            total += weight(w);
        int pick = below(total);
        for (const Weighted &w : Mix) {
            if (pick < weight(w))
                return w.action;
            pick -= weight(w);
        }
        return Mix[0].action;
    }

private:
    std::mt19937_64 engine_;
};

// What a user does to start a value afresh: select everything in the edit and wipe it.
void clearText(TFrm_Hoofd &form)
{
    pressKey(form, Qt::Key_Home);
    pressKey(form, Qt::Key_End, Qt::ShiftModifier);
    pressKey(form, Qt::Key_Backspace);
}

void clickAt(QWidget *widget, const QPoint &at)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// ---------------------------------------------------------------------------------------
// What may be seen

// Module and platform messages a random session can legitimately produce. Anything else
// (a table that does not open, a taxpayer not found, an error that left a std::exception or
// an unknown object) is a fault.
bool expectedError(const EdgeWatch::Error &e)
{
    static const QRegularExpression notANumber(
        QStringLiteral("^'.*' is not a valid floating point value for field '(BEDRAG|AANDEELPARTNER)'$"),
        QRegularExpression::DotMatchesEverythingOption);
    if (e.className == QStringLiteral("EDatabaseError") && notANumber.match(e.message).hasMatch())
        return true;
    // Lines whose sum leaves the range of money: the line that would make it so is not saved.
    if (e.className == QStringLiteral("EDBEngineError") && e.message.startsWith(QStringLiteral("Fout in berekening Durfkapitaal\n")))
        return true;
    // A share and a total so large that the split leaves the range of money.
    if (e.className == QStringLiteral("ERangeError") && e.message == QStringLiteral("Share out of range"))
        return true;
    return e.className == QStringLiteral("Exception")
           && e.message == QStringLiteral("Percentage kan niet groter dan 100 % zijn ");
}

bool expectedBox(const DialogRecord &box)
{
    if (box.kind == DialogRecord::ErrorBox)
        return true; // matched against the dispatched errors instead
    for (const char *exact : {"Regel verwijderen ?", "Fout bij opslaan (Durfkapitaal)/Pga ",
                              "Bedragen worden in hele euro's ingevoerd; centen worden niet overgenomen."})
        if (box.text == QString::fromLatin1(exact))
            return true;
    for (const char *prefix : {"Fout in NoEmptyRecord\n", "Fout: \n", "Fout in berekening Durfkapitaal\n"})
        if (box.text.startsWith(QString::fromLatin1(prefix)))
            return true;
    return false;
}

// Whole euros of a typed amount, as the cell editor holds it; nothing for other texts.
std::optional<qint64> wholeEuros(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
    // The largest whole number of euros that ten-thousandths in 64 bits can hold.
    constexpr qint64 MaxEuros = std::numeric_limits<qint64>::max() / 10000;
    bool ok = false;
    const qint64 euros = text.toLongLong(&ok);
    if (!number.match(text).hasMatch() || !ok || euros > MaxEuros || euros < -MaxEuros)
        return std::nullopt;
    return euros;
}

// A message with the typed value taken out, so the summary counts kinds of message.
QString shape(const QString &message)
{
    static const QRegularExpression quoted(QStringLiteral("^'.*' is not"), QRegularExpression::DotMatchesEverythingOption);
    QString text = message;
    text.replace(quoted, QStringLiteral("'...' is not"));
    return text.replace(u'\n', QStringLiteral(" / "));
}

// ---------------------------------------------------------------------------------------

struct StreamSeed {
    quint64 value;
    bool fresh; // drawn for this run; its test keeps one name whatever the value
};

// Test runners take this into the test's name: a fresh seed's value would rename it every run.
void PrintTo(const StreamSeed &seed, std::ostream *os)
{
    if (seed.fresh)
        *os << "drawn for this run";
    else
        *os << seed.value;
}

std::vector<StreamSeed> seeds()
{
    const QByteArray chosen = qgetenv("DURF_RANDOM_SEED");
    if (!chosen.isEmpty())
        return {{chosen.toULongLong(), false}};
    std::random_device device;
    const quint64 fresh = (static_cast<quint64>(device()) << 32) ^ device();
    // 17471714175803177697 types amounts whose sum leaves the range of money.
    return {{20261222, false}, {7, false}, {31337, false}, {17471714175803177697ull, false}, {fresh, true}};
}

int streamLength()
{
    const int steps = qEnvironmentVariableIntValue("DURF_RANDOM_STEPS");
    return steps > 0 ? steps : 10000;
}

class RandomInput : public ModuleFixture, public ::testing::WithParamInterface<StreamSeed> {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        shell_ = std::make_unique<RecordingShell>();
        // The seed also picks what the taxpayer starts with: a partner or not, some lines or
        // none, a share row, a totals row and end-total rows or not.
        Dice start(GetParam().value ^ 0x5eedu);
        addTaxpayer(clientId(), start.chance(50) ? QStringLiteral("J") : QStringLiteral("N"));
        addTaxpayer(otherClientId());
        typedAmounts_ = {10, -250};
        const int lines = start.below(4);
        if (lines > 0)
            addLossLine(clientId(), QStringLiteral("Alfa BV"), 10);
        if (lines > 1)
            addLossLine(clientId(), QStringLiteral("Beta BV"), -250);
        if (lines > 2)
            addLossLine(clientId(), QStringLiteral("Gamma BV"), std::nullopt);
        if (start.chance(75))
            addShare(clientId(), 25);
        if (start.chance(75))
            addTotals(clientId(), -240);
        if (start.chance(75))
            addEndTotals(clientId(), 0, 0);
        addLossLine(otherClientId(), QStringLiteral("Ander BV"), 999);
        addShare(otherClientId(), 40);
        addTotals(otherClientId(), 999);
        addEndTotals(otherClientId(), 599, 400);
        otherRows_ = otherTaxpayerRows();
    }
    void TearDown() override
    {
        shell_.reset();
        ModuleFixture::TearDown();
        if (HasFailure())
            std::fprintf(stderr, "random input stream failed with seed %llu (DURF_RANDOM_SEED=%llu replays it)\n",
                         static_cast<unsigned long long>(GetParam().value),
                         static_cast<unsigned long long>(GetParam().value));
    }

    // Everything stored for the other taxpayer, who must never be touched.
    std::vector<QVariantList> otherTaxpayerRows()
    {
        std::vector<QVariantList> all;
        for (const char *sql : {"SELECT OMSCHRIJVING, BEDRAG, AANGEVER FROM Pga_Durfkapitaal WHERE ID = ? ORDER BY rowid",
                                "SELECT AANDEELPARTNER FROM Pga_DurfkapitaalAlg WHERE ID = ?",
                                "SELECT DURFKAPITAAL FROM Tot_Pga WHERE ID = ?",
                                "SELECT PGA_DURFKAPITAAL FROM B_Totalen WHERE ID = ?",
                                "SELECT PGA_DURFKAPITAAL FROM P_Totalen WHERE ID = ?"})
            for (QVariantList row : db().rows(QString::fromLatin1(sql), {otherClientId()}))
                all.push_back(row);
        return all;
    }

    // What the database holds right now, read on the second connection: sound money, the
    // declarant stamped, descriptions within their field, the other taxpayer untouched.
    void checkStoredRows(const std::string &when)
    {
        for (const QVariantList &row : db().rows(QStringLiteral(
                 "SELECT rowid, typeof(BEDRAG), BEDRAG, OMSCHRIJVING, AANGEVER FROM Pga_Durfkapitaal WHERE ID = ?"),
                 {clientId()})) {
            ASSERT_LE(row.at(3).toString().size(), 70) << when << ": a description longer than its field";
            ASSERT_EQ(row.at(4).toString(), QStringLiteral("1")) << when << ": AANGEVER of line " << row.at(0).toLongLong();
            const QString type = row.at(1).toString();
            if (type == QStringLiteral("null"))
                continue;
            const qint64 raw = row.at(2).toLongLong();
            ASSERT_EQ(type, QStringLiteral("integer")) << when << ": BEDRAG of line " << row.at(0).toLongLong()
                                                       << " stored as " << type.toStdString();
            ASSERT_EQ(raw % 10000, 0) << when << ": BEDRAG " << raw << " is not whole euros";
            ASSERT_TRUE(typedAmounts_.count(raw / 10000))
                << when << ": BEDRAG " << raw / 10000 << " euros was never typed";
        }
        for (const QVariantList &row :
             db().rows(QStringLiteral("SELECT typeof(AANDEELPARTNER), AANDEELPARTNER, AANGEVER FROM "
                                      "Pga_DurfkapitaalAlg WHERE ID = ?"),
                       {clientId()})) {
            const QString type = row.at(0).toString();
            if (type == QStringLiteral("null"))
                continue;
            ASSERT_EQ(type, QStringLiteral("integer")) << when << ": AANDEELPARTNER stored as " << type.toStdString();
            ASSERT_LE(row.at(1).toLongLong(), 1005000) << when << ": a share above 100 % was stored";
            EXPECT_EQ(row.at(2).toString(), QStringLiteral("1")) << when << ": AANGEVER of the share";
        }
        // End totals are handed over in whole euros, by a close that went through or by one
        // refused after it had handed them over.
        const struct {
            const char *sql;
            bool wholeEuros;
        } totals[] = {{"SELECT typeof(DURFKAPITAAL), DURFKAPITAAL FROM Tot_Pga WHERE ID = ?", false},
                      {"SELECT typeof(PGA_DURFKAPITAAL), PGA_DURFKAPITAAL FROM B_Totalen WHERE ID = ?", true},
                      {"SELECT typeof(PGA_DURFKAPITAAL), PGA_DURFKAPITAAL FROM P_Totalen WHERE ID = ?", true}};
        for (const auto &total : totals) {
            for (const QVariantList &row : db().rows(QString::fromLatin1(total.sql), {clientId()})) {
                const QString type = row.at(0).toString();
                ASSERT_TRUE(type == QStringLiteral("integer") || type == QStringLiteral("null"))
                    << when << ": " << total.sql << " gives " << type.toStdString();
                if (total.wholeEuros) {
                    ASSERT_EQ(row.at(1).toLongLong() % 10000, 0) << when << ": " << total.sql << " is not whole euros";
                }
            }
        }
        ASSERT_EQ(otherTaxpayerRows(), otherRows_) << when << ": the other taxpayer's rows changed";
    }

    // Amounts the cell editor holds in the amount column are what the user typed.
    void noteTypedAmount(TFrm_Hoofd &form)
    {
        TDBGrid *grid = form.DBGrid_Durfkapitaal;
        if (grid->inplaceEditor() && grid->editorMode() && grid->selectedIndex() == 1)
            if (const auto euros = wholeEuros(grid->inplaceEditor()->text()))
                typedAmounts_.insert(*euros);
    }

    // One action of the user; returns what it was, for the failure report.
    std::string act(TFrm_Hoofd &form, Dice &dice)
    {
        TDBGrid *grid = form.DBGrid_Durfkapitaal;
        switch (dice.action(form.PageControl1->activePageIndex())) {
        case Action::TypeChar: {
            const char c = TypedChars[dice.below(static_cast<int>(sizeof TypedChars) - 1)];
            typeText(form, QString(QLatin1Char(c)));
            return std::string("type '") + c + "'";
        }
        case Action::TypeDigits: {
            // A long number in one go, up to beyond what money can hold.
            std::string digits;
            for (int n = 1 + dice.below(20); n > 0; --n)
                digits += static_cast<char>('0' + dice.below(10));
            typeText(form, QString::fromStdString(digits));
            return "type digits " + digits;
        }
        case Action::ClearText:
            clearText(form);
            return "clear the text";
        case Action::Backspace:
            pressKey(form, Qt::Key_Backspace);
            return "Backspace";
        case Action::CursorKey: {
            static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
            static const char *names[] = {"Left", "Right", "Home", "End"};
            const int i = dice.below(4);
            pressKey(form, keys[i]);
            return names[i];
        }
        case Action::Enter:
            pressKey(form, Qt::Key_Return);
            return "Enter";
        case Action::Up:
            pressKey(form, Qt::Key_Up);
            return "Up";
        case Action::Down:
            pressKey(form, Qt::Key_Down);
            return "Down";
        case Action::Tab:
            pressKey(form, Qt::Key_Tab);
            return "Tab";
        case Action::BackTab:
            pressKey(form, Qt::Key_Backtab, Qt::ShiftModifier);
            return "Shift+Tab";
        case Action::Escape:
            pressKey(form, Qt::Key_Escape);
            return "Escape";
        case Action::F2:
            pressKey(form, Qt::Key_F2);
            return "F2";
        case Action::Insert:
            pressKey(form, Qt::Key_Insert);
            return "Ins";
        case Action::Delete: {
            if (form.PageControl1->activePageIndex() != 0) {
                pressKey(form, Qt::Key_Delete);
                return "Delete off the loss page";
            }
            // On the loss page the key always asks first; the answer queued here must be taken.
            const bool ok = dice.chance(50);
            dialogs().answer(ok ? mrOk : mrCancel);
            pressKey(form, Qt::Key_Delete);
            if (dialogs().unusedAnswers() != 0) {
                ADD_FAILURE() << "Delete on the loss page asked nothing";
                dialogs().discardAnswers();
            }
            return ok ? "Delete OK" : "Delete Cancel";
        }
        case Action::PageUp:
            pressKey(form, Qt::Key_PageUp);
            return "PgUp";
        case Action::PageDown:
            pressKey(form, Qt::Key_PageDown);
            return "PgDn";
        case Action::TabClick: {
            const int page = dice.below(3);
            clickTab(form, page);
            return "click tab " + std::to_string(page);
        }
        case Action::GridClick: {
            if (!grid->isVisible())
                return "click in the grid (not shown)";
            const int row = dice.below(grid->visibleRowCount() + 2); // the title row and below the last
            const int column = dice.below(2);
            QPoint at = grid->cellRect(column, row).center();
            if (!grid->rect().contains(at))
                at = QPoint(grid->width() / 2, grid->height() - 3);
            clickAt(grid, at);
            return "click grid cell (" + std::to_string(column) + ", " + std::to_string(row) + ")";
        }
        case Action::MemoClick:
            if (!form.Memo_Durf->isVisible())
                return "click in the memo (not shown)";
            click(form.Memo_Durf);
            return "click in the memo";
        case Action::ShareClick:
            if (!form.DBEdit4->isVisible())
                return "click in the share (not shown)";
            click(form.DBEdit4);
            return "click in the share";
        case Action::OverviewClick: {
            TDBEdit *values[] = {form.DBEdit5, form.DBEdit1, form.DBEdit2};
            TDBEdit *value = values[dice.below(3)];
            if (!value->isVisible())
                return "click on an overview value (not shown)";
            click(value);
            return "click on an overview value";
        }
        case Action::EuroButton:
            click(form.SpeedButton1);
            return "euro calculator button";
        case Action::WasteButton:
            click(form.SpeedButton2);
            return "waste-basket button";
        case Action::CalculatorButton:
            click(form.SpeedButton3);
            return "calculator button";
        case Action::Help:
            pressKey(form, Qt::Key_F1);
            return "F1";
        }
        return "nothing";
    }

    std::unique_ptr<RecordingShell> shell_;
    std::set<qint64> typedAmounts_;
    std::vector<QVariantList> otherRows_;
};

TEST_P(RandomInput, NeverLetsAnErrorReachQtAndKeepsEveryStoredValueSound)
{
    const quint64 seed = GetParam().value;
    const int steps = streamLength();
    // Every action with what the user then sees, for replaying a failure by eye.
    const bool trace = qEnvironmentVariableIsSet("DURF_RANDOM_TRACE");
    SCOPED_TRACE("seed " + std::to_string(seed));
    StreamContext context;
    context.seed = seed;
    Dice dice(seed);
    std::map<std::string, int> actionsSeen;
    int stepsOnPage[3] = {0, 0, 0};
    QElapsedTimer clock;
    clock.start();

    // Said first, so that even a crash that takes the process down leaves its seed behind.
    std::fprintf(stderr, "random input stream: seed %llu, %d actions (DURF_RANDOM_SEED=%llu replays it)\n",
                 static_cast<unsigned long long>(seed), steps, static_cast<unsigned long long>(seed));
    EdgeWatch watch(context);
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        for (int step = 0; step < steps; ++step) {
            context.step = step;
            const int pageBefore = form.PageControl1->activePageIndex();
            const int linesBefore = lossLineCount(clientId());
            const int sharesBefore = shareRowCount(clientId());
            std::string what;
            try {
                what = act(form, dice);
                // Let the posted focus moves and the repaints run as the event loop would.
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            } catch (const std::exception &e) {
                ADD_FAILURE() << "an exception crossed Qt at step " << step << ": " << e.what() << "\n"
                              << recentActions();
                return;
            } catch (...) {
                ADD_FAILURE() << "an unknown exception crossed Qt at step " << step << "\n" << recentActions();
                return;
            }
            ++actionsSeen[what.substr(0, what.find('\''))];
            ++stepsOnPage[form.PageControl1->activePageIndex()];
            context.recent.push_back(std::to_string(step) + ": " + what);
            if (context.recent.size() > 25)
                context.recent.pop_front();
            noteTypedAmount(form);
            if (trace)
                std::fprintf(stderr, "%d: %s | page %d, share '%s', cell '%s'\n", step, what.c_str(),
                             form.PageControl1->activePageIndex(), qPrintable(form.DBEdit4->text()),
                             form.DBGrid_Durfkapitaal->inplaceEditor()
                                 ? qPrintable(form.DBGrid_Durfkapitaal->inplaceEditor()->text())
                                 : "");

            if (!context.qtProblems.empty()) {
                ADD_FAILURE() << "Qt reported at step " << step << ": " << context.qtProblems.front() << "\n"
                              << recentActions();
                return;
            }
            // Stored rows go only by a delete command on their own page, one at a time.
            const bool deletes = what == "Delete OK" || what == "waste-basket button";
            const int linesGone = linesBefore - lossLineCount(clientId());
            const int sharesGone = sharesBefore - shareRowCount(clientId());
            if (linesGone > (deletes && pageBefore == 0 ? 1 : 0) || sharesGone > (deletes && pageBefore == 1 ? 1 : 0)) {
                ADD_FAILURE() << "stored rows vanished at step " << step << " (" << what << " on page " << pageBefore
                              << "): " << linesGone << " loss lines, " << sharesGone << " shares\n"
                              << recentActions();
                return;
            }
            if (!form.isVisible()) {
                ADD_FAILURE() << "the form closed by itself at step " << step << "\n" << recentActions();
                return;
            }
            if (step % 200 == 0 || HasFailure()) {
                checkStoredRows("step " + std::to_string(step));
                if (HasFailure()) {
                    ADD_FAILURE() << "last actions:\n" << recentActions();
                    return;
                }
            }
        }

        // The end: F12 or the close button, the other one after the user wiped a value that
        // kept the form open, and F12 once more after that.
        const bool menuFirst = dice.chance(50);
        for (int attempt = 0; attempt < 3 && form.isVisible(); ++attempt) {
            if (attempt > 0) {
                pressKey(form, Qt::Key_Escape);
                clearText(form);
            }
            const bool menu = attempt == 2 || menuFirst == (attempt == 0);
            context.recent.push_back(menu ? "F12" : "close button");
            if (menu)
                pressKey(form, Qt::Key_F12);
            else
                pressCloseButton(form);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    });

    EXPECT_TRUE(context.qtProblems.empty()) << "Qt reported: " << context.qtProblems.front();
    // What was stored is sound whether the visit closed or was left open.
    checkStoredRows("after the visit");
    if (closed) {
        EXPECT_TRUE(allTablesClosed()) << "a closed visit leaves no table open";
        EXPECT_TRUE(hostWindow()->isVisible()) << "the host gets its window back";
        for (const char *sql : {"SELECT COUNT(*) FROM B_Totalen WHERE ID = ?", "SELECT COUNT(*) FROM P_Totalen WHERE ID = ?"})
            EXPECT_EQ(db().scalar(QString::fromLatin1(sql), {clientId()}).toInt(), 1)
                << sql << ": every close hands over one end total";
    }

    // Every error went through the dispatch helper, and was one a session can cause.
    std::map<QString, int> errorsSeen;
    for (const EdgeWatch::Error &e : watch.errors) {
        ++errorsSeen[e.className + QStringLiteral(": ") + shape(e.message)];
        EXPECT_TRUE(expectedError(e)) << "unexpected error " << e.className.toStdString() << ": "
                                      << e.message.toStdString() << "\nat step " << e.step << " after:\n"
                                      << e.before;
    }
    std::vector<QString> dispatchedBoxTexts;
    for (const EdgeWatch::Error &e : watch.errors)
        dispatchedBoxTexts.push_back(exceptionBoxText(e.message));
    size_t next = 0;
    std::map<QString, int> boxesSeen;
    for (const DialogRecord &box : dialogs().shown()) {
        ++boxesSeen[(box.kind == DialogRecord::ErrorBox ? QStringLiteral("error box: ") : QStringLiteral("box: "))
                    + shape(box.text)];
        EXPECT_TRUE(expectedBox(box)) << "unexpected box: " << box.text.toStdString();
        if (box.kind != DialogRecord::ErrorBox)
            continue;
        while (next < dispatchedBoxTexts.size() && dispatchedBoxTexts[next] != box.text)
            ++next;
        EXPECT_LT(next, dispatchedBoxTexts.size())
            << "an error box that no dispatched error explains: " << box.text.toStdString();
        if (next < dispatchedBoxTexts.size())
            ++next;
    }

    std::ostringstream summary;
    summary << "seed " << seed << ": " << steps << " actions in " << clock.elapsed() << " ms, form "
            << (closed ? "closed" : "left open") << ", " << lossLineCount(clientId()) << " lines stored; actions on"
            << " the pages: " << stepsOnPage[0] << ", " << stepsOnPage[1] << ", " << stepsOnPage[2] << "\n";
    for (const auto &[what, n] : errorsSeen)
        summary << "  error " << n << "x " << what.toStdString() << "\n";
    for (const auto &[what, n] : boxesSeen)
        summary << "  " << n << "x " << what.toStdString() << "\n";
    for (const auto &[what, n] : actionsSeen)
        summary << "  action " << what << ": " << n << "\n";
    std::fprintf(stderr, "%s", summary.str().c_str());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomInput, ::testing::ValuesIn(seeds()),
                         [](const ::testing::TestParamInfo<StreamSeed> &info) {
                             return info.param.fresh ? std::string("freshSeed") : "seed" + std::to_string(info.param.value);
                         });

} // namespace

namespace {

// Found by the stream: a page change refused because of a bad value shows the error once,
// keeps the page and leaves the value where the user typed it, by mouse as by key.
struct RefusedPageChange {
    const char *label;
    int page;          // where the bad value is typed
    const char *typed; // into the amount of a new line (page 0) or the share (page 1)
    bool byClick;      // a click on the next tab, or Page Down
    const char *shown;
};

void PrintTo(const RefusedPageChange &c, std::ostream *os)
{
    *os << c.label;
}

class RefusedPageChanges : public ModuleFixture, public ::testing::WithParamInterface<RefusedPageChange> {};

TEST_P(RefusedPageChanges, ShowTheirErrorOnceAndKeepThePage)
{
    const RefusedPageChange &c = GetParam();
    addTaxpayer(clientId());
    addShare(clientId(), 25);
    runModal([&](TFrm_Hoofd &form) {
        if (c.page == 1) {
            clickTab(form, 1);
            ASSERT_TRUE(waitFor([&] { return form.DBEdit4->focused(); }));
            clearText(form);
        } else {
            ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
            // A line with a description, so it is not dropped as empty before it is saved.
            pressKey(form, Qt::Key_Insert);
            typeText(form, QStringLiteral("Fonds"));
            pressKey(form, Qt::Key_Return);
        }
        typeText(form, QString::fromLatin1(c.typed));
        dialogs().clear();

        if (c.byClick)
            clickTab(form, c.page + 1);
        else
            pressKey(form, Qt::Key_PageDown);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        EXPECT_EQ(form.PageControl1->activePageIndex(), c.page) << "the refused change keeps the page";
        EXPECT_EQ(dialogs().texts(), QStringList{QString::fromUtf8(c.shown)}) << "one box for one refusal";
        TDBGrid *grid = form.DBGrid_Durfkapitaal;
        const QString typedText = c.page == 1 ? form.DBEdit4->text()
                                              : grid->inplaceEditor() ? grid->inplaceEditor()->text() : QString();
        EXPECT_EQ(typedText, QString::fromLatin1(c.typed)) << "the value stays to be put right";
    });
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedPageChanges,
    ::testing::Values(
        RefusedPageChange{"ShareAbove100ByClick", 1, "120", true, "Percentage kan niet groter dan 100 % zijn "},
        RefusedPageChange{"ShareAbove100ByPageDown", 1, "120", false, "Percentage kan niet groter dan 100 % zijn "},
        RefusedPageChange{"ShareNotANumberByClick", 1, "12%", true,
                          "'12%' is not a valid floating point value for field 'AANDEELPARTNER'."},
        RefusedPageChange{"AmountNotANumberByClick", 0, "5-", true,
                          "'5-' is not a valid floating point value for field 'BEDRAG'."},
        RefusedPageChange{"AmountNotANumberByPageDown", 0, "5-", false,
                          "'5-' is not a valid floating point value for field 'BEDRAG'."}),
    [](const ::testing::TestParamInfo<RefusedPageChange> &info) { return std::string(info.param.label); });

} // namespace
