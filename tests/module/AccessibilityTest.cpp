// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"

#include <QAccessible>
#include <QApplication>
#include <QMenuBar>
#include <QTest>

namespace {

// What a screen reader learns about a widget, through Qt's accessibility interface.
struct Announced {
    QString name;
    QAccessible::Role role = QAccessible::NoRole;
};

Announced announced(QWidget *widget)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
    if (!a)
        return {};
    return {a->text(QAccessible::Name), a->role()};
}

class AccessibilityTest : public ModuleFixture {};

// Every control is announced by a name: its caption, the label beside it, or for a control
// with neither (picture buttons, the grid, the memo, the bars) the name the form gives it.
TEST_F(AccessibilityTest, EveryControlOfTheFormIsAnnouncedByName)
{
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        // The grid's cell editor exists once a cell is typed in.
        pressKey(Qt::Key_Insert);
        typeText(QStringLiteral("Fonds A"));
        ASSERT_NE(form.DBGrid_Durfkapitaal->inplaceEditor(), nullptr);

        QList<QWidget *> widgets = form.findChildren<QWidget *>();
        widgets.prepend(&form);
        int controls = 0;
        for (QWidget *widget : widgets) {
            auto *control = dynamic_cast<TControl *>(widget);
            if (!control)
                continue;
            ++controls;
            EXPECT_FALSE(announced(widget).name.trimmed().isEmpty()) << control->name().toStdString() << " has no name";
        }
        int owned = 0;
        for (int i = 0; i < form.componentCount(); ++i)
            owned += dynamic_cast<TControl *>(form.component(i)) ? 1 : 0;
        EXPECT_EQ(controls, owned + 2) << "the form, each of its controls and the grid's cell editor";

        const struct {
            QWidget *widget;
            const char *name;
            QAccessible::Role role;
        } rows[] = {
            {form.SpeedButton1, "Eurocalculator", QAccessible::Button},
            {form.SpeedButton2, "Verwijderen", QAccessible::Button},
            {form.SpeedButton3, "Rekenmachine", QAccessible::Button},
            {form.DBEdit4, "Aandeel Partner", QAccessible::EditableText},
            {form.DBEdit5, "Totaal durfkapitaal", QAccessible::EditableText},
            {form.DBEdit1, "Aandeel belastingplichtige", QAccessible::EditableText},
            {form.DBEdit2, "Aandeel partner", QAccessible::EditableText},
            {form.DBGrid_Durfkapitaal->inplaceEditor(), "OMSCHRIJVING", QAccessible::EditableText},
            {form.Label6, "Totaal durfkapitaal", QAccessible::StaticText},
            {form.TabSheet_Aandeel, "Aandeel in %", QAccessible::PageTab},
            {form.PageControl1, "Pagina's", QAccessible::PageTabList},
            {form.Panel_Info, "INFORMATIE", QAccessible::Pane},
            {form.Panel_Overzicht, "Overzicht", QAccessible::Pane},
            {form.DBGrid_Durfkapitaal, "Verliesregels", QAccessible::Table},
            {form.Memo_Durf, "Huidige kolom", QAccessible::StaticText},
            {form.StatusBar_Durfkapitaal, "Statusbalk", QAccessible::StatusBar},
            {form.ProgressBar_Durf, "Voortgang", QAccessible::ProgressBar},
        };
        for (const auto &row : rows) {
            const Announced a = announced(row.widget);
            EXPECT_EQ(a.name.toStdString(), row.name);
            if (row.role != QAccessible::NoRole) {
                EXPECT_EQ(a.role, row.role) << row.name;
            }
        }
    });
}

