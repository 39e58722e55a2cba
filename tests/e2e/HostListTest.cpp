// SPDX-License-Identifier: MIT
// The host's taxpayer list on a database too large to read at once: it reads on as it is
// scrolled, a search narrows it, and a visit leaves it where it was.
#include "LibraryFixture.h"
#include "ManyTaxpayers.h"
#include "ModuleLibrary.h"
#include "TaxpayerModel.h"
#include "TaxpayerWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// 2^32 + 1: listed under its whole ID, though the module refuses it.
constexpr qlonglong LargeId = 4294967297LL;

class HostList : public LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addManyTaxpayers([this](const QString &sql, const QVariantList &values) { db().exec(sql, values); });
        db().exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM, FISCAAL_PARTNER) VALUES (?, 'K. Groot', 'N')"),
                  {LargeId});
        module_.load(QStringLiteral(DURF_LIBRARY_PATH));
        window_ = std::make_unique<TaxpayerWindow>(module_, databaseFile());
        window_->reload();
        window_->move(60, 30);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override
    {
        window_.reset();
        LibraryFixture::TearDown();
    }

    TaxpayerWindow &window() { return *window_; }
    QTableView &list() { return *window_->findChild<QTableView *>(QStringLiteral("taxpayers")); }
    QString status() { return window_->findChild<QLabel *>(QStringLiteral("status"))->text(); }
    // The IDs of the rows on the screen, top to bottom.
    std::vector<qlonglong> shownIds()
    {
        std::vector<qlonglong> ids;
        const int top = list().rowAt(0);
        int bottom = list().rowAt(list().viewport()->height() - 1);
        if (bottom < 0)
            bottom = list().model()->rowCount() - 1;
        for (int row = top; top >= 0 && row <= bottom; ++row)
            ids.push_back(list().model()->index(row, TaxpayerModel::IdColumn).data().toLongLong());
        return ids;
    }

    // Runs open, which starts a visit, and closes the module's window with F12 once it is up.
    void visit(const std::function<void()> &open)
    {
        bool shown = false;
        whenTheLoopRuns(qApp, [&] {
            QWidget *modal = nullptr;
            shown = waitFor([&] { return (modal = QApplication::activeModalWidget()) && QApplication::activeWindow() == modal; });
            if (!shown) {
                if (modal)
                    modal->close();
                return;
            }
            pressKey(*modal, Qt::Key_F12);
        });
        open();
        EXPECT_TRUE(shown) << "the module's window did not come up";
    }

private:
    ModuleLibrary module_;
    std::unique_ptr<TaxpayerWindow> window_;
};

} // namespace

TEST_F(HostList, ShowsTheFirstRowsAndReadsOnToTheLastWhenScrolled)
{
    const std::vector<qlonglong> first = listedIds(window());
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(std::vector<qlonglong>(first.begin(), first.begin() + 3), (std::vector<qlonglong>{1, 2, 3}));
    EXPECT_LT(first.size(), 20000u) << "the whole table was read at once";
    EXPECT_EQ(window().selectedClient(), 1);

    ASSERT_TRUE(scrollToTheEnd(window(), LargeId));
    const std::vector<qlonglong> all = listedIds(window());
    ASSERT_EQ(all.size(), static_cast<size_t>(LastManyTaxpayer + 1));
    for (size_t i = 0; i + 1 < all.size(); ++i)
        ASSERT_EQ(all[i], static_cast<qlonglong>(i) + 1) << "row " << i;
    EXPECT_EQ(all.back(), LargeId);
    EXPECT_EQ(list().model()->index(static_cast<int>(all.size()) - 1, TaxpayerModel::NameColumn).data().toString(),
              QStringLiteral("K. Groot"));
    EXPECT_FALSE(list().model()->canFetchMore({}));
}

