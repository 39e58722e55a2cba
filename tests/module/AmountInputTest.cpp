// SPDX-License-Identifier: MIT
// Amounts are whole euros: what a clerk types after a decimal comma must never turn into
// euros, and the clerk is told why the cents did not go in.
#include "support/ModuleFixture.h"

#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QTest>
#include <ostream>

namespace {

const QString WholeEurosOnly = QStringLiteral("Bedragen worden in hele euro's ingevoerd; centen worden niet overgenomen.");

// One key after the other, each to the widget that has the focus at that moment (the first
// character opens the cell editor). "<" is Backspace, ">" End, "{" Shift+Home (select back
// to the start) and "|" a mouse click at the left edge of the text; every other character
// is typed as it stands.
void typeSteps(const char *steps)
{
    for (const char *s = steps; *s; ++s) {
        switch (*s) {
        case '<':
            pressKey(Qt::Key_Backspace);
            break;
        case '>':
            pressKey(Qt::Key_End);
            break;
        case '{':
            pressKey(Qt::Key_Home, Qt::ShiftModifier);
            break;
        case '|': {
            QWidget *target = keyTarget();
            ASSERT_NE(target, nullptr) << "nothing has the focus";
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(1, target->height() / 2));
            break;
        }
        default:
            typeText(QString(QLatin1Char(*s)));
        }
    }
}

struct AmountCase {
    const char *name;
    const char *steps;
    const char *shown;   // the cell editor's text before Enter
    qint64 storedEuros;  // BEDRAG after Enter
};

void PrintTo(const AmountCase &c, std::ostream *os)
{
    *os << c.name << " (" << c.steps << ")";
}

class AmountInput : public ModuleFixture, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(AmountInput, DecimalCommaIsRefusedWithAMessageAndTheCentsStayOut)
{
    const AmountCase c = GetParam();
    runModal([&](TFrm_Hoofd &form) {
        TDBGrid *grid = form.DBGrid_Durfkapitaal;
        ASSERT_TRUE(waitFor([&] { return grid->focused(); }));
        pressKey(Qt::Key_Insert);
        pressKey(Qt::Key_Right);
        ASSERT_EQ(grid->selectedIndex(), 1) << "in the amount column";

        typeSteps(c.steps);
        ASSERT_NE(grid->inplaceEditor(), nullptr);
        EXPECT_EQ(grid->inplaceEditor()->text().toStdString(), c.shown);
        ASSERT_EQ(dialogs().count(), 1) << "one box for the one comma";
        EXPECT_EQ(dialogs().shown().front().text, WholeEurosOnly);
        EXPECT_EQ(dialogs().shown().front().type, mtWarning);

        pressKey(Qt::Key_Return);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT BEDRAG FROM Pga_Durfkapitaal WHERE ID = ?"), {clientId()}).toLongLong(),
                  money(static_cast<double>(c.storedEuros)));
    });
}

INSTANTIATE_TEST_SUITE_P(
    Typed, AmountInput,
    ::testing::Values(
        AmountCase{"CentsAfterTheComma", "2750,50", "2750", 2750},
        AmountCase{"ThousandsPointStaysSilentCentsStayOut", "1.250,75", "1250", 1250},
        AmountCase{"SecondCommaAmongTheCents", "8,5,5", "8", 8},
        // Backspace first takes back what the editor never got (",50"), then deletes digits.
        AmountCase{"BackspaceTakesBackCentsAndCommaFirst", "2750,50<<<<1", "2751", 2751},
        AmountCase{"BackspaceOverTheCentsOnly", "2750,5<9", "2750", 2750},
        // Moving the caret ends the cents: the next digit is euros again.
        AmountCase{"CaretMoveEndsTheCents", "12,50>3", "123", 123},
        AmountCase{"ClickInTheTextEndsTheCents", "2750,5|1", "12750", 12750},
        // The refused comma does not replace the selection it was typed over.
        AmountCase{"CommaOverSelectedText", "2750{,50", "2750", 2750}),
    [](const ::testing::TestParamInfo<AmountCase> &info) { return std::string(info.param.name); });

} // namespace