// A clerk who never touches the mouse: a line typed, the pages walked with Page Down, the
// partner's share typed, the overview read and the form closed with F12. At every step some
// control of the form has the keyboard focus.
TEST_F(AccessibilityTest, AVisitNeedsOnlyTheKeyboard)
{
    addTaxpayer(clientId(), QStringLiteral("J"));
    addTotals(clientId());
    openForm();
    const bool closed = runModal([&](TFrm_Hoofd &form) {
        const auto focusInForm = [&] { return form.isAncestorOf(QApplication::focusWidget()); };
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));

        pressKey(Qt::Key_Insert);
        typeText(QStringLiteral("Fonds A"));
        pressKey(Qt::Key_Return);
        typeText(QStringLiteral("300"));
        ASSERT_TRUE(focusInForm());

        pressKey(Qt::Key_PageDown);
        ASSERT_TRUE(waitFor([&] { return form.DBEdit4->focused(); })) << "the share page takes its edit's focus";
        typeText(QStringLiteral("40"));

        pressKey(Qt::Key_PageDown);
        ASSERT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 2; }));
        ASSERT_TRUE(waitFor(focusInForm)) << "the overview page leaves the keyboard nowhere";
        EXPECT_EQ(form.DBEdit5->text(), QStringLiteral("300"));
        EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("180"));
        EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("120"));

        // Round again to the loss page: the keys wrap.
        pressKey(Qt::Key_PageDown);
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        pressKey(Qt::Key_F12);
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(lossLineCount(clientId()), 1);
    EXPECT_EQ(storedShare(clientId()), 40.0);
    EXPECT_EQ(endTotalTaxpayer(clientId()), 180.0);
    EXPECT_EQ(endTotalPartner(clientId()), 120.0);
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QStringLiteral(" | ")).toStdString();
}

// The grid to a reader: a table of the rows on screen, the column titles as headers, the
// current cell the focused one; a new line is told as one.
TEST_F(AccessibilityTest, TheLossGridIsATableWithTheCurrentCellFocused)
{
    addTaxpayer(clientId(), QStringLiteral("J"));
    addTotals(clientId());
    addLossLine(clientId(), QStringLiteral("Fonds A"), 15750);
    addLossLine(clientId(), QStringLiteral("Fonds B"), 300);
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(form.DBGrid_Durfkapitaal);
        ASSERT_NE(grid, nullptr);
        QAccessibleTableInterface *table = grid->tableInterface();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rowCount(), 2);
        EXPECT_EQ(table->columnCount(), 2);
        EXPECT_EQ(table->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("15.750"));
        QAccessibleTableCellInterface *cell = table->cellAt(1, 0)->tableCellInterface();
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(cell->columnHeaderCells().size(), 1);
        EXPECT_EQ(cell->columnHeaderCells().at(0)->text(QAccessible::Name), QStringLiteral("OMSCHRIJVING"));
        // The last line's description is where the grid stands.
        EXPECT_TRUE(table->cellAt(1, 0)->state().focused);
        EXPECT_EQ(grid->focusChild(), table->cellAt(1, 0));
        EXPECT_EQ(grid->indexOfChild(table->cellAt(1, 0)), 2 + 2);

        pressKey(Qt::Key_Insert);
        ASSERT_EQ(table->rowCount(), 3);
        EXPECT_EQ(table->cellAt(2, 0)->text(QAccessible::Description), QStringLiteral("OMSCHRIJVING, nieuwe regel"));
        EXPECT_TRUE(table->cellAt(2, 0)->state().focused);
        typeText(QStringLiteral("Fonds C"));
        QAccessibleInterface *editor = QAccessible::queryAccessibleInterface(form.DBGrid_Durfkapitaal->inplaceEditor());
        EXPECT_EQ(grid->focusChild(), editor);
        EXPECT_EQ(editor->text(QAccessible::Name), QStringLiteral("OMSCHRIJVING"));
        EXPECT_EQ(editor->textInterface()->text(0, -1), QStringLiteral("Fonds C"));
    });
}

