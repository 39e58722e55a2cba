// SPDX-License-Identifier: MIT
#include "support/ModuleFixture.h"

#include "data/DataModule.h"
#include "startup/CallContext.h"
#include "form/Hoofd.h"
#include "platform/core/Currency.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TApplication.h"
#include "platform/win/Registry.h"
#include "platform/win/SystemMetrics.h"
#include "startup/Config.h"
#include "startup/Startup.h"
#include "startup/WindowGeometry.h"

#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <iterator>
#include <ostream>

namespace {

// Opens the form under different registry values, screen sizes, locales and alias files, and
// checks the geometry, tab height, menu colours, network directory and dialogs that result. These
// conditions have to be in place before openForm(), which reads them while it creates the form.
// SetUp puts this marker in the session's network directory; creation replaces it after the
// geometry, so a marker that is still there shows that creation ended early. Tests that need a
// second form, or none, delete Frm_Hoofd and clear the pointer themselves.
constexpr char Sentinel[] = "/before/creation";

// The creation steps after the geometry leave traces a test can look for: the menu
// colours (the toolbar's stored colour equals its design grey, so it tells nothing) and
// the network directory.
bool coloursSet(const TFrm_Hoofd &form)
{
    // False as soon as one of the four colours differs, so a test that expects false learns that
    // the step was not completed, not that no colour was set.
    return form.XPMenu1->color() == MenuColor && form.XPMenu1->iconBackColor() == MenuIconBackColor
           && form.XPMenu1->selectColor() == MenuSelectColor && form.XPMenu1->checkedColor() == MenuCheckedColor;
}

class StartupTest : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        // As at the first call after the library is loaded.
        AnchorPosition = {};
        // Set after the base class's set-up, so nothing done there can overwrite the marker.
        Session().setNetFileDir(QString::fromLatin1(Sentinel));
    }

    // Returns copies of the error boxes alone; tests that want no dialog of any kind use
    // dialogs().count(). The cast is needed because dialogs() cannot be called on a const fixture,
    // and the records are only read.
    std::vector<DialogRecord> errorBoxes() const
    {
        std::vector<DialogRecord> boxes;
        for (const DialogRecord &r : const_cast<StartupTest *>(this)->dialogs().shown())
            if (r.kind == DialogRecord::ErrorBox)
                boxes.push_back(r);
        return boxes;
    }

    // A member, so the screen size is in force before SetUp runs and stays so until the fixture is
    // destroyed.
    ScopedScreenMetrics screen{1280, 1024, 17};
};

TEST_F(StartupTest, WithoutStoredGeometryTheFormFillsTheScreenWithThirtyPixelTabs)
{
    // Reset directly before the form is made, so that the count holds the creation's own lookups
    // and no earlier ones.
    TRegistry::resetOpenCount();
    TFrm_Hoofd *form = openForm();

    EXPECT_EQ(TRegistry::openCount(), 5) << "each of the five values opens the key by itself";
    EXPECT_EQ(form->left(), 0);
    EXPECT_EQ(form->top(), 0);
    EXPECT_EQ(form->width(), 1280);
    EXPECT_EQ(form->height(), 1024);
    EXPECT_EQ(form->PageControl1->tabHeight(), 30);
    EXPECT_TRUE(coloursSet(*form));
    EXPECT_EQ(form->ToolBar->color(), ToolbarColor);
    EXPECT_EQ(Session().netFileDir(), directory());
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(StartupTest, StoredGeometryAndTabHeightAreApplied)
{
    // Width, height and tab height differ from the defaults of 1280, 1024 and 30, so a form that
    // ignored the key would fail.
    writeWindowInfo(0, 0, 900, 700, 24);
    TFrm_Hoofd *form = openForm();

    EXPECT_EQ(form->width(), 900);
    EXPECT_EQ(form->height(), 700);
    EXPECT_EQ(form->PageControl1->tabHeight(), 24);
    EXPECT_TRUE(coloursSet(*form));
}

TEST_F(StartupTest, TabHeightOutOfRangeIsReportedAndEndsTheCreationCode)
{
    // 70000 lies outside -32768 to 32767. The two ends of that range are among the unusable values
    // further down, which take the default without a message; this one raises an error.
    writeWindowInfo(0, 0, 900, 700, 70000);
    TFrm_Hoofd *form = openForm();

    const auto boxes = errorBoxes();
    // Stops the test when there is no box, since front() below needs one.
    ASSERT_EQ(boxes.size(), 1u) << dialogs().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.front().text, QStringLiteral("Range check error."));
    // The geometry before it is in place; the tabs keep their design height.
    EXPECT_EQ(form->width(), 900);
    EXPECT_EQ(form->height(), 700);
    EXPECT_EQ(form->PageControl1->tabHeight(), 20);
    EXPECT_FALSE(coloursSet(*form));
    // The marker is still there: the directory is set after the step that failed.
    EXPECT_EQ(Session().netFileDir(), QString::fromLatin1(Sentinel));
}

