// SPDX-License-Identifier: MIT
#include "ManyTaxpayers.h"

#include "TaxpayerWindow.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

// Seeds a database with thousands of taxpayers, lists the searches that fit those rows, and works
// the taxpayer window by its keyboard. The seed and searchCases belong together: the expected IDs
// follow from the names inserted here, so a change to either needs a change to the other. The
// window helpers find their widgets by the object names "taxpayers" and "search", which the window
// must keep.
void addManyTaxpayers(const ExecSql &exec)
{
    // The counter starts at 3 and steps on while i < 20002, so the last row is 20002 and 20000
    // rows go in.
    exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER)"
                        " WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 20002)"
                        " SELECT i, 'Klant ' || i, '', 'N' FROM n"),
         {});
    exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER)"
                        " VALUES (20003, ?, '', 'N'), (20004, ?, '', 'N'), (20005, ?, '', 'N'), (20006, ?, '', 'N')"),
         {QStringLiteral("100% Zeker"), QStringLiteral("A_B Holding"), QStringLiteral("AxB Holding"), QStringLiteral("C\\D")});
}

void PrintTo(const SearchCase &c, std::ostream *os)
{
    *os << c.name;
}

std::vector<SearchCase> searchCases()
{
    // "klant 1999" is found in Klant 1999 and in Klant 19990 to 19999, eleven IDs in all.
    std::vector<qlonglong> klant1999 = {1999};
    for (qlonglong id = 19990; id <= 19999; ++id)
        klant1999.push_back(id);
    return {
        {"Name", "jansen", {2}},
        {"NameInAnotherCase", "DE VRIES", {1}},
        {"PartOfNames", "klant 1999", klant1999},
        // A number is an ID, not a part of the names that hold it.
        {"Number", "2", {2}},
        {"NumberBeyondTheFirstPage", " 20002 ", {20002}},
        {"PercentIsLiteral", "%", {20003}},
        {"UnderscoreIsLiteral", "a_b", {20004}},
        {"BackslashIsLiteral", "\\", {20006}},
        {"Nobody", "niemand", {}},
    };
}

namespace {

QTableView &listOf(TaxpayerWindow &window)
{
    return *window.findChild<QTableView *>(QStringLiteral("taxpayers"));
}

} // namespace

std::vector<qlonglong> listedIds(TaxpayerWindow &window)
{
    // The model counts the rows read so far, so the result grows as the list is scrolled.
    const QAbstractItemModel &model = *listOf(window).model();
    std::vector<qlonglong> ids;
    for (int r = 0; r < model.rowCount(); ++r)
        ids.push_back(model.index(r, 0).data().toLongLong());
    return ids;
}

bool scrollToTheEnd(TaxpayerWindow &window, qlonglong lastId)
{
    QTableView &list = listOf(window);
    list.setFocus();
    // Each press reaches the last row read so far, which asks for the next page.
    return QTest::qWaitFor(
        [&] {
            QTest::keyClick(&list, Qt::Key_End, Qt::ControlModifier);
            // lastId must be the ID on the list's final row; with another ID the wait runs its
            // full 60 seconds and gives false.
            return window.selectedClient() == lastId;
        },
        60000);
}

bool scrollToTheStart(TaxpayerWindow &window)
{
    QTableView &list = listOf(window);
    list.setFocus();
    return QTest::qWaitFor(
        [&] {
            QTest::keyClick(&list, Qt::Key_Home, Qt::ControlModifier);
            return window.selectedClient() == 1;
        },
        60000);
}

::testing::AssertionResult runUnbrokenFrom(const std::vector<qlonglong> &ids, qlonglong first)
{
    for (size_t i = 0; i < ids.size(); ++i) {
        // With first 3, row 2 must list 5. An empty list passes.
        if (ids[i] != first + static_cast<qlonglong>(i))
            return ::testing::AssertionFailure() << "row " << i << " lists " << ids[i] << ", not " << first + static_cast<qlonglong>(i);
    }
    return ::testing::AssertionSuccess();
}

void typeSearch(TaxpayerWindow &window, const QString &text)
{
    auto *search = window.findChild<QLineEdit *>(QStringLiteral("search"));
    search->setFocus();
    // Selecting everything lets one Backspace clear the field, so an empty text leaves it empty.
    search->selectAll();
    QTest::keyClick(search, Qt::Key_Backspace);
    QTest::keyClicks(search, text);
}