TEST_F(HostList, AVisitFromFarDownTheListComesBackToTheSameRow)
{
    list().setFocus();
    for (int press = 0; press < 3; ++press)
        QTest::keyClick(&list(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&list(), Qt::Key_Up);
    const qlonglong chosen = window().selectedClient();
    ASSERT_GT(chosen, TaxpayerModel::PageSize) << "still on the first page";
    const std::vector<qlonglong> shown = shownIds();

    visit([&] { QTest::keyClick(&list(), Qt::Key_Return); });

    EXPECT_EQ(window().selectedClient(), chosen);
    EXPECT_EQ(shownIds(), shown);
    EXPECT_EQ(list().currentIndex().data().toLongLong(), chosen);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Durfkapitaal voor Klant %1 (%1) is gesloten").arg(chosen)))
        << status().toStdString();
}

TEST_F(HostList, EnterInTheSearchOpensWhatItFoundAndTheSearchStaysAfterTheVisit)
{
    typeSearch(window(), QStringLiteral("jansen"));
    ASSERT_EQ(listedIds(window()), std::vector<qlonglong>{2});

    visit([&] { QTest::keyClick(window().findChild<QLineEdit *>(QStringLiteral("search")), Qt::Key_Return); });

    EXPECT_EQ(listedIds(window()), std::vector<qlonglong>{2});
    EXPECT_EQ(window().selectedClient(), 2);
    EXPECT_EQ(list().model()->index(0, TaxpayerModel::TaxpayerTotalColumn).data().toString(), QStringLiteral("8.000"));
    EXPECT_EQ(status(), QStringLiteral("Durfkapitaal voor M. Jansen (2) is gesloten; aangegeven door de belastingplichtige."));
}

// Far enough down that reading through to it would read thousands of rows.
constexpr qlonglong FarTaxpayer = 15000;

TEST_F(HostList, AFarTaxpayerIsShownWithOnlyItsNeighboursReadAndScrollingUpReachesTheStart)
{
    ASSERT_TRUE(window().selectClient(FarTaxpayer));
    EXPECT_EQ(window().selectedClient(), FarTaxpayer);
    EXPECT_TRUE(list().viewport()->rect().contains(list().visualRect(list().currentIndex())));
    EXPECT_LE(window().rowCount(), 2 * TaxpayerModel::PageSize) << "read through from the start";
    EXPECT_TRUE(runUnbrokenFrom(listedIds(window()), listedIds(window()).front()));

    // Row by row, across the first page read before it, each press moves to the one before.
    list().setFocus();
    for (qlonglong expected = FarTaxpayer - 1; expected > FarTaxpayer - TaxpayerModel::PageSize; --expected) {
        QTest::keyClick(&list(), Qt::Key_Up);
        ASSERT_EQ(window().selectedClient(), expected);
    }
    EXPECT_TRUE(list().viewport()->rect().contains(list().visualRect(list().currentIndex())));

    // Reaching the first row read keeps it where it stood, with the rows before it now above.
    QTest::keyClick(&list(), Qt::Key_Home, Qt::ControlModifier);
    const qlonglong top = window().selectedClient();
    EXPECT_EQ(list().rowAt(0), list().currentIndex().row());
    QTest::keyClick(&list(), Qt::Key_Up);
    EXPECT_EQ(window().selectedClient(), top - 1);

    ASSERT_TRUE(scrollToTheStart(window()));
    EXPECT_TRUE(runUnbrokenFrom(listedIds(window()), 1));
    EXPECT_GE(listedIds(window()).back(), FarTaxpayer);
}

TEST_F(HostList, AVisitFromAFarTaxpayerComesBackToTheSameRowsShown)
{
    ASSERT_TRUE(window().selectClient(FarTaxpayer));
    const std::vector<qlonglong> shown = shownIds();
    list().setFocus();

    visit([&] { QTest::keyClick(&list(), Qt::Key_Return); });

    EXPECT_EQ(window().selectedClient(), FarTaxpayer);
    EXPECT_EQ(shownIds(), shown);
    EXPECT_TRUE(runUnbrokenFrom(listedIds(window()), listedIds(window()).front()));

    // The rows let go are read again as the list is scrolled, either way.
    ASSERT_TRUE(scrollToTheEnd(window(), LargeId));
    ASSERT_TRUE(scrollToTheStart(window()));
    const std::vector<qlonglong> all = listedIds(window());
    ASSERT_EQ(all.size(), static_cast<size_t>(LastManyTaxpayer + 1));
    EXPECT_TRUE(runUnbrokenFrom(std::vector<qlonglong>(all.begin(), all.end() - 1), 1));
    EXPECT_EQ(all.back(), LargeId);
}

TEST_F(HostList, ReadingTheListAgainAfterScrollingFarReadsOnlyAroundTheRowsShown)
{
    ASSERT_TRUE(scrollToTheEnd(window(), LargeId));
    QTest::keyClick(&list(), Qt::Key_PageUp);
    const qlonglong chosen = window().selectedClient();
    const std::vector<qlonglong> shown = shownIds();

    window().reload();

    EXPECT_EQ(window().selectedClient(), chosen);
    EXPECT_EQ(shownIds(), shown);
    EXPECT_LE(window().rowCount(), TaxpayerModel::PageSize);
}

// The window a visit from the command line waits behind reads nothing before it is asked to.
TEST_F(HostList, AWindowNotYetReadReadsNoRowsWhenShown)
{
    ModuleLibrary module;
    TaxpayerWindow waiting(module, databaseFile());
    waiting.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&waiting));
    QCoreApplication::processEvents();
    EXPECT_EQ(waiting.rowCount(), 0);
}

