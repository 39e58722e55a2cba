// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "startup/Config.h"
#include "platform/ui/TApplication.h"
#include "platform/win/SystemMetrics.h"

#include <QDir>
#include <QFontMetrics>
#include <QTest>

namespace {

// Tests the main form in three ways: as constructed, without a modal loop; shown at several stored
// window sizes; and grabbed into pictures whose pixels are compared with expected colours. The
// shown tests first write the window size where there is one, then create the form, and do their
// measuring inside runModal, where controls really are laid out and visible. Pages are brought to
// front by clicking their tab and waiting for the page index to follow. expectWholeAndApart walks
// the control tree for the general layout rule, and the tests add what is particular to one page.
class DesignTest : public ModuleFixture {
protected:
    // The form as its design builds it, before any creation code rescales it.
    TFrm_Hoofd *designOnly()
    {
        // The new form goes into the global as well as to the caller, so both refer to one object.
        // It is not shown and nothing here deletes it.
        Frm_Hoofd = new TFrm_Hoofd(TApplication::instance());
        return Frm_Hoofd;
    }

    template <class T>
    static T *control(TFrm_Hoofd *form, const char *name)
    {
        // Null means either that no component has this name or that it is not a T, so callers must
        // test the result before using it.
        return dynamic_cast<T *>(form->findComponent(QString::fromLatin1(name)));
    }
};

// Every control of the design is there, of its class, on its parent.
TEST_F(DesignTest, EveryControlIsThereOnItsParent)
{
    TFrm_Hoofd *form = designOnly();
    // The parent column holds the direct parent, not the page: ProgressBar_Durf belongs to
    // StatusBar_Durfkapitaal, which in turn belongs to TabSheet_Durf.
    const struct {
        const char *name;
        const char *className;
        const char *parent;
    } rows[] = {
        {"ToolBar", "TToolBar", "Frm_Hoofd"},
        {"SpeedButton1", "TSpeedButton", "ToolBar"},
        {"SpeedButton2", "TSpeedButton", "ToolBar"},
        {"SpeedButton3", "TSpeedButton", "ToolBar"},
        {"PageControl1", "TPageControl", "Frm_Hoofd"},
        {"DBGrid_Durfkapitaal", "TDBGrid", "TabSheet_Durf"},
        {"Memo_Durf", "TMemo", "TabSheet_Durf"},
        {"StatusBar_Durfkapitaal", "TAdvStatusBar", "TabSheet_Durf"},
        {"ProgressBar_Durf", "TProgressBar", "StatusBar_Durfkapitaal"},
        {"Panel_Aandeel", "TPanel", "TabSheet_Aandeel"},
        {"Label3", "TLabel", "Panel_Aandeel"},
        {"DBEdit4", "TDBEdit", "Panel_Aandeel"},
        {"StatusBar_Aandeel", "TAdvStatusBar", "TabSheet_Aandeel"},
        {"Panel_Info", "TPanel", "TabSheet_Overzicht"},
        {"Panel_Overzicht", "TPanel", "TabSheet_Overzicht"},
        {"Label6", "TLabel", "Panel_Overzicht"},
        {"Label1", "TLabel", "Panel_Overzicht"},
        {"Label4", "TLabel", "Panel_Overzicht"},
        {"DBEdit5", "TDBEdit", "Panel_Overzicht"},
        {"DBEdit1", "TDBEdit", "Panel_Overzicht"},
        {"DBEdit2", "TDBEdit", "Panel_Overzicht"},
        {"StatusBar_Overzicht", "TAdvStatusBar", "TabSheet_Overzicht"},
        {"ProgressBar1", "TProgressBar", "StatusBar_Overzicht"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TControl *c = control<TControl>(form, row.name);
        // A failed ASSERT returns from the whole test, so the rows after a missing control are not
        // looked at; the trace names the row that stopped it.
        ASSERT_NE(c, nullptr);
        // The lookup only asks for a TControl, so this comparison by name is what pins the exact
        // class.
        EXPECT_EQ(c->className(), QString::fromLatin1(row.className));
        ASSERT_NE(c->parent(), nullptr);
        EXPECT_EQ(c->parent()->name(), QString::fromLatin1(row.parent));
    }
}

// ---------------------------------------------------------------------------------------
// What the user sees of every page, in a window of the size stored for it.

std::vector<TControl *> childrenOf(TWinControl *parent)
{
    // A copy of the list, so the nested loops below can go over the same children twice.
    std::vector<TControl *> children;
    for (int i = 0; i < parent->controlCount(); ++i)
        children.push_back(parent->controls(i));
    return children;
}

std::string describe(const TControl *c)
{
    // Gives failure messages a form such as "Label3 at 10,20 90x17": name, left and top, then
    // width by height, in the parent's coordinates.
    const QRect r = c->boundsRect();
    return c->name().toStdString() + " at " + std::to_string(r.left()) + "," + std::to_string(r.top()) + " " +
           std::to_string(r.width()) + "x" + std::to_string(r.height());
}

// Shown, within its parent and clear of its siblings, all the way down (that labels hold
// their text whole is LabelFitTest's). A control may reach under its parent's edge by a
// sliver (the design lets panels run under their page's border), never further. Of a page
// control only the page in front counts; the others are hidden.
void expectWholeAndApart(TWinControl *parent)
{
    const auto children = childrenOf(parent);
    // Null for every parent but a page control; both the hidden-page rule and the skipping of the
    // overlap check hang on it.
    auto *pages = dynamic_cast<TPageControl *>(parent);
    for (TControl *c : children) {
        SCOPED_TRACE(describe(c));
        // A hidden page is checked for being hidden and then left, without descending: its
        // controls are not visible either and would fail the checks below.
        if (pages && c != pages->activePage()) {
            EXPECT_FALSE(c->widget()->isVisible()) << "a page behind the one in front shows";
            continue;
        }
        EXPECT_TRUE(c->widget()->isVisible());
        const QRect bounds = c->boundsRect();
        // What is left of the control after clipping to its parent. A control wholly outside gives
        // an empty rectangle of width 0 and fails below.
        const QRect seen = bounds & parent->clientRect();
        // At least 85 percent must show, in whole numbers to avoid rounding: of a control 200
        // wide, 170 is enough (17000 >= 17000) and 169 is not.
        EXPECT_GE(seen.width() * 100, bounds.width() * 85) << "outside " << parent->name().toStdString();
        EXPECT_GE(seen.height() * 100, bounds.height() * 85) << "outside " << parent->name().toStdString();
        // The sheets of a page control share one area by nature, so only other parents have their
        // children tested for overlap.
        if (!pages) {
            for (TControl *other : children) {
                if (other != c && other->widget()->isVisible()) {
                    // Controls may touch: a QRect from 0 with width 10 ends at pixel 9 and does
                    // not intersect one that starts at 10. Each visible pair is tested from both
                    // sides.
                    EXPECT_FALSE(bounds.intersects(other->boundsRect())) << "covers " << describe(other);
                }
            }
        }
        // Only window controls can hold children, so the descent ends at labels and other plain
        // controls.
        if (auto *inner = dynamic_cast<TWinControl *>(c))
            expectWholeAndApart(inner);
    }
}

// A caption before its value on one line: to its left, its middle within the value's height.
void expectCaptionOf(TControl *label, TControl *value)
{
    SCOPED_TRACE(label->name().toStdString() + " for " + value->name().toStdString());
    // Strictly less, so at least one pixel stays free: a label at 10 with width 80 needs its value
    // at 91 or beyond.
    EXPECT_LT(label->left() + label->width(), value->left());
    // Comparing the middle allows label and value to differ in height: a label at 20 of height 17
    // has its middle at 28, which fits a value at 18 of height 21 (18 up to 38).
    const int middle = label->top() + label->height() / 2;
    EXPECT_GE(middle, value->top());
    EXPECT_LT(middle, value->top() + value->height());
}

// The page's tab stops, in the order Tab visits them.
std::vector<TControl *> tabStops(TWinControl *page)
{
    std::vector<TControl *> stops;
    // The list's own order is kept and only controls that do not stop Tab are dropped, so the
    // result can be compared with an expected sequence directly.
    for (TControl *c : page->tabOrderList()) {
        if (c->tabStop())
            stops.push_back(c);
    }
    return stops;
}

// The parameter is the window size written to the store before the form opens.
class PagesSeenTest : public ModuleFixture, public ::testing::WithParamInterface<QSize> {};

TEST_P(PagesSeenTest, EveryControlShowsWholeApartAndInReadingOrder)
{
    const QSize stored = GetParam();
    // Must come before openForm, so that the form is created under these metrics whatever the real
    // screen is. The width and height equal the largest stored size in the suite.
    ScopedScreenMetrics screen(1280, 1024, 17);
    writeWindowInfo(0, 0, stored.width(), stored.height());
    openForm();
    runModal([&](TFrm_Hoofd &form) {
        // An ASSERT inside this lambda leaves only the lambda, not the test. If the stored size
        // was not taken over, the remaining measurements are skipped because they would mean
        // nothing.
        ASSERT_EQ(form.width(), stored.width());
        ASSERT_EQ(form.height(), stored.height());
        const QRect client = form.clientRect();
        // The toolbar across the top, the pages below it down to the bottom.
        EXPECT_EQ(form.ToolBar->boundsRect().topLeft(), client.topLeft());
        EXPECT_EQ(form.ToolBar->width(), client.width());
        // The pages take exactly what the toolbar leaves: with a client height of 600 and a
        // toolbar of 40 from the top, they start at 40 and are 560 high.
        EXPECT_EQ(form.PageControl1->boundsRect(),
                  QRect(client.left(), form.ToolBar->top() + form.ToolBar->height(), client.width(),
                        client.height() - form.ToolBar->height()));
        // The buttons side by side, in their order.
        const TControl *buttons[] = {form.SpeedButton1, form.SpeedButton2, form.SpeedButton3};
        // Starts at the second button, as each is compared with the one before it. A gap is
        // allowed, an overlap is not.
        for (int i = 1; i < 3; ++i) {
            EXPECT_EQ(buttons[i]->top(), buttons[0]->top());
            EXPECT_GE(buttons[i]->left(), buttons[i - 1]->left() + buttons[i - 1]->width());
        }

        TAdvStatusBar *bars[] = {form.StatusBar_Durfkapitaal, form.StatusBar_Aandeel, form.StatusBar_Overzicht};
        for (int page = 0; page < 3; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            // Page 0 is already in front when the form opens, so it is measured without a click,
            // as the user first meets it.
            if (page > 0)
                clickTab(form, page);
            // The layout checks depend on which page is in front, so they may not start before the
            // switch has taken place.
            ASSERT_TRUE(waitFor([&] { return form.PageControl1->activePageIndex() == page; }));
            // Starts at the form rather than the page, so the toolbar and its buttons are checked
            // again with each page in front.
            expectWholeAndApart(&form);

            TAdvStatusBar *bar = bars[page];
            EXPECT_EQ(bar->left(), 0);
            EXPECT_EQ(bar->width(), bar->parent()->clientWidth()) << "across its page";
            EXPECT_EQ(bar->top() + bar->height(), bar->parent()->clientHeight()) << "on the bottom of its page";
        }

        // The losses: the grid, under it the memo, under that the status bar; the grid's two
        // columns side by side within it, each title whole.
        TDBGrid *grid = form.DBGrid_Durfkapitaal;
        // The last page is in front by now. The grid and memo are hidden, but their stored
        // positions can still be compared.
        EXPECT_LE(grid->top() + grid->height(), form.Memo_Durf->top());
        EXPECT_LE(form.Memo_Durf->top() + form.Memo_Durf->height(), form.StatusBar_Durfkapitaal->top());
        ASSERT_EQ(grid->columns().count(), 2);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE("column " + std::to_string(i));
            // Row 0 of the grid is the title row; the data lines start at row 1.
            const QRect title = grid->cellRect(i, 0);
            EXPECT_TRUE(QRect(QPoint(0, 0), grid->widget()->size()).contains(title)) << "beyond the grid's edge";
            const TColumnTitle &heading = grid->columns()[i]->title();
            // Measured in the heading's own font, since a title drawn in a wider font needs more
            // room than the same text in the grid's font.
            EXPECT_GE(title.width(), QFontMetrics(heading.font().toQFont()).horizontalAdvance(heading.caption()))
                << "the title is cut off";
            if (i > 0) {
                // QRect::right is the last pixel inside, so a column ending at 199 lets the next
                // one start at 200.
                EXPECT_GT(title.left(), grid->cellRect(i - 1, 0).right()) << "over the column before it";
            }
        }
        // The share: its caption before it.
        expectCaptionOf(form.Label3, form.DBEdit4);
        // The overview: the notice on top, then one line a figure, in the order Tab takes
        // them, the captions in one column and the figures in another.
        EXPECT_LE(form.Panel_Info->top() + form.Panel_Info->height(), form.Panel_Overzicht->top());
        // The order of these pairs is the expected order from top to bottom and also the expected
        // Tab order, so moving one here changes both checks.
        const std::pair<TControl *, TControl *> lines[] = {
            {form.Label6, form.DBEdit5}, {form.Label1, form.DBEdit1}, {form.Label4, form.DBEdit2}};
        std::vector<TControl *> figures;
        for (const auto &[label, value] : lines) {
            expectCaptionOf(label, value);
            EXPECT_EQ(label->left(), form.Label6->left());
            EXPECT_EQ(value->left(), form.DBEdit5->left());
            // The first figure has none above it, and back() on an empty vector is undefined.
            if (!figures.empty()) {
                EXPECT_GE(value->top(), figures.back()->top() + figures.back()->height());
            }
            figures.push_back(value);
        }
        // Compares the complete list: an extra tab stop on the page fails as much as a missing one
        // or a wrong order.
        EXPECT_EQ(tabStops(form.TabSheet_Overzicht), figures);
    });
}

INSTANTIATE_TEST_SUITE_P(StoredSizes, PagesSeenTest,
                         ::testing::Values(QSize(640, 480), QSize(800, 600), QSize(1280, 1024)),
                         [](const ::testing::TestParamInfo<QSize> &size) {
                             // Names the instances 640x480 and so on; gtest accepts only letters,
                             // digits and underscores here, hence the x between the numbers.
                             return std::to_string(size.param.width()) + "x" + std::to_string(size.param.height());
                         });

// Texts, tabs, bindings and the focus order the user meets.
TEST_F(DesignTest, TextsBindingsAndTabOrder)
{
    TFrm_Hoofd *form = designOnly();
    EXPECT_EQ(form->caption(), QStringLiteral("Verliezen op beleggingen in durfkapitaal"));
    EXPECT_EQ(form->PageControl1->tabPosition(), tpBottom);
    // Stops the test on another page count, because the loop below indexes three pages without
    // further checks.
    ASSERT_EQ(form->PageControl1->pageCount(), 3);
    const QStringList tabs{QStringLiteral("Verliezen"), QStringLiteral("Aandeel in %"), QStringLiteral("Overzicht")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form->PageControl1->pages(i)->caption(), tabs.at(i));
    EXPECT_EQ(form->PageControl1->activePageIndex(), 0);

    // The trailing spaces are part of the captions and are compared too.
    EXPECT_EQ(form->Label3->caption(), QStringLiteral("Aandeel Partner   "));
    EXPECT_EQ(form->Label6->caption(), QStringLiteral("Totaal durfkapitaal    "));
    EXPECT_EQ(form->Label1->caption(), QStringLiteral("Aandeel belastingplichtige    "));
    EXPECT_EQ(form->Label4->caption(), QStringLiteral("Aandeel partner   "));
    EXPECT_EQ(form->Panel_Info->caption(), QStringLiteral(" INFORMATIE"));
    // The text property closes every line with a carriage return and line feed, the last one
    // included, so one line of text reads back with a line end.
    EXPECT_EQ(form->Memo_Durf->lines().text(), QStringLiteral("Memo_Durf\r\n"));

    ASSERT_EQ(form->DBGrid_Durfkapitaal->columns().count(), 2);
    EXPECT_EQ(form->DBGrid_Durfkapitaal->columns()[0]->title().caption(), QStringLiteral("OMSCHRIJVING"));
    EXPECT_EQ(form->DBGrid_Durfkapitaal->columns()[1]->title().caption(), QStringLiteral("BEDRAG"));
    EXPECT_EQ(form->DBGrid_Durfkapitaal->dataSource(), DataModule1->DtSrc_Pga_Durfkapitaal);

    // Binds each edit to its source and field. Only the partner's share can be typed; the three
    // figures from the totals are read-only.
    const struct {
        TDBEdit *edit;
        TDataSource *source;
        const char *field;
        bool readOnly;
    } edits[] = {
        {form->DBEdit4, DataModule1->DtSrc_DurfkapitaalAlg, "AANDEELPARTNER", false},
        {form->DBEdit5, DataModule1->DtSrc_Totalen, "DURFKAPITAAL", true},
        {form->DBEdit1, DataModule1->DtSrc_Totalen, "CALC_AANDEELBELPL", true},
        {form->DBEdit2, DataModule1->DtSrc_Totalen, "CALC_AANDEELPARTNER", true},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.edit->name().toStdString());
        // Compares pointers, so the edit must be bound to this very data source and not to one
        // that merely looks alike.
        EXPECT_EQ(e.edit->dataSource(), e.source);
        EXPECT_EQ(e.edit->dataField(), QString::fromLatin1(e.field));
        EXPECT_EQ(e.edit->readOnly(), e.readOnly);
    }

