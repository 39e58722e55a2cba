// SPDX-License-Identifier: MIT
// The host's main window, driven with keys and the mouse: it opens the module for the
// selected taxpayer through the loaded library and shows the end totals the visit left.
#include "LibraryFixture.h"
#include "ModuleLibrary.h"
#include "TaxpayerWindow.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <ostream>

namespace {

// Plays one visit from the host's window twice, once for each value of the enum, which decides
// only the event that opens the module. The callback handed to whenTheLoopRuns is set up before
// that event, because the key press or click comes back only after the modal visit has ended. It
// notes what it sees in locals of the test and closes the module with F12, and the checks follow
// once control is back.
enum class OpenBy { Enter, Button };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OpenBy; a failure then names the parameter in words.
void PrintTo(OpenBy by, std::ostream *os)
{
    *os << (by == OpenBy::Enter ? "Enter" : "Button");
}

class HostWindow : public LibraryFixture, public ::testing::WithParamInterface<OpenBy> {};

// Reads the display role, so the tests compare formatted text such as 8.000 and not the stored
// amount.
QString cellText(QTableView &table, int row, int column)
{
    return table.model()->index(row, column).data().toString();
}

} // namespace

TEST_P(HostWindow, OpensTheModuleForTheSelectedTaxpayerAndShowsTheNewEndTotals)
{
    // Declared before the window that is given it, so it is destroyed after that window.
    ModuleLibrary module;
    module.load(QStringLiteral(DURF_LIBRARY_PATH));
    TaxpayerWindow window(module, databaseFile());
    window.reload();
    window.move(60, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("database"))->text(),
              QStringLiteral("Database OVIX11: ") + QDir::toNativeSeparators(databaseFile()));
    auto *table = window.findChild<QTableView *>(QStringLiteral("taxpayers"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(cellText(*table, 0, 1), QStringLiteral("J. de Vries"));
    EXPECT_EQ(cellText(*table, 0, 2), QStringLiteral("ja"));
    EXPECT_EQ(cellText(*table, 0, 3), QStringLiteral("0"));

    // One step down must land on row 1, taxpayer 2. The assertion stops the test otherwise, since
    // the later checks are about that row.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    ASSERT_EQ(window.selectedClient(), 2);

    bool hostHidden = false;
    QString moduleCaption;
    QPoint moduleAt;
    whenTheLoopRuns(qApp, [&] {
        QWidget *modal = nullptr;
        if (!waitFor([&] { return (modal = QApplication::activeModalWidget()) && QApplication::activeWindow() == modal; })) {
            ADD_FAILURE() << "the module's window did not come up";
            // Without this a modal window that never became active would stay open and the opening
            // event would not return.
            if (modal)
                modal->close();
            return;
        }
        // Taken while the module is open: the host is visible again by the time the checks run.
        hostHidden = !window.isVisible();
        moduleCaption = modal->windowTitle();
        moduleAt = modal->frameGeometry().topLeft();
        pressKey(*modal, Qt::Key_F12);
    });
    if (GetParam() == OpenBy::Enter)
        QTest::keyClick(table, Qt::Key_Return);
    else
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("open")), Qt::LeftButton);

    EXPECT_EQ(moduleCaption, ModuleCaption);
    EXPECT_TRUE(hostHidden);
    // Where the host's window stood: a module window of the host's screen size fits there.
    EXPECT_EQ(moduleAt, window.frameGeometry().topLeft());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.selectedClient(), 2);
    // Taxpayer 2 has no partner, so the whole 8.000 goes to column 3 and column 4 stays 0.
    EXPECT_EQ(cellText(*table, 1, 3), QStringLiteral("8.000"));
    EXPECT_EQ(cellText(*table, 1, 4), QStringLiteral("0"));
    EXPECT_EQ(cellText(*table, 0, 3), QStringLiteral("0")) << "the other taxpayer's totals changed";
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("status"))->text(),
              QStringLiteral("Durfkapitaal voor M. Jansen (2) is gesloten; aangegeven door de belastingplichtige."));
}

INSTANTIATE_TEST_SUITE_P(Ways, HostWindow, ::testing::Values(OpenBy::Enter, OpenBy::Button),
                         [](const auto &info) { return info.param == OpenBy::Enter ? "Enter" : "Button"; });