// As from the command line: the module's window comes up before the window behind it has made
// its list, which it has once the visit is over.
TEST_F(HostList, AVisitFromTheCommandLineComesBeforeTheListBehindIt)
{
    ModuleLibrary module;
    module.load(QStringLiteral(DURF_LIBRARY_PATH));
    TaxpayerWindow waiting(module, databaseFile());
    bool listDuringVisit = true;
    whenTheLoopRuns(qApp, [&] {
        QWidget *modal = nullptr;
        if (!waitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }))
            return;
        listDuringVisit = waiting.findChild<QTableView *>() != nullptr;
        pressKey(*modal, Qt::Key_F12);
    });
    EXPECT_EQ(waiting.openClient(1, TaxpayerWindow::Anchor::Screen), 1);
    EXPECT_FALSE(listDuringVisit);
    ASSERT_NE(waiting.findChild<QTableView *>(QStringLiteral("taxpayers")), nullptr);
    EXPECT_EQ(waiting.selectedClient(), 1);
}

// As from the command line, for an ID beyond what the module takes that nobody has: once the
// box is closed the list shows from its start.
TEST_F(HostList, ARefusedTaxpayerNobodyHasLeavesTheListAtItsStart)
{
    ModuleLibrary module;
    TaxpayerWindow waiting(module, databaseFile());
    bool boxShown = false;
    whenTheLoopRuns(qApp, [&] {
        QWidget *box = nullptr;
        boxShown = waitFor([&] { return (box = QApplication::activeModalWidget()) != nullptr; });
        if (boxShown)
            QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(waiting.openClient(LargeId + 1, TaxpayerWindow::Anchor::Screen), -1);
    EXPECT_TRUE(boxShown);
    ASSERT_GT(waiting.rowCount(), 0);
    EXPECT_EQ(listedIds(waiting).front(), 1);
    EXPECT_EQ(waiting.selectedClient(), 1);
}

// As from the command line: the list is read around the taxpayer once the visit is over.
TEST_F(HostList, AVisitForATaxpayerNotAmongTheRowsReadEndsWithTheListAroundIt)
{
    visit([&] { window().openClient(FarTaxpayer, TaxpayerWindow::Anchor::Screen); });

    EXPECT_EQ(window().selectedClient(), FarTaxpayer);
    EXPECT_TRUE(list().viewport()->rect().contains(list().visualRect(list().currentIndex())));
    EXPECT_LE(window().rowCount(), 2 * TaxpayerModel::PageSize);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Durfkapitaal voor Klant %1 (%1) is gesloten").arg(FarTaxpayer)))
        << status().toStdString();
}

TEST_F(HostList, ATaxpayerTheSearchDoesNotFindLeavesTheListAsItWas)
{
    typeSearch(window(), QStringLiteral("klant 1999"));
    const std::vector<qlonglong> found = listedIds(window());
    EXPECT_FALSE(window().selectClient(FarTaxpayer));
    EXPECT_EQ(listedIds(window()), found);
    EXPECT_EQ(window().selectedClient(), found.front());
    EXPECT_TRUE(window().selectClient(19995));

    typeSearch(window(), QString());
    EXPECT_FALSE(window().selectClient(LastManyTaxpayer + 1)) << "no such taxpayer";
    EXPECT_EQ(listedIds(window()).front(), 1);
    EXPECT_EQ(window().selectedClient(), 1);
}

class HostListSearch : public HostList, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(HostListSearch, ListsWhatTheTextFindsAndEveryoneAgainWhenCleared)
{
    const SearchCase c = GetParam();
    typeSearch(window(), QString::fromUtf8(c.text));
    EXPECT_EQ(listedIds(window()), c.ids);
    EXPECT_EQ(window().selectedClient(), c.ids.empty() ? 0 : c.ids.front());
    EXPECT_EQ(window().findChild<QPushButton *>(QStringLiteral("open"))->isEnabled(), !c.ids.empty());

    typeSearch(window(), QString());
    EXPECT_EQ(listedIds(window()).size(), static_cast<size_t>(TaxpayerModel::PageSize));
    EXPECT_EQ(listedIds(window()).front(), 1);
}

// Beyond the 32 bits the module takes, a number still finds its taxpayer.
INSTANTIATE_TEST_SUITE_P(Texts, HostListSearch,
                         ::testing::ValuesIn([] {
                             std::vector<SearchCase> cases = searchCases();
                             cases.push_back({"LargeNumber", "4294967297", {LargeId}});
                             return cases;
                         }()),
                         [](const auto &info) { return std::string(info.param.name); });

// Where the focus stood before the first visit: on the list, or in the search field after a
// search that left several rows.
enum class WalkFrom { List, Search };

class HostListWalk : public HostList, public ::testing::WithParamInterface<WalkFrom> {};

TEST_P(HostListWalk, DownAndEnterAfterAVisitOpenTheNextTaxpayer)
{
    if (GetParam() == WalkFrom::List) {
        list().setFocus();
    } else {
        typeSearch(window(), QStringLiteral("klant 12"));
        ASSERT_GE(listedIds(window()).size(), 3u);
    }
    const qlonglong first = window().selectedClient();
    ASSERT_GT(first, 0);
    visit([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
    ASSERT_EQ(window().selectedClient(), first);
    EXPECT_EQ(QApplication::focusWidget(), &list()) << "the list does not hold the focus after a visit";

    // The clerk walks on with the keys alone, each to whatever holds the focus now.
    qlonglong expected = first;
    for (int step = 0; step < 2; ++step) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "nothing has the focus after a visit";
        QTest::keyClick(focused, Qt::Key_Down);
        const qlonglong next = window().selectedClient();
        EXPECT_NE(next, expected) << "Down did not move on from the taxpayer just visited";
        expected = next;
        visit([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
        EXPECT_TRUE(status().contains(QStringLiteral("(%1) is gesloten").arg(expected))) << status().toStdString();
        EXPECT_EQ(window().selectedClient(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, HostListWalk, ::testing::Values(WalkFrom::List, WalkFrom::Search),
                         [](const auto &info) { return info.param == WalkFrom::List ? "FromTheList" : "FromTheSearch"; });

TEST_F(HostList, UpAndDownInTheSearchFieldMoveTheListsSelection)
{
    typeSearch(window(), QStringLiteral("klant 12"));
    auto *search = window().findChild<QLineEdit *>(QStringLiteral("search"));
    const std::vector<qlonglong> found = listedIds(window());
    ASSERT_GE(found.size(), 3u);
    ASSERT_EQ(window().selectedClient(), found[0]);

    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_EQ(window().selectedClient(), found[2]);
    QTest::keyClick(search, Qt::Key_Up);
    EXPECT_EQ(window().selectedClient(), found[1]);
    EXPECT_EQ(QApplication::focusWidget(), search);
    EXPECT_EQ(search->text(), QStringLiteral("klant 12"));
}