    EXPECT_EQ(ShortCutToText(form->Nieuw1->shortCut()), QStringLiteral("Ins"));
    EXPECT_EQ(ShortCutToText(form->Afsluiten1->shortCut()), QStringLiteral("F12"));
    ASSERT_EQ(form->MainMenu1->items()->count(), 2);
    EXPECT_EQ(form->MainMenu1->items()->items(0), form->Aangifte1);
    EXPECT_EQ(form->MainMenu1->items()->items(1), form->Help1);
    // The help entry sits in the menu bar with nothing below it.
    EXPECT_EQ(form->Help1->count(), 0);

    // Tab reaches the grid on page 0, DBEdit4 on page 1 and the three values in order on page 2.
    const auto stops = [](TWinControl *page) {
        // Collects names instead of pointers, so a failure prints which controls were met.
        QStringList names;
        for (TControl *c : page->tabOrderList()) {
            if (c->tabStop())
                names << c->name();
        }
        return names;
    };
    EXPECT_EQ(stops(form->TabSheet_Durf), QStringList{QStringLiteral("DBGrid_Durfkapitaal")});
    EXPECT_EQ(stops(form->TabSheet_Aandeel), QStringList{QStringLiteral("DBEdit4")});
    EXPECT_EQ(stops(form->TabSheet_Overzicht),
              (QStringList{QStringLiteral("DBEdit5"), QStringLiteral("DBEdit1"), QStringLiteral("DBEdit2")}));
    // The containers themselves must not stop Tab, or the user would need an extra key press to
    // reach the controls inside.
    EXPECT_FALSE(form->PageControl1->tabStop());
    EXPECT_FALSE(form->ToolBar->tabStop());
}