// A stored value that cannot make a usable window on the 1280 x 1024 screen: it takes its
// default, every other value of the key still applies, and the window shows and closes.
struct UnusableValue {
    // Has to match one of the five value names in the test, which finds the position by it.
    const char *name;
    // Unsigned, as the registry holds it, so that negative numbers can be given by their bits:
    // 0xffffffff is -1 once converted to int.
    quint32 stored;
};

void PrintTo(const UnusableValue &v, std::ostream *os)
{
    *os << v.name << " = 0x" << std::hex << v.stored;
}

class UnusableGeometryTest : public StartupTest, public ::testing::WithParamInterface<UnusableValue> {};

TEST_P(UnusableGeometryTest, TakesItsDefaultAndTheWindowStillShowsAndCloses)
{
    // The arrays share one order, so a single index picks the name, the stored value, the expected
    // value and the default.
    const QString names[] = {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                             QStringLiteral("Height"), QStringLiteral("TabHeight")};
    int stored[] = {10, 20, 900, 700, 24};
    int expected[] = {10, 20, 900, 700, 24};
    const int defaults[] = {0, 0, 1280, 1024, 30};
    // An unknown name gives 5, the distance to the end, and the assertion below stops the test
    // before that index is used.
    const auto bad = std::find(std::begin(names), std::end(names), QLatin1String(GetParam().name)) - names;
    ASSERT_LT(bad, 5);
    // For Width with 60 the index is 2: stored becomes 10, 20, 60, 700, 24 and expected becomes
    // 10, 20, 1280, 700, 24. The four other values must come through unchanged.
    stored[bad] = static_cast<int>(GetParam().stored);
    expected[bad] = defaults[bad];
    writeWindowInfo(stored[0], stored[1], stored[2], stored[3], stored[4]);

    TFrm_Hoofd *form = openForm();
    EXPECT_EQ(form->left(), expected[0]);
    EXPECT_EQ(form->top(), expected[1]);
    EXPECT_EQ(form->width(), expected[2]);
    EXPECT_EQ(form->height(), expected[3]);
    EXPECT_EQ(form->PageControl1->tabHeight(), expected[4]);
    EXPECT_TRUE(coloursSet(*form));
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QLatin1Char('|')).toStdString();

    // Kept from before the modal call, to show that displaying the window does not resize it.
    const QSize created = form->size();
    const bool closed = runModal([&](TFrm_Hoofd &f) {
        EXPECT_EQ(f.size(), created);
        EXPECT_TRUE(f.PageControl1->tabRect(0).isValid());
        pressKey(f, Qt::Key_F12);
    });
    EXPECT_TRUE(closed) << "F12 ends the modal call";
}

// Several values lie one step past an edge: Left 1280 where 1279 is the last pixel, Width 1281 and
// Height 1025 on a 1280 x 1024 screen. TabHeight 200 is small enough for the screen but not for
// the stored height of 700, as a quarter of that is 175 even before the frame is taken off.
INSTANTIATE_TEST_SUITE_P(
    Values, UnusableGeometryTest,
    ::testing::Values(UnusableValue{"Left", 0x7fffffff}, UnusableValue{"Left", 0x80000000},
                      UnusableValue{"Left", 1280}, UnusableValue{"Top", 0x7fffffff}, UnusableValue{"Top", 0xffffffff},
                      UnusableValue{"Width", 0}, UnusableValue{"Width", 0xffffffff}, UnusableValue{"Width", 0x7fffffff},
                      UnusableValue{"Width", 0x80000000}, UnusableValue{"Width", 60}, UnusableValue{"Width", 1281},
                      UnusableValue{"Height", 0}, UnusableValue{"Height", 0xffffffff},
                      UnusableValue{"Height", 0x7fffffff}, UnusableValue{"Height", 0x80000000},
                      UnusableValue{"Height", 1025}, UnusableValue{"TabHeight", 0},
                      UnusableValue{"TabHeight", 0xffffffff}, UnusableValue{"TabHeight", 0xffff8000},
                      UnusableValue{"TabHeight", 0x7fff}, UnusableValue{"TabHeight", 200}),
    [](const auto &info) {
        // Names such as Width occur more than once, so the hexadecimal value is added to keep each
        // test name unique, as in Width_7fffffff.
        return std::string(info.param.name) + "_" + QString::number(info.param.stored, 16).toStdString();
    });

