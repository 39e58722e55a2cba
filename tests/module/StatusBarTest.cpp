// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "platform/ui/TCanvas.h"
#include "platform/win/SystemMetrics.h"

#include <QImage>
#include <QPixmap>

namespace {

// Paints the form's status bars and compares the result with text drawn separately and with the
// expected places of the progress bars. paintedText() cuts a panel's text out of the painted bar,
// and expectedText() draws the same words with the same font on an image of the same size. The
// progress bars are moved as part of painting, so their bounds are read only after grab() has made
// the bar paint. openFormOnTaxpayer() comes first in each test, because the panels show data of
// the taxpayer it stores.
class StatusBarTest : public ModuleFixture {
protected:
    TFrm_Hoofd *openFormOnTaxpayer(const QString &name)
    {
        // Stored before the table is opened, so the record is there when the bars read it.
        addTaxpayer(clientId(), QStringLiteral("N"), name);
        TFrm_Hoofd *form = openForm();
        DataModule1->Tbl_Belastingplichtige->open();
        return form;
    }

    ScopedScreenMetrics screen{1024, 768, 17};
};

// What a panel shows: the text in the bar's font, black, on button face, from the panel's
// top-left corner.
QImage expectedText(const TAdvStatusBar *bar, const QString &text, const QSize &size)
{
    // The same pixel format as in paintedText(), since images of different formats do not compare
    // as equal.
    QImage image(size, QImage::Format_RGB32);
    // White differs from the button face that textOut() puts behind the text, so an area the text
    // does not cover stands out in the comparison.
    image.fill(toQColor(clWhite));
    TCanvas canvas(&image);
    canvas.font().assign(bar->font());
    canvas.font().setColor(clBlack);
    canvas.brush().setColor(clBtnFace);
    canvas.textOut(0, 0, text);
    return image;
}

// The part of the painted bar that holds the text drawn at the panel's corner.
QImage paintedText(TAdvStatusBar *bar, int panel, const QString &text)
{
    const QRect rect = bar->panelRect(panel);
    TCanvas measure;
    measure.font().assign(bar->font());
    // Cut to the panel, so neighbouring panels stay out of the comparison: a text 90 pixels wide
    // in a panel of 80 gives 80.
    const QSize size(std::min(measure.textWidth(text), rect.width()), std::min(measure.textHeight(text), rect.height()));
    // grab() makes the bar paint itself, so the picture reflects the data at this moment.
    const QImage painted = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return painted.copy(QRect(rect.topLeft(), size));
}

TEST_F(StatusBarTest, PersonPanelsShowTheTaxpayersNameAndRoleOnEveryBar)
{
    TFrm_Hoofd *form = openFormOnTaxpayer(QStringLiteral("Jansen"));
    const QString name = QStringLiteral(" Jansen");
    const QString role = QStringLiteral(" Bel.plichtige");
    for (TAdvStatusBar *bar : {form->StatusBar_Durfkapitaal, form->StatusBar_Aandeel, form->StatusBar_Overzicht}) {
        SCOPED_TRACE(bar->name().toStdString());
        // A text given to an owner-drawn panel is never shown.
        bar->panels()->items(1)->setText(QStringLiteral("OMSCHRIJVING"));
        const QImage shownName = paintedText(bar, 1, name);
        // The expected image takes its size from the painted piece, so a text cut off by its panel
        // is cut at the same place here.
        EXPECT_EQ(shownName, expectedText(bar, name, shownName.size()).copy(shownName.rect()));
        const QImage shownRole = paintedText(bar, 2, role);
        EXPECT_EQ(shownRole, expectedText(bar, role, shownRole.size()).copy(shownRole.rect()));
        // Sanity of the comparison: the name without its leading blank would not match.
        EXPECT_NE(shownName, expectedText(bar, name.trimmed(), shownName.size()));
    }
}

struct BarWithProgress {
    const char *bar;
    const char *progress;
};

void PrintTo(const BarWithProgress &b, std::ostream *os)
{
    *os << b.progress << " on " << b.bar;
}

class ProgressPlacementTest : public StatusBarTest, public ::testing::WithParamInterface<BarWithProgress> {};

TEST_P(ProgressPlacementTest, ProgressBarCoversPanelThreeAndFollowsTheBar)
{
    TFrm_Hoofd *form = openFormOnTaxpayer(QStringLiteral("Jansen"));
    auto *bar = dynamic_cast<TAdvStatusBar *>(form->findComponent(QString::fromLatin1(GetParam().bar)));
    auto *progress = dynamic_cast<TProgressBar *>(form->findComponent(QString::fromLatin1(GetParam().progress)));
    // Each cast gives null for an unknown name as well as for a component of another class, and
    // either one ends the test here.
    ASSERT_TRUE(bar && progress);
    // A function and not a value, because the panel moves when the form is widened. The height is
    // the bar's less 5, so a bar of 19 pixels gives 14.
    const auto expected = [&] {
        const QRect panel = bar->panelRect(3);
        return QRect(panel.left(), panel.top(), panel.width(), bar->height() - 5);
    };

    bar->grab();
    EXPECT_EQ(progress->boundsRect(), expected());
    const QRect before = progress->boundsRect();

    // A wider window widens panels 0 to 2; the next paint moves the progress bar along.
    form->setWidth(form->width() + 160);
    bar->grab();
    EXPECT_EQ(progress->boundsRect(), expected());
    // Guards against a pass in which neither the panel nor the progress bar has moved.
    EXPECT_GT(progress->left(), before.left());
}

INSTANTIATE_TEST_SUITE_P(Bars, ProgressPlacementTest,
                         ::testing::Values(BarWithProgress{"StatusBar_Durfkapitaal", "ProgressBar_Durf"},
                                           BarWithProgress{"StatusBar_Overzicht", "ProgressBar1"}));

TEST_F(StatusBarTest, PartnerShareBarPlacesNoProgressBar)
{
    TFrm_Hoofd *form = openFormOnTaxpayer(QStringLiteral("Jansen"));
    // A rectangle chosen by the test, so that any placement done by the paint below would show as
    // a change.
    const QRect marker(3, 4, 50, 6);
    form->ProgressBar_Durf->setBoundsRect(marker);

    form->StatusBar_Aandeel->grab();

    EXPECT_EQ(form->ProgressBar_Durf->boundsRect(), marker);
    // Looks for a progress bar of any name among the bar's own controls, which the check of
    // ProgressBar_Durf alone would miss.
    for (int i = 0; i < form->StatusBar_Aandeel->controlCount(); ++i)
        EXPECT_FALSE(dynamic_cast<TProgressBar *>(form->StatusBar_Aandeel->controls(i)));
}

} // namespace
