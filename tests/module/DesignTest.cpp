// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/ui/TApplication.h"

#include <QDir>
#include <QTest>

namespace {

class DesignTest : public ModuleFixture {
protected:
    // The form as its design builds it, before any creation code rescales it.
    TFrm_Hoofd *designOnly()
    {
        Frm_Hoofd = new TFrm_Hoofd(TApplication::instance());
        return Frm_Hoofd;
    }

    template <class T>
    static T *control(TFrm_Hoofd *form, const char *name)
    {
        return dynamic_cast<T *>(form->findComponent(QString::fromLatin1(name)));
    }
};

// Every placed control: its class, its parent and its design bounds.
TEST_F(DesignTest, ControlsStandWhereTheDesignPutsThem)
{
    TFrm_Hoofd *form = designOnly();
    const struct {
        const char *name;
        const char *className;
        const char *parent;
        QRect bounds;
    } rows[] = {
        {"SpeedButton1", "TSpeedButton", "ToolBar", {0, 0, 40, 39}},
        {"SpeedButton2", "TSpeedButton", "ToolBar", {40, 0, 40, 39}},
        {"SpeedButton3", "TSpeedButton", "ToolBar", {80, 0, 40, 39}},
        {"DBGrid_Durfkapitaal", "TDBGrid", "TabSheet_Durf", {0, 0, 621, 233}},
        {"Memo_Durf", "TMemo", "TabSheet_Durf", {0, 240, 625, 89}},
        {"ProgressBar_Durf", "TProgressBar", "StatusBar_Durfkapitaal", {432, 8, 150, 8}},
        {"Panel_Aandeel", "TPanel", "TabSheet_Aandeel", {-1, 0, 626, 315}},
        {"Label3", "TLabel", "Panel_Aandeel", {10, 22, 104, 13}},
        {"DBEdit4", "TDBEdit", "Panel_Aandeel", {122, 19, 121, 21}},
        {"Panel_Info", "TPanel", "TabSheet_Overzicht", {1, -2, 621, 21}},
        {"Panel_Overzicht", "TPanel", "TabSheet_Overzicht", {0, 21, 623, 304}},
        {"Label6", "TLabel", "Panel_Overzicht", {12, 26, 124, 13}},
        {"Label1", "TLabel", "Panel_Overzicht", {12, 62, 166, 13}},
        {"Label4", "TLabel", "Panel_Overzicht", {12, 98, 103, 13}},
        {"DBEdit5", "TDBEdit", "Panel_Overzicht", {173, 21, 121, 21}},
        {"DBEdit1", "TDBEdit", "Panel_Overzicht", {173, 61, 121, 21}},
        {"DBEdit2", "TDBEdit", "Panel_Overzicht", {173, 97, 121, 21}},
        {"ProgressBar1", "TProgressBar", "StatusBar_Overzicht", {444, 6, 150, 8}},
        // Aligned ones: only their class and parent are the design's own.
        {"ToolBar", "TToolBar", "Frm_Hoofd", {}},
        {"PageControl1", "TPageControl", "Frm_Hoofd", {}},
        {"StatusBar_Durfkapitaal", "TAdvStatusBar", "TabSheet_Durf", {}},
        {"StatusBar_Aandeel", "TAdvStatusBar", "TabSheet_Aandeel", {}},
        {"StatusBar_Overzicht", "TAdvStatusBar", "TabSheet_Overzicht", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TControl *c = control<TControl>(form, row.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->className(), QString::fromLatin1(row.className));
        ASSERT_NE(c->parent(), nullptr);
        EXPECT_EQ(c->parent()->name(), QString::fromLatin1(row.parent));
        // A label's size follows its text in the font that stands in for the design's.
        if (dynamic_cast<TLabel *>(c)) {
            EXPECT_EQ(c->boundsRect().topLeft(), row.bounds.topLeft());
        } else if (!row.bounds.isNull()) {
            EXPECT_EQ(c->boundsRect(), row.bounds);
        }
    }
    EXPECT_EQ(form->clientWidth(), 632);
    EXPECT_EQ(form->clientHeight(), 418);
    EXPECT_EQ(form->ToolBar->height(), 41);
    EXPECT_EQ(form->PageControl1->boundsRect(), QRect(0, 41, 632, 377));
    for (TAdvStatusBar *bar : {form->StatusBar_Durfkapitaal, form->StatusBar_Aandeel, form->StatusBar_Overzicht}) {
        EXPECT_EQ(bar->height(), 21);
        EXPECT_EQ(bar->top() + bar->height(), bar->parent()->clientHeight()) << "on the bottom of its page";
    }
}

// Texts, tabs, bindings and the focus order the user meets.
TEST_F(DesignTest, TextsBindingsAndTabOrder)
{
    TFrm_Hoofd *form = designOnly();
    EXPECT_EQ(form->caption(), QStringLiteral("Verliezen op beleggingen in durfkapitaal"));
    EXPECT_EQ(form->PageControl1->tabPosition(), tpBottom);
    ASSERT_EQ(form->PageControl1->pageCount(), 3);
    const QStringList tabs{QStringLiteral("Verliezen"), QStringLiteral("Aandeel in %"), QStringLiteral("Overzicht")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form->PageControl1->pages(i)->caption(), tabs.at(i));
    EXPECT_EQ(form->PageControl1->activePageIndex(), 0);

    EXPECT_EQ(form->Label3->caption(), QStringLiteral("Aandeel Partner   "));
    EXPECT_EQ(form->Label6->caption(), QStringLiteral("Totaal durfkapitaal    "));
    EXPECT_EQ(form->Label1->caption(), QStringLiteral("Aandeel belastingplichtige    "));
    EXPECT_EQ(form->Label4->caption(), QStringLiteral("Aandeel partner   "));
    EXPECT_EQ(form->Panel_Info->caption(), QStringLiteral(" INFORMATIE"));
    EXPECT_EQ(form->Memo_Durf->lines().text(), QStringLiteral("Memo_Durf\r\n"));

    ASSERT_EQ(form->DBGrid_Durfkapitaal->columns().count(), 2);
    EXPECT_EQ(form->DBGrid_Durfkapitaal->columns()[0]->title().caption(), QStringLiteral("OMSCHRIJVING"));
    EXPECT_EQ(form->DBGrid_Durfkapitaal->columns()[1]->title().caption(), QStringLiteral("BEDRAG"));
    EXPECT_EQ(form->DBGrid_Durfkapitaal->columns()[1]->width(), 64);
    EXPECT_EQ(form->DBGrid_Durfkapitaal->dataSource(), DataModule1->DtSrc_Pga_Durfkapitaal);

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
        EXPECT_EQ(e.edit->dataSource(), e.source);
        EXPECT_EQ(e.edit->dataField(), QString::fromLatin1(e.field));
        EXPECT_EQ(e.edit->readOnly(), e.readOnly);
    }

    EXPECT_EQ(ShortCutToText(form->Nieuw1->shortCut()), QStringLiteral("Ins"));
    EXPECT_EQ(ShortCutToText(form->Afsluiten1->shortCut()), QStringLiteral("F12"));
    ASSERT_EQ(form->MainMenu1->items()->count(), 2);
    EXPECT_EQ(form->MainMenu1->items()->items(0), form->Aangifte1);
    EXPECT_EQ(form->MainMenu1->items()->items(1), form->Help1);
    EXPECT_EQ(form->Help1->count(), 0);

    // Tab reaches the grid on page 0, DBEdit4 on page 1 and the three values in order on page 2.
    const auto stops = [](TWinControl *page) {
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
    EXPECT_FALSE(form->PageControl1->tabStop());
    EXPECT_FALSE(form->ToolBar->tabStop());
}

// A picture of every page at the design size; the colours of the design are where they
// belong. The pictures go to DURF_SCREENSHOT_DIR when set (scripts/screenshots).
TEST_F(DesignTest, ScreenshotOfEveryPage)
{
    addTaxpayer(clientId(), QStringLiteral("J"), QStringLiteral("Jansen"));
    addLossLine(clientId(), QStringLiteral("Fonds Zaaikapitaal"), 300);
    addLossLine(clientId(), QStringLiteral("Fonds Groei"), 701);
    addShare(clientId(), 50);
    addTotals(clientId(), 1001);
    TFrm_Hoofd *form = openForm();
    form->setClientWidth(632);
    form->setClientHeight(418);

    QString folder = qEnvironmentVariable("DURF_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QDir(directory()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);

    runModal([&](TFrm_Hoofd &f) {
        const auto pixel = [&](const QImage &shot, TControl *c, QPoint at) {
            return QColor(shot.pixel(c->widget()->mapTo(&f, at)));
        };
        const char *names[] = {"verliezen", "aandeel", "overzicht"};
        for (int page = 0; page < 3; ++page) {
            SCOPED_TRACE(names[page]);
            if (page > 0)
                clickTab(f, page);
            ASSERT_TRUE(waitFor([&] { return f.PageControl1->activePageIndex() == page; }));
            QApplication::processEvents();
            const QImage shot = f.grab().toImage();
            EXPECT_TRUE(shot.save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(page).arg(QString::fromLatin1(names[page])))));

            EXPECT_EQ(pixel(shot, f.ToolBar, {150, 20}), toQColor(0x0000FFFF)) << "yellow toolbar";
            switch (page) {
            case 0: {
                EXPECT_EQ(pixel(shot, f.Memo_Durf, {f.Memo_Durf->width() - 20, f.Memo_Durf->height() / 2}),
                          toQColor(0x009D6A00));
                const QRect title = f.DBGrid_Durfkapitaal->cellRect(0, 0);
                EXPECT_EQ(pixel(shot, f.DBGrid_Durfkapitaal, title.bottomRight() - QPoint(3, 3)), toQColor(0x00C08000));
                break;
            }
            case 1:
                EXPECT_EQ(pixel(shot, f.Panel_Aandeel, {400, 150}), toQColor(0x00956500));
                break;
            case 2:
                EXPECT_EQ(pixel(shot, f.Panel_Info, {f.Panel_Info->width() - 20, 10}), toQColor(clRed));
                EXPECT_EQ(pixel(shot, f.Panel_Overzicht, {450, 200}), toQColor(0x009D6A00));
                EXPECT_EQ(f.DBEdit5->text(), QStringLiteral("1.001"));
                break;
            }
        }
    });
}

} // namespace
