// SPDX-License-Identifier: MIT
#include "LibraryFixture.h"

#include "data/Schema.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <dlfcn.h>
#include <optional>

namespace {

// Builds the surroundings of a visit and carries visits out. SetUp puts the alias file, registry
// and database in the temporary directory, points the environment at them, shows a host window and
// only then loads the library and looks up its entry point. visit() first arranges a callback and
// then makes the call, which blocks in the module's modal loop; the callback runs there, does the
// test's part and closes the window. The end totals are read back through the fixture's own
// connection.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

} // namespace

void LibraryFixture::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    // A visit that ends with no other window shown must not end the test's application.
    QApplication::setQuitOnLastWindowClosed(false);

    const QString aliases = dir_.filePath(QStringLiteral("aliases.ini"));
    // PATH names the directory, not the database; databaseFile() puts ovix.sqlite in that same
    // directory.
    writeFile(aliases, QStringLiteral("[OVIX11]\nDRIVER=SQLITE\nPATH=%1\n").arg(dir_.path()).toUtf8());
    writeFile(dir_.filePath(QStringLiteral("user.reg")), "REGEDIT4\n");
    qputenv("OVIX_ALIASES", aliases.toUtf8());
    qputenv("OVIX_REGISTRY", dir_.filePath(QStringLiteral("user.reg")).toUtf8());

    const QString file = databaseFile();
    CreateDeclarationSchema(file);
    db_ = std::make_unique<PlainSql>(file);
    const auto taxpayer = [this](int id, const char *name, const char *partner) {
        db().exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER) VALUES (?, ?, '', ?)"),
                  {id, QString::fromUtf8(name), QString::fromUtf8(partner)});
    };
    // Amounts are given in whole euros and scaled by euros(): 12500 is stored as 125000000.
    const auto line = [this](int id, const char *text, qlonglong amount) {
        db().exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG, AANGEVER) VALUES (?, ?, ?, '1')"),
                  {id, QString::fromUtf8(text), euros(amount)});
    };
    // The total is not computed from the lines, so it has to be kept in step with them by hand:
    // 12500 + 3250 = 15750.
    const auto totals = [this](int id, qlonglong total) {
        db().exec(QStringLiteral("INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES (?, ?)"), {id, euros(total)});
        db().exec(QStringLiteral("INSERT INTO B_Totalen (ID, PGA_DURFKAPITAAL) VALUES (?, 0)"), {id});
        db().exec(QStringLiteral("INSERT INTO P_Totalen (ID, PGA_DURFKAPITAAL) VALUES (?, 0)"), {id});
    };
    taxpayer(1, "J. de Vries", "J");
    line(1, "Aandelen Zaaigoed Ventures BV", 12500);
    line(1, "Achtergestelde lening Startlab BV", 3250);
    // The percentage uses the same scale as money, so 40 % is stored as 400000. Taxpayer 2 gets no
    // row in this table.
    db().exec(QStringLiteral("INSERT INTO Pga_DurfkapitaalAlg (ID, AANDEELPARTNER, AANGEVER) VALUES (1, ?, '1')"), {euros(40)});
    totals(1, 15750);
    taxpayer(2, "M. Jansen", "N");
    line(2, "Participatie Groeifonds Noord", 8000);
    totals(2, 8000);

    host_ = std::make_unique<QWidget>();
    host_->setWindowTitle(QStringLiteral("host"));
    // Well away from the anchor at 100, 50, so a module window found there did not simply take the
    // host's place.
    host_->setGeometry(400, 300, 320, 200);
    host_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));

    // Clears any earlier error, so that a message printed below belongs to this load.
    dlerror();
    // RTLD_NOW makes an unresolved symbol fail here and not halfway through a visit; RTLD_LOCAL
    // keeps the library's symbols from serving libraries loaded later.
    library_ = dlopen(DURF_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    entry_ = reinterpret_cast<GetPga_DurfKapitaalFn>(dlsym(library_, "GetPga_DurfKapitaal"));
    ASSERT_NE(entry_, nullptr) << dlerror();
}

void LibraryFixture::TearDown()
{
    // The library stays loaded, as in the suite: the process ends right after the test.
    host_.reset();
    db_.reset();
}

int LibraryFixture::visit(std::int32_t clientId, WId hostWindow, const DurfAnchorRecord &anchor, const During &during,
                          std::int32_t reserved)
{
    bool ran = false;
    whenTheLoopRuns(qApp, [&] {
        QWidget *window = nullptr;
        // The predicate stores the window outside itself, so the failure branch can still close
        // one that came up but never turned active.
        const bool shown = waitFor([&] {
            window = QApplication::activeModalWidget();
            return window && window->isVisible() && QApplication::activeWindow() == window;
        });
        EXPECT_TRUE(shown) << "the module's window did not become active";
        if (!shown) {
            // Whatever is up, end it so the call can return and the test can report.
            if (window)
                window->close();
            return;
        }
        if (during)
            during(*window);
        ran = true;
        // During may have closed the window itself; F12 is then left out.
        if (window->isVisible()) {
            pressKey(*window, Qt::Key_F12);
        }
    });
    std::int32_t result = -1;
    DurfCallEntry(entry_, reserved, clientId, static_cast<uintptr_t>(hostWindow), anchor, &result);
    EXPECT_TRUE(ran) << "the call returned before the visit was done";
    return result;
}

namespace {

// Keeps a missing amount apart from zero: with NULL or no row, a comparison with euros(0) fails
// instead of passing.
std::optional<qlonglong> money(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

} // namespace

std::optional<qlonglong> LibraryFixture::taxpayerEndTotal(int id)
{
    return money(db().scalar(QStringLiteral("SELECT PGA_DURFKAPITAAL FROM B_Totalen WHERE ID = ?"), {id}));
}

std::optional<qlonglong> LibraryFixture::partnerEndTotal(int id)
{
    return money(db().scalar(QStringLiteral("SELECT PGA_DURFKAPITAAL FROM P_Totalen WHERE ID = ?"), {id}));
}
