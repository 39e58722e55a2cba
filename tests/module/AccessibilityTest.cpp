// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"

#include <QAccessible>
#include <QApplication>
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
            {form.TabSheet_Aandeel, "Aandeel in %", QAccessible::NoRole},
            {form.Panel_Info, "INFORMATIE", QAccessible::NoRole},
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

} // namespace