// Every text query of an edit answers with the segment the text has there, at every offset
// and boundary, the end of the text included (where a word query once never came back).
TEST_F(AccessibilityTest, EditsAnswerEveryTextQuery)
{
    addTaxpayer(clientId(), QStringLiteral("J"));
    addTotals(clientId());
    addShare(clientId(), 40);
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        pressKey(Qt::Key_PageDown);
        ASSERT_TRUE(waitFor([&] { return form.DBEdit4->focused(); }));
        for (const QString &value : {QStringLiteral("40"), QStringLiteral("15.750"), QStringLiteral("12,5 %"), QString()}) {
            form.DBEdit4->setText(value);
            QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(form.DBEdit4)->textInterface();
            ASSERT_NE(text, nullptr);
            ASSERT_EQ(text->characterCount(), value.size());
            const auto n = static_cast<int>(value.size());
            for (int offset = 0; offset <= n; ++offset) {
                for (auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                                      QAccessible::LineBoundary, QAccessible::ParagraphBoundary, QAccessible::NoBoundary}) {
                    int start = -1;
                    int end = -1;
                    const QString at = text->textAtOffset(offset, boundary, &start, &end);
                    ASSERT_TRUE(0 <= start && start <= end && end <= n) << value.toStdString() << " at " << offset;
                    EXPECT_EQ(at, value.mid(start, end - start));
                    if (boundary != QAccessible::CharBoundary && n > 0) {
                        EXPECT_LE(start, std::min(offset, n - 1));
                        EXPECT_GT(end, std::min(offset, n - 1));
                    }
                    text->textBeforeOffset(offset, boundary, &start, &end);
                    EXPECT_TRUE(0 <= start && start <= end && end <= n);
                    text->textAfterOffset(offset, boundary, &start, &end);
                    EXPECT_TRUE(0 <= start && start <= end && end <= n);
                }
                int start = -1;
                int end = -1;
                text->attributes(offset, &start, &end);
                EXPECT_EQ(start, 0);
                EXPECT_EQ(end, n) << "one run of plain text";
            }
            int start = -1;
            int end = -1;
            EXPECT_EQ(text->textAtOffset(n, QAccessible::LineBoundary, &start, &end), value) << "the whole value";
        }
    });
}

// On the overview the values hand the keyboard focus to the page control; Tab goes on from the
// value it came from, so each value is reached, and that value is the one told as focused.
TEST_F(AccessibilityTest, TabReachesEachOverviewValue)
{
    addTaxpayer(clientId(), QStringLiteral("J"));
    addTotals(clientId(), 15750);
    addShare(clientId(), 40);
    addLossLine(clientId(), QStringLiteral("Fonds A"), 15750);
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        pressKey(Qt::Key_PageUp);
        ASSERT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == 2; }));
        QAccessibleInterface *pages = QAccessible::queryAccessibleInterface(form.PageControl1);
        EXPECT_TRUE(pages->state().focused);
        for (TDBEdit *value : {form.DBEdit5, form.DBEdit1, form.DBEdit2, form.DBEdit5}) {
            pressKey(Qt::Key_Tab);
            ASSERT_TRUE(waitFor([&] { return form.PageControl1->focused(); })) << "the keys stay on the page control";
            QAccessibleInterface *told = QAccessible::queryAccessibleInterface(value);
            EXPECT_TRUE(told->state().focused) << told->text(QAccessible::Name).toStdString();
            EXPECT_FALSE(pages->state().focused);
        }
        EXPECT_EQ(QAccessible::queryAccessibleInterface(form.DBEdit1)->text(QAccessible::Value), QStringLiteral("9.450"));
    });
}

// F10 puts the keys on the menu bar; Escape there gives them back to the control they came from.
TEST_F(AccessibilityTest, EscapeLeavesTheMenuBar)
{
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        ASSERT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); }));
        pressKey(Qt::Key_F10);
        ASSERT_TRUE(waitFor([&] { return form.menuBar()->hasFocus(); }));
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(form.menuBar());
        QStringList names;
        for (int i = 0; i < bar->childCount(); ++i)
            names << bar->child(i)->text(QAccessible::Name);
        EXPECT_EQ(names, (QStringList{QStringLiteral("Aangifte"), QStringLiteral("Help")}));
        QAccessibleInterface *menu = bar->child(0)->child(0);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->child(0)->text(QAccessible::Name), QStringLiteral("Nieuw"));
        EXPECT_EQ(menu->child(0)->text(QAccessible::Accelerator), QStringLiteral("Ins"));
        pressKey(Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return form.DBGrid_Durfkapitaal->focused(); })) << "the keys are back in the grid";
    });
}

} // namespace