// A picture of every page, for taxpayers with and without a partner, at the design size and
// in stored window sizes; the colours of the design are where they belong. The pictures go to
// DURF_SCREENSHOT_DIR when set (scripts/screenshots; scripts/screenshots-compare holds them
// against those of another revision).
struct PictureCase {
    // Serves as the printed parameter, as the start of the picture's file name and, without
    // hyphens, as the test's name.
    const char *name;
    // Picks the client number, the surname and whether a third, negative loss line is added.
    bool otherTaxpayer;
    // Stored with the taxpayer; a first letter J also makes the test expect the partner's toolbar
    // colour.
    const char *partner;
    // Stored in the registry; empty: the design's client size.
    QSize stored;
};

// gtest finds this overload by the argument's type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const PictureCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScreenshotTest : public DesignTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(ScreenshotTest, EveryPage)
{
    const PictureCase &c = GetParam();
    const int id = c.otherTaxpayer ? otherClientId() : clientId();
    ScopedScreenMetrics screen(1280, 1024, 17);
    noTaxpayer();
    addTaxpayer(id, QString::fromLatin1(c.partner),
                c.otherTaxpayer ? QStringLiteral("de Vries-Bakker") : QStringLiteral("Jansen"));
    addLossLine(id, QStringLiteral("Fonds Zaaikapitaal"), 300);
    addLossLine(id, QStringLiteral("Fonds Groei"), 701);
    if (c.otherTaxpayer)
        addLossLine(id, QStringLiteral("Lening Startfonds"), -250);
    addShare(id, 50);
    // 300 + 701 makes 1001, the figure expected on the overview page. The total is written
    // separately, so the extra -250 line of the other taxpayer leaves it as it is.
    addTotals(id, 1001);
    // A default QSize is -1 by -1 and counts as empty, so the design case writes no window size at
    // all.
    if (!c.stored.isEmpty())
        writeWindowInfo(0, 0, c.stored.width(), c.stored.height());
    TFrm_Hoofd *form = createForm(id);
    // Only after creation and only without a stored size: the client area is then set by hand, so
    // that the picture does not depend on the size creation chose.
    if (c.stored.isEmpty()) {
        form->setClientWidth(632);
        form->setClientHeight(418);
    }

    QString folder = qEnvironmentVariable("DURF_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QDir(directory()).filePath(QStringLiteral("screenshots"));
    // Creates missing parent folders and accepts an existing one. Its result is not tested; a
    // folder that cannot be written shows up when the picture is saved.
    QDir().mkpath(folder);

    runModal([&](TFrm_Hoofd &f) {
        // The picture covers the whole form, so a point inside a control is first mapped to form
        // coordinates. This counts on one image pixel for each widget pixel.
        const auto pixel = [&](const QImage &shot, TControl *control, QPoint at) {
            return QColor(shot.pixel(control->widget()->mapTo(&f, at)));
        };
        const char *names[] = {"verliezen", "aandeel", "overzicht"};
        for (int page = 0; page < 3; ++page) {
            SCOPED_TRACE(names[page]);
            if (page > 0)
                clickTab(f, page);
            ASSERT_TRUE(waitFor([&] { return f.PageControl1->activePageIndex() == page; }));
            // The page index changes before the new page need have been painted; this lets pending
            // layout and paint events run before the grab.
            QApplication::processEvents();
            const QImage shot = f.grab().toImage();
            // Gives names such as ontwerp-0-verliezen.png, which differ for every case and page,
            // so no picture overwrites another.
            const QString file = QStringLiteral("%1-%2-%3.png").arg(QString::fromLatin1(c.name)).arg(page).arg(QString::fromLatin1(names[page]));
            EXPECT_TRUE(shot.save(QDir(folder).filePath(file)));

            const TColor toolbar = *c.partner == 'J' ? PartnerToolbarColor : ToolbarSingleColor;
            // Just right of the buttons, left of the banner.
            const QPoint free(f.SpeedButton3->left() + f.SpeedButton3->width() + 8, f.ToolBar->height() / 2);
            EXPECT_EQ(pixel(shot, f.ToolBar, free), toQColor(toolbar));
            switch (page) {
            case 0: {
                // Sampled near the right edge, halfway down, to hit the background and not the
                // memo's text.
                EXPECT_EQ(pixel(shot, f.Memo_Durf, {f.Memo_Durf->width() - 20, f.Memo_Durf->height() / 2}),
                          toQColor(0x009D6A00));
                const QRect title = f.DBGrid_Durfkapitaal->cellRect(0, 0);
                // Three pixels in from the corner keeps the sample off the lines between cells and
                // away from the start of the title text.
                EXPECT_EQ(pixel(shot, f.DBGrid_Durfkapitaal, title.bottomRight() - QPoint(3, 3)), toQColor(0x00C08000));
                break;
            }
            case 1:
                EXPECT_EQ(pixel(shot, f.Panel_Aandeel, {400, 150}), toQColor(0x00956500));
                break;
            case 2:
                EXPECT_EQ(pixel(shot, f.Panel_Info, {f.Panel_Info->width() - 20, 10}), toQColor(clRed));
                EXPECT_EQ(pixel(shot, f.Panel_Overzicht, {450, 200}), toQColor(0x009D6A00));
                // The stored 1001 is shown with a point between the thousands.
                EXPECT_EQ(f.DBEdit5->text(), QStringLiteral("1.001"));
                break;
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Visits, ScreenshotTest,
                         ::testing::Values(PictureCase{"ontwerp", false, "J", QSize()},
                                           PictureCase{"alleen-900x700", true, "N", QSize(900, 700)},
                                           PictureCase{"partner-1280x1024", false, "J", QSize(1280, 1024)}),
                         [](const auto &info) {
                             // Hyphens are not allowed in gtest names, so alleen-900x700 becomes
                             // alleen900x700 here; the picture files keep them.
                             QString name = QString::fromLatin1(info.param.name);
                             return name.remove(QLatin1Char('-')).toStdString();
                         });

} // namespace
