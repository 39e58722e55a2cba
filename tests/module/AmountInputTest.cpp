// SPDX-License-Identifier: MIT
// Amounts are whole euros: what a clerk types after a decimal comma or a full stop must never
// turn into euros, and the clerk is told why the cents did not go in. A paste goes through the
// same filter as the keys.
#include "support/ModuleFixture.h"

#include "form/Hoofd.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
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
        // A keypad's full stop is no thousands point: "2750.50" must not become 275.050.
        AmountCase{"CentsAfterAFullStop", "2750.50", "2750", 2750},
        AmountCase{"FullStopAmongTheCents", "8.5,5", "8", 8},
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

// What comes in by a paste goes through the same filter as what is typed. The clipboard
// holds the text; the paste is Ctrl+V or Shift+Insert in the cell editor or the share edit.
enum class PasteInto { Amount, Description, Share };

struct PasteCase {
    const char *name;
    PasteInto into;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString clipboard;
    QString shown;      // the edit's text after the paste
    int boxes;          // warnings shown for it
};

void PrintTo(const PasteCase &c, std::ostream *os)
{
    *os << c.name;
}

// The paste key as the window systems report it: Ctrl+V with its control character as the
// text, Shift+Insert with none.
void pressPasteKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = keyTarget();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    const QString text = key == Qt::Key_V ? QString(QChar(0x16)) : QString();
    QTest::sendKeyEvent(QTest::Click, target, key, text, modifiers);
    QCoreApplication::processEvents();
}

class PastedInput : public ModuleFixture, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PastedInput, GoesThroughTheSameFilterAsTyping)
{
    const PasteCase c = GetParam();
    addShare(clientId(), 10);
    QGuiApplication::clipboard()->setText(c.clipboard);
    runModal([&](TFrm_Hoofd &form) {
        TDBGrid *grid = form.DBGrid_Durfkapitaal;
        ASSERT_TRUE(waitFor([&] { return grid->focused(); }));
        QLineEdit *edit = nullptr;
        if (c.into == PasteInto::Share) {
            pressKey(Qt::Key_PageDown);
            ASSERT_TRUE(waitFor([&] { return form.DBEdit4->focused(); }));
            edit = form.DBEdit4;
        } else {
            pressKey(Qt::Key_Insert);
            if (c.into == PasteInto::Amount)
                pressKey(Qt::Key_Right);
            pressKey(Qt::Key_F2);
            edit = grid->inplaceEditor();
            ASSERT_NE(edit, nullptr);
            ASSERT_TRUE(waitFor([&] { return edit->hasFocus(); }));
        }
        pressPasteKey(c.key, c.modifiers);
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_EQ(dialogs().count(), c.boxes);
        if (c.boxes > 0 && dialogs().count() > 0)
            EXPECT_EQ(dialogs().shown().front().text, WholeEurosOnly);
        // Saved as it stands: leaving the line or the page posts it.
        pressKey(c.into == PasteInto::Share ? Qt::Key_PageUp : Qt::Key_Down);
    });
    switch (c.into) {
    case PasteInto::Amount:
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT BEDRAG FROM Pga_Durfkapitaal WHERE ID = ?"), {clientId()}).toLongLong(),
                  money(c.shown.toDouble()));
        break;
    case PasteInto::Description:
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT OMSCHRIJVING FROM Pga_Durfkapitaal WHERE ID = ?"), {clientId()}).toString(),
                  c.shown);
        break;
    case PasteInto::Share:
        EXPECT_EQ(storedShare(clientId()), std::optional<double>(12.5));
        break;
    }
}

const QString SeventyFive = QStringLiteral("Aandelen Fonds Zeventig ").repeated(4).left(75);

INSTANTIATE_TEST_SUITE_P(
    Pasted, PastedInput,
    ::testing::Values(
        PasteCase{"CommaCentsStayOut", PasteInto::Amount, Qt::Key_V, Qt::ControlModifier, QStringLiteral("2750,50"),
                  QStringLiteral("2750"), 1},
        PasteCase{"FullStopCentsStayOut", PasteInto::Amount, Qt::Key_Insert, Qt::ShiftModifier, QStringLiteral("2750.50"),
                  QStringLiteral("2750"), 1},
        PasteCase{"LettersAndSpacesAreDropped", PasteInto::Amount, Qt::Key_V, Qt::ControlModifier,
                  QStringLiteral(" 12e3 EUR\n"), QStringLiteral("123"), 0},
        PasteCase{"ADescriptionStopsAtSeventy", PasteInto::Description, Qt::Key_V, Qt::ControlModifier, SeventyFive,
                  SeventyFive.left(70), 0},
        PasteCase{"TheShareKeepsWhatItsFilterLets", PasteInto::Share, Qt::Key_Insert, Qt::ShiftModifier,
                  QStringLiteral("12,5 procent"), QStringLiteral("12,5"), 0}),
    [](const ::testing::TestParamInfo<PasteCase> &info) { return std::string(info.param.name); });

class DescriptionInput : public ModuleFixture {};

TEST_F(DescriptionInput, TypingStopsAtSeventyCharactersAndTheSeventyAreSavedWhole)
{
    runModal([&](TFrm_Hoofd &form) {
        TDBGrid *grid = form.DBGrid_Durfkapitaal;
        ASSERT_TRUE(waitFor([&] { return grid->focused(); }));
        pressKey(Qt::Key_Insert);
        typeText(SeventyFive);
        ASSERT_NE(grid->inplaceEditor(), nullptr);
        EXPECT_EQ(grid->inplaceEditor()->text(), SeventyFive.left(70));
        pressKey(Qt::Key_Down);
    });
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT OMSCHRIJVING FROM Pga_Durfkapitaal WHERE ID = ?"), {clientId()}).toString(),
              SeventyFive.left(70));
}

} // namespace