// The edges of what is usable are kept as stored: the screen's own size with the corner on
// its last pixel, the sizer's smallest client area, the tallest and the lowest tabs.
TEST_F(StartupTest, ValuesAtTheEdgesOfTheUsableRangeAreKept)
{
    // What the frame and the menu bar add to the client area, from a form made without the key.
    TFrm_Hoofd *form = openForm();
    // Stored sizes are those of the whole window while the smallest size applies to the client
    // area, so the difference is measured here and added to the limits below.
    const QSize chrome(form->width() - form->clientWidth(), form->height() - form->clientHeight());
    // The measuring form has to go before the next one is made, and the global pointer is cleared
    // because it would otherwise point at a deleted form.
    delete Frm_Hoofd;
    Frm_Hoofd = nullptr;

    // The first row holds the largest values, the second the smallest. The tallest tab is a
    // quarter of the client height, rounded down: with 50 pixels of frame and menu bar it would be
    // 974 / 4 = 243.
    const struct {
        int left, top, width, height, tabHeight;
    } cases[] = {
        {1279, 1023, 1280, 1024, (1024 - chrome.height()) / 4},
        {0, 0, 100 + chrome.width(), 100 + chrome.height(), 1},
    };
    for (const auto &c : cases) {
        // Names the row in any failure below, since the checks are the same for both.
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        writeWindowInfo(c.left, c.top, c.width, c.height, c.tabHeight);
        form = openForm();
        EXPECT_EQ(form->left(), c.left);
        EXPECT_EQ(form->top(), c.top);
        EXPECT_EQ(form->width(), c.width);
        EXPECT_EQ(form->height(), c.height);
        EXPECT_EQ(form->PageControl1->tabHeight(), c.tabHeight);
        delete Frm_Hoofd;
        Frm_Hoofd = nullptr;
    }
}

// Metrics that report no screen at all still give a window: the smallest usable one.
TEST_F(StartupTest, OnAScreenReportedTooSmallTheWindowTakesTheSmallestSize)
{
    // Declared after the fixture's own metrics and before the form is created, so the form sees a
    // screen of 0 by 0.
    const ScopedScreenMetrics none(0, 0, 17);
    TFrm_Hoofd *form = openForm();
    EXPECT_EQ(form->clientWidth(), SmallestClientSize.width());
    EXPECT_EQ(form->clientHeight(), SmallestClientSize.height());
    EXPECT_EQ(form->PageControl1->tabHeight(), 30);
    EXPECT_TRUE(runModal([&](TFrm_Hoofd &f) { pressKey(f, Qt::Key_F12); }));
}

TEST_F(StartupTest, WidthOfTheWrongTypeIsReportedAfterLeftAndTop)
{
    // Width is text while the values around it are good: 0x0a is 10, 0x14 is 20, 0x2bc is 700 and
    // 0x18 is 24. Height and TabHeight are valid, yet they are not applied, because the error at
    // Width comes first.
    writeRegistry(QStringLiteral("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\n"
                                 "\"Left\"=dword:0000000a\n\"Top\"=dword:00000014\n\"Width\"=\"wide\"\n"
                                 "\"Height\"=dword:000002bc\n\"TabHeight\"=dword:00000018\n"));
    TFrm_Hoofd *form = openForm();

    const auto boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 1u) << dialogs().texts().join(QLatin1Char('|')).toStdString();
    // Only the value's name is looked for, so the rest of the wording may change.
    EXPECT_TRUE(boxes.front().text.contains(QStringLiteral("Width"))) << boxes.front().text.toStdString();
    EXPECT_EQ(form->left(), 10);
    EXPECT_EQ(form->top(), 20);
    // Neither the width nor the height from the registry: the form keeps its design client area.
    EXPECT_EQ(form->clientWidth(), 632);
    EXPECT_EQ(form->clientHeight(), 418);
    EXPECT_EQ(form->PageControl1->tabHeight(), 20);
    EXPECT_FALSE(coloursSet(*form));
    EXPECT_EQ(Session().netFileDir(), QString::fromLatin1(Sentinel));
}

