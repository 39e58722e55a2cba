// SPDX-License-Identifier: MIT
#include "DBGridFixture.h"

#include "platform/db/Session.h"
#include "platform/db/SqliteDriver.h"
#include "platform/ui/TDBGrid.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <sqlite3.h>

namespace {

// The statements the grid's connection runs, with their values, while it is watched.
class StatementLog {
public:
    explicit StatementLog(const QString &alias)
        : db_(std::dynamic_pointer_cast<SqliteDriver>(Session().database(alias)))
    {
        if (db_)
            sqlite3_trace_v2(db_->handle(), SQLITE_TRACE_STMT, &StatementLog::traced, this);
    }
    ~StatementLog() { stop(); }
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    bool watching() const { return db_ != nullptr; }
    void stop()
    {
        if (db_)
            sqlite3_trace_v2(db_->handle(), 0, nullptr, nullptr);
        db_.reset();
    }
    const QStringList &statements() const { return statements_; }

private:
    static int traced(unsigned, void *log, void *statement, void *)
    {
        if (char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement))) {
            static_cast<StatementLog *>(log)->statements_ << QString::fromUtf8(sql);
            sqlite3_free(sql);
        }
        return 0;
    }

    std::shared_ptr<SqliteDriver> db_;
    QStringList statements_;
};

// Ranges around the bound up to which the scroll bar counts the rows: the thumb stands at the
// top on the first row and at the bottom on the last, a click below it pages a screen, and
// neither showing the grid, paging, going to the end nor moving from there counts or reads
// further than the bound.
class GridScrollTest : public DataGridTest, public ::testing::WithParamInterface<int> {
protected:
    int lines() const { return GetParam(); }

    void SetUp() override
    {
        DataGridTest::SetUp();
        check_->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO Lines (OMSCHRIJVING, BEDRAG) SELECT 'Regel ' || i, i * 10000 FROM n"),
                     {lines()});
    }

    // The grid with its own options, painted once, and its vertical scroll bar.
    void makeGrid()
    {
        DataGridTest::makeGrid();
        grid->repaint();
        bar = grid->findChild<QScrollBar *>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
    }

    QRect thumb() const
    {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    }

    // Every count the database ran, and every walk over keys, was bounded by the grid's limit.
    static void expectReadsBounded(const QStringList &statements)
    {
        static const QRegularExpression limit(QStringLiteral("LIMIT (\\d+)"));
        for (const QString &sql : statements) {
            const QRegularExpressionMatch m = limit.match(sql);
            if (sql.contains(QLatin1String("COUNT("), Qt::CaseInsensitive)) {
                ASSERT_TRUE(m.hasMatch()) << "a count of every row: " << sql.toStdString();
            }
            if (m.hasMatch()) {
                EXPECT_LE(m.captured(1).toInt(), TDBGrid::ExactScrollRows) << sql.toStdString();
            }
        }
    }

    QString currentText() const { return table->fieldByName(QStringLiteral("OMSCHRIJVING"))->asString(); }
    static QString line(int n) { return QStringLiteral("Regel %1").arg(n); }

    QScrollBar *bar = nullptr;
};

TEST_P(GridScrollTest, TheThumbFollowsTheRowAndNothingIsCountedPastTheBound)
{
    StatementLog log(QStringLiteral("OVIX11"));
    ASSERT_TRUE(log.watching());
    makeGrid();

    EXPECT_EQ(table->recNo(), 1);
    EXPECT_EQ(bar->value(), bar->minimum());
    if (lines() < TDBGrid::ExactScrollRows) {
        EXPECT_EQ(bar->maximum(), lines() - 1);
    }

    const int screen = grid->visibleRowCount();
    const QPoint belowThumb(bar->width() / 2, (thumb().bottom() + bar->height()) / 2);
    ASSERT_GT(belowThumb.y(), thumb().bottom());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, belowThumb);
    EXPECT_EQ(table->recNo(), 1 + screen);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, belowThumb);
    EXPECT_EQ(table->recNo(), 1 + 2 * screen);
    EXPECT_GT(bar->value(), bar->minimum());
    EXPECT_LT(bar->value(), bar->maximum());
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum());
    if (lines() < TDBGrid::ExactScrollRows) {
        EXPECT_EQ(bar->maximum(), lines() - 1);
    }
    log.stop();
    expectReadsBounded(log.statements());
    EXPECT_EQ(table->recNo(), lines());

    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(table->recNo(), 1);
    EXPECT_EQ(bar->value(), bar->minimum());
}

// Going to the end as the grid is entered, the last row stands at the bottom of the grid and
// the thumb at the bottom of the bar; Up, Page Up, a new line after the last and leaving it
// again go from there, and none of it counts the rows.
TEST_P(GridScrollTest, FromTheEndTheGridShowsAndMovesWithoutCountingTheRows)
{
    makeGrid();
    const int screen = grid->visibleRowCount();
    StatementLog log(QStringLiteral("OVIX11"));
    table->last();
    grid->repaint();
    EXPECT_EQ(currentText(), line(lines()));
    EXPECT_EQ(grid->row(), screen) << "the last row at the bottom";
    EXPECT_EQ(bar->value(), bar->maximum());

    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(currentText(), line(lines() - 1));
    EXPECT_EQ(grid->row(), screen - 1);
    EXPECT_LT(bar->value(), bar->maximum());
    table->insert();
    grid->repaint();
    EXPECT_EQ(grid->row(), screen - 1) << "a new line takes the current one's place";
    {
        TDataSet::DisplayRecord below(table.get(), table->displayNumber() + 1);
        EXPECT_EQ(currentText(), line(lines() - 1));
    }
    table->cancel();
    QTest::keyClick(grid, Qt::Key_PageUp);
    grid->repaint();
    EXPECT_EQ(currentText(), line(lines() - 1 - screen));
    EXPECT_EQ(grid->row(), 1) << "paged out of view, the row comes in at the top";

    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Down);
    grid->repaint();
    EXPECT_EQ(table->state(), TDataSetState::dsInsert) << "Down on the last row starts a new one";
    EXPECT_EQ(grid->row(), screen) << "the new line at the bottom";
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(table->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(currentText(), line(lines()));
    EXPECT_EQ(grid->row(), screen);
    log.stop();
    expectReadsBounded(log.statements());
    EXPECT_EQ(table->recNo(), lines());
}

// Dragging the thumb to the bottom goes to the last row, however many rows were counted.
TEST_P(GridScrollTest, DraggingTheThumbToTheBottomGoesToTheLastRow)
{
    makeGrid();
    const QPoint grip = thumb().center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(bar, QPoint(grip.x(), bar->height() / 2));
    QTest::mouseMove(bar, QPoint(grip.x(), bar->height() + 20));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(grip.x(), bar->height() + 20));
    EXPECT_EQ(table->recNo(), lines());
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(grid->row(), grid->visibleRowCount()) << "the last row is in view";
}

INSTANTIATE_TEST_SUITE_P(Ranges, GridScrollTest,
                         ::testing::Values(TDBGrid::ExactScrollRows - 1, TDBGrid::ExactScrollRows,
                                           3 * TDBGrid::ExactScrollRows),
                         [](const auto &info) { return std::to_string(info.param) + "Rows"; });

} // namespace
