// SPDX-License-Identifier: MIT
#include "DBGridFixture.h"

#include "platform/ui/TDBEdit.h"

#include <QApplication>
#include <QImage>
#include <QTest>

namespace {

// Puts a bound edit and a plain one on a form over the test table. Most tests seed a row, call
// makeEdit(), which opens the table, and then move the focus between the two controls to see when
// text is formatted, stored or refused.
class EditTest : public DataControlTest {
protected:
    // An edit on the amount (or description) of the lines, and a second control.
    void makeEdit(const QString &fieldName = QStringLiteral("BEDRAG"))
    {
        // Opening the table also creates the data source that the edit is bound to below. Rows
        // must be seeded before this.
        openTable();
        makeForm();
        edit = new TDBEdit(form.get());
        edit->setParent(form.get());
        edit->setBounds(10, 10, 121, 21);
        edit->setDataSource(source);
        edit->setDataField(fieldName);
        other = new TestEdit(form.get(), form.get(), QRect(10, 50, 120, 24));
        ASSERT_TRUE(showActive(*form));
        // The edit is first in tab order and took the focus on showing; start elsewhere.
        focus(other);
    }

    // Waits until the widget really has the focus, so it only suits moves that are expected to
    // succeed.
    void focus(QWidget *w)
    {
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w; }));
    }

    TDBEdit *edit = nullptr;
    TestEdit *other = nullptr;
};

TEST_F(EditTest, ShowsTheDisplayFormatUnfocusedAndTheEditTextFocused)
{
    seed(QStringLiteral("Aandelen"), 1234567);
    makeEdit();
    // The display format "#,0" groups by thousands with the separator set in the fixture, a point;
    // the edit text leaves the grouping out.
    EXPECT_EQ(edit->text(), QStringLiteral("1.234.567"));
    focus(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("1234567"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234567")) << "auto select on entry";
    focus(other);
    EXPECT_EQ(edit->text(), QStringLiteral("1.234.567"));

    // setText only shows: the record stays as it is.
    edit->setText(QStringLiteral("0"));
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    // Still browsing, so the text set by code was not taken for typing, which would have started
    // an edit.
    EXPECT_EQ(table->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(amount->asCurrency(), Currency::fromUnits(1234567));
}

struct WriteCase {
    const char *name;
    bool leaveFirst; // the focus leaves before the save, or the save runs with the focus in
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class EditWriteTest : public EditTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(EditWriteTest, TypedTextReachesTheField)
{
    seed(QStringLiteral("Aandelen"), 5);
    makeEdit();
    focus(edit);
    // Entering the edit selected its text, so the typing replaces the 5 and does not add to it.
    QTest::keyClicks(edit, QStringLiteral("-750"));
    EXPECT_EQ(table->state(), TDataSetState::dsEdit) << "typing puts the record in edit";
    // Leaving the edit stores the text in the field. In the other case the focus stays, and the
    // post itself has to collect the text from the edit.
    if (GetParam().leaveFirst) {
        focus(other);
        EXPECT_EQ(amount->asCurrency(), Currency::fromUnits(-750));
    }
    table->post();
    ASSERT_EQ(stored().size(), 1u);
    // The column holds -7500000 and stored() divides by 10000, which gives -750.
    EXPECT_EQ(stored()[0].second, QVariant(-750));
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Moments, EditWriteTest,
                         ::testing::Values(WriteCase{"FocusLeaves", true}, WriteCase{"RecordSaved", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EditTest, TypingIntoAnEmptyTableStartsANewRecord)
{
    makeEdit(QStringLiteral("OMSCHRIJVING"));
    focus(edit);
    QTest::keyClicks(edit, QStringLiteral("Nieuw"));
    // There is no row to edit, so the first key starts an insert where it would otherwise start an
    // edit.
    EXPECT_EQ(table->state(), TDataSetState::dsInsert);
    table->post();
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].first, QStringLiteral("Nieuw"));
}

TEST_F(EditTest, AValueThatDoesNotStoreKeepsTheFocusAndSelectsTheText)
{
    seed(QStringLiteral("Aandelen"), 5);
    makeEdit();
    int enters = 0;
    int exits = 0;
    // The counters are connected before the first entry, so that it is counted.
    edit->onEnter = [&](TComponent *) { ++enters; };
    edit->onExit = [&](TComponent *) { ++exits; };
    focus(edit);
    ASSERT_EQ(enters, 1);
    QTest::keyClicks(edit, QStringLiteral("12%"));
    // Sets the focus directly, because focus() would wait for a move that the edit is going to
    // refuse.
    other->setFocus();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList({"'12%' is not a valid floating point value for field 'BEDRAG'"}));
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // Recorded inside the error event: the edit is already the active control again when the error
    // is reported.
    EXPECT_EQ(activeAtError, static_cast<TControl *>(edit));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("12%"));
    // The refused move counts as no exit, just as the return of the focus counts as no entry.
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(enters, 1) << "taking the focus back is no new entry";
    EXPECT_EQ(stored()[0].second, QVariant(5));
}

TEST_F(EditTest, ReadOnlyEditTakesNoTyping)
{
    seed(QStringLiteral("Aandelen"), 5);
    makeEdit();
    edit->setReadOnly(true);
    focus(edit);
    QTest::keyClicks(edit, QStringLiteral("9"));
    // The key must neither change the text nor put the record in edit.
    EXPECT_EQ(table->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
}

TEST_F(EditTest, BackgroundAndTextColoursShow)
{
    seed(QStringLiteral("Aandelen"), 88888);
    makeEdit();
    edit->setColor(0x00C08000);
    edit->font().setColor(clWhite);
    edit->font().setBold(true);
    const QImage image = edit->grab().toImage();
    // The sample point must miss both the frame and the digits, so it lies a few pixels in from
    // the right edge at half height.
    const QColor background = image.pixelColor(image.width() - 4, image.height() / 2);
    EXPECT_EQ(background, toQColor(0x00C08000));
    bool whiteText = false;
    // One pure white pixel is enough. Smoothed glyph edges blend with the background, and the bold
    // font makes fully white pixels likelier. The top and bottom three rows are skipped to keep
    // the frame's horizontal edges out.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 3; y < image.height() - 3; ++y)
            whiteText = whiteText || image.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_TRUE(whiteText);
}

} // namespace