TEST_F(StartupTest, AmountsUseTheDutchFormatsWhateverTheHostLocale)
{
    // A host with English settings: its own locale, and the module's settings as loaded
    // from them.
    const QLocale hostLocale(QLocale::English, QLocale::UnitedStates);
    // The default locale belongs to the whole process, so it is kept here and put back at the end.
    // The checks in between are EXPECTs, which do not leave the test before that.
    const QLocale before;
    QLocale::setDefault(hostLocale);
    // Has to follow the change of locale, because a fresh FormatSettings takes its values from the
    // locale in force. The form's start then has English settings to replace.
    formatSettings() = FormatSettings{};
    addTotals(clientId(), 1234567);

    openForm();
    runModal([](TFrm_Hoofd &form) {
        // The cast makes text() the line edit's own, which is the text on the screen, with points
        // between the thousands.
        EXPECT_EQ(static_cast<QLineEdit *>(form.DBEdit5)->text(), QStringLiteral("1.234.567"));
    });

    EXPECT_EQ(Currency::fromUnits(1234567).format(QStringLiteral("#,0")), QStringLiteral("1.234.567"));
    // The comma is read as the decimal sign, so "12,5" is twelve and a half.
    EXPECT_EQ(Currency::tryParse(QStringLiteral("12,5")), Currency::fromRaw(money(12.5)));
    const FormatSettings &s = formatSettings();
    EXPECT_EQ(s.shortDateFormat, QStringLiteral("dd-mm-yy"));
    EXPECT_EQ(s.longDateFormat, QStringLiteral("dd-mm-yyyy"));
    EXPECT_EQ(s.dateSeparator, QLatin1Char('-'));
    EXPECT_EQ(s.timeSeparator, QLatin1Char(':'));
    EXPECT_EQ(s.currencyString, QString(QChar(0x20AC)));
    EXPECT_FALSE(TApplication::instance()->updateFormatSettings());
    // The host's own conversions are untouched.
    EXPECT_EQ(QLocale().toString(1234567), QStringLiteral("1,234,567"));
    QLocale::setDefault(before);
}

TEST_F(StartupTest, UnknownAliasGivesAnEmptyNetworkDirectoryAndANormalStart)
{
    const QString aliases = directory() + QStringLiteral("/other-aliases.ini");
    QFile file(aliases);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is valid but defines only OTHER, so the lookup of the database's alias finds
    // nothing, which is different from a file that cannot be read.
    file.write(QStringLiteral("[OTHER]\nDRIVER=SQLITE\nPATH=%1\n").arg(directory()).toUtf8());
    file.close();
    // Must be set before the form is created, since that is when the alias is looked up.
    qputenv("OVIX_ALIASES", aliases.toUtf8());

    TFrm_Hoofd *form = openForm();

    EXPECT_EQ(GetAliasPath(DatabaseAlias), QString());
    // Empty and not the marker: the step did run, and the missing alias gave it an empty path.
    EXPECT_EQ(Session().netFileDir(), QString());
    EXPECT_EQ(form->PageControl1->tabHeight(), 30);
    EXPECT_TRUE(coloursSet(*form));
    EXPECT_EQ(dialogs().count(), 0) << dialogs().texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(StartupTest, TheApplicationCarriesTheArrowIcon)
{
    openForm();
    const QIcon icon = TApplication::instance()->icon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(16, 16).toImage();
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the background is transparent";
    int yellow = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Adds 1 for each opaque pixel with strong red and green and little blue. The limits
            // leave room for shades that come from scaling.
            yellow += qAlpha(p) == 255 && qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 80;
        }
    EXPECT_GT(yellow, 20) << "the yellow arrow";
}

TEST_F(StartupTest, ErrorsAfterTheFormIsReleasedGetTheStandardBox)
{
    openForm();
    delete Frm_Hoofd;
    Frm_Hoofd = nullptr;

    // The error is handed over directly, with no form left that could repair a control or show it
    // differently.
    dispatch::handle(Exception(QStringLiteral("Schijf vol")));

    const auto boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, QStringLiteral("Schijf vol."));
}

// The reader on its own: every lookup that finds nothing gives the default; a value of
// another type is an error, not a default.
TEST_F(StartupTest, RegistryIntegerFallsBackOnlyWhenNothingIsStored)
{
    // Width is 0x400, that is 1024; Name holds text and serves the wrong-type check at the end.
    writeRegistry(QStringLiteral("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\n"
                                 "\"Width\"=dword:00000400\n\"Name\"=\"text\"\n"));
    const QString key = RegistryBaseKey + WindowInfoKey;
    struct Case {
        QString key;
        QString name;
        int expected;
    };
    // In turn: a stored value, the same key in other letter case, a missing value in an existing
    // key, and a missing key. The default of -7 is stored nowhere, so it can only come from the
    // fallback.
    const Case cases[] = {
        {key, QStringLiteral("Width"), 1024},
        {QStringLiteral("\\SOFTWARE\\ovix\\t2011\\windowinfo"), QStringLiteral("Width"), 1024},
        {key, QStringLiteral("Height"), -7},
        {QStringLiteral("\\Software\\Ovix\\T2012\\WindowInfo"), QStringLiteral("Width"), -7},
    };
    for (const Case &c : cases) {
        TRegistry::resetOpenCount();
        EXPECT_EQ(ReadRegistryInteger(c.key, c.name, -7), c.expected) << c.key.toStdString() << " " << c.name.toStdString();
        // Each lookup opens the key once, also when the key or the value is missing.
        EXPECT_EQ(TRegistry::openCount(), 1);
    }
    EXPECT_THROW(ReadRegistryInteger(key, QStringLiteral("Name"), 0), ERegistryException);
}

} // namespace
