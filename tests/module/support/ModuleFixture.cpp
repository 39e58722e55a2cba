// SPDX-License-Identifier: MIT
#include "ModuleFixture.h"

#include "data/DataModule.h"
#include "data/Schema.h"
#include "data/Totals.h"
#include "startup/CallContext.h"
#include "form/Hoofd.h"
#include "platform/db/Session.h"
#include "platform/testing/RecordingDialogs.h"
#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QTest>
#include <QWidget>

// ---------------------------------------------------------------------------------------
// The fixture

namespace {

// Turns a euro amount into the whole number of ten-thousandths the tables hold, so 300 becomes
// 3000000. An empty optional becomes an invalid QVariant, which stands for NULL. Percentages pass
// through here as well.
QVariant euros(std::optional<double> amount)
{
    return amount ? QVariant(static_cast<qlonglong>(money(*amount))) : QVariant();
}

// The inverse of euros: 3000000 gives 300.0. NULL and an invalid variant both give nullopt, while
// a stored 0 gives 0.0, so a test can tell an emptied total from a zero one.
std::optional<double> fromMoney(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return static_cast<double>(v.toLongLong()) / 10000.0;
}

// Replaces the whole file. The ASSERT leaves only this function when opening fails: the test is
// marked failed, but the caller carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

} // namespace

ModuleFixture::ModuleFixture() = default;
ModuleFixture::~ModuleFixture() = default;

// The order matters: the alias file and environment variables come first, then the schema, then
// the SQL connection, and the data module and windows last.
void ModuleFixture::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    oldAliases_ = qgetenv("OVIX_ALIASES");
    oldRegistry_ = qgetenv("OVIX_REGISTRY");

    database_ = std::make_unique<TestDatabase>(driver(), dir_.path());
    // Creating the database cannot return a result, so a failure recorded by now stops the setup
    // here.
    ASSERT_FALSE(HasFailure());
    const QString aliases = dir_.filePath(QStringLiteral("aliases.ini"));
    database_->writeAliasFile(aliases);
    qputenv("OVIX_ALIASES", aliases.toUtf8());
    qputenv("OVIX_REGISTRY", dir_.filePath(QStringLiteral("user.reg")).toUtf8());
    // Only the header, so no window settings exist until a test calls writeWindowInfo.
    writeRegistry(QStringLiteral("REGEDIT4\n"));

    // Connections of an earlier test point at a directory that is gone.
    Session().closeDatabases();
    ASSERT_TRUE(database_->create([](SqlDriver &db) { CreateDeclarationSchema(db); }));
    // A connection apart from the module's own. Rows are seeded and read back without the data
    // layer, and holdDatabase can use it to lock the module out.
    db_ = std::make_unique<PlainSql>(connect());

    // Created once and kept for the tests that follow, which is why TearDown closes its tables
    // instead of deleting it.
    if (!DataModule1)
        DataModule1 = new TDataModule1(TApplication::instance());
    // As right after the library is loaded.
    TotalsCurrent = true;

    dialogs_ = std::make_unique<RecordingDialogs>();
    host_ = std::make_unique<QWidget>();
    host_->setWindowTitle(QStringLiteral("host"));
    host_->resize(300, 200);
    host_->show();
}

// Undoes SetUp from the outside in: the form goes first, then the tables it shows, then the
// connections, and the database itself last.
void ModuleFixture::TearDown()
{
    if (Frm_Hoofd) {
        // The qualified call runs QDialog's own done even if the form overrides it, so clearing up
        // does not go through such an override.
        if (Frm_Hoofd->isVisible())
            Frm_Hoofd->QDialog::done(0);
        delete Frm_Hoofd;
        // runModal opens a form only when this pointer is null, so a stale one would reach the
        // next test.
        Frm_Hoofd = nullptr;
    }
    if (DataModule1) {
        // The linked tables close before Tbl_Belastingplichtige, the last in the list.
        for (TTable *t : {DataModule1->Tbl_Pga_DurfkapitaalAlg, DataModule1->Tbl_Pga_Durfkapitaal,
                          DataModule1->Tbl_Totalen, DataModule1->Tbl_B_EindTotalen,
                          DataModule1->Tbl_P_EindTotalen, DataModule1->Tbl_Belastingplichtige})
            t->close();
    }
    Session().closeDatabases();
    if (dialogs_) {
        // An answer prepared for a dialog that never appeared fails the test. This has to be
        // checked before the recorder is destroyed.
        EXPECT_EQ(dialogs_->unusedAnswers(), 0) << "dialog answers left unused";
    }
    dialogs_.reset();
    host_.reset();
    db_.reset();
    database_.reset();
    ClientId = 0;
    HostWindow = 0;
    qputenv("OVIX_ALIASES", oldAliases_);
    qputenv("OVIX_REGISTRY", oldRegistry_);
}

void ModuleFixture::addToAliasConnection(const QString &settings)
{
    database_->writeAliasFile(qEnvironmentVariable("OVIX_ALIASES"), QStringLiteral("OVIX11"), settings);
}

// Adds a trigger that runs the statement once for each row written, inside the writer's
// transaction, so its effect is rolled back along with a failed save. Pass the statement without a
// closing semicolon, since both templates add one.
void ModuleFixture::afterRowWrite(const QString &table, const QString &event, const QString &statement)
{
    // The counter is shared with refuseRowWrites and keeps names unique when a test sets up
    // several triggers.
    const QString name = QStringLiteral("after_write_%1").arg(++triggers_);
    if (!onPostgres()) {
        db().exec(QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN %4; END").arg(name, event, table, statement));
        return;
    }
    // PostgreSQL triggers can only call a function, so the statement is wrapped in one. The NULL
    // it returns is ignored after a row write.
    db().exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %2; RETURN NULL; END $$")
                  .arg(name, statement));
    db().exec(QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, event, table));
}

// Makes the database itself reject each matching row write with the given message, so a test can
// see how the module handles a refusal.
void ModuleFixture::refuseRowWrites(const QString &table, const QString &event, const QString &message)
{
    QString text = message;
    // The message ends up inside a quoted SQL literal, so each quote is doubled: it's becomes
    // it''s.
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    const QString name = QStringLiteral("refuse_%1").arg(++triggers_);
    if (!onPostgres()) {
        db().exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                      .arg(name, event, table, text));
        return;
    }
    // USING MESSAGE takes the text literally, whereas a RAISE format string would treat a percent
    // sign as a placeholder. The code 23514 is a check violation, matching SQLite, where
    // RAISE(ABORT) also reports a constraint error.
    db().exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                             "$$ BEGIN RAISE EXCEPTION USING MESSAGE = '%2', ERRCODE = '23514'; END $$")
                  .arg(name, text));
    db().exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, event, table));
}

// SQLite has one write lock for the whole file; on PostgreSQL the same is every table of
// the module locked against writes (reads go on, as under SQLite's WAL).
void ModuleFixture::holdDatabase()
{
    if (!onPostgres()) {
        // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
        // hold nobody up.
        db().exec(QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    // The table locks last only as long as a transaction, so it stays open until releaseDatabase.
    db().exec(QStringLiteral("BEGIN"));
    db().exec(QStringLiteral("LOCK TABLE Pga_Durfkapitaal, Pga_DurfkapitaalAlg, Tot_Pga, B_Totalen, P_Totalen, "
                             "Belplichtige IN EXCLUSIVE MODE"));
}

// Ending the transaction frees the locks. It also discards whatever was written through db() since
// holdDatabase.
void ModuleFixture::releaseDatabase()
{
    db().exec(QStringLiteral("ROLLBACK"));
}

// The database's own wording, for finding the lock error within a dialog's text. PostgreSQL gives
// this message only when a lock timeout is set on the waiting connection.
QString ModuleFixture::lockedMessage() const
{
    return onPostgres() ? QStringLiteral("canceling statement due to lock timeout") : QStringLiteral("database is locked");
}

// Replaces the whole registry file, so the text must bring its own REGEDIT4 header.
void ModuleFixture::writeRegistry(const QString &text)
{
    writeFile(dir_.filePath(QStringLiteral("user.reg")), text.toUtf8());
}

void ModuleFixture::writeWindowInfo(int left, int top, int width, int height, int tabHeight)
{
    // Eight hex digits, padded with zeros: 100 becomes dword:00000064. The cast lets negative
    // positions through as two's complement, so -1 becomes dword:ffffffff.
    const auto dword = [](int v) { return QStringLiteral("dword:%1").arg(static_cast<quint32>(v), 8, 16, QChar('0')); };
    writeRegistry(QStringLiteral("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\n"
                                 "\"Left\"=%1\n\"Top\"=%2\n\"Width\"=%3\n\"Height\"=%4\n\"TabHeight\"=%5\n")
                      .arg(dword(left), dword(top), dword(width), dword(height), dword(tabHeight)));
}

// A null fiscalPartner is stored as NULL; any other text, such as a lower-case j, is stored as
// given.
void ModuleFixture::addTaxpayer(int id, const QString &fiscalPartner, const QString &name)
{
    db().exec(QStringLiteral("INSERT INTO Belplichtige (ID, CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER) VALUES (?, ?, ?, ?)"),
              {id, name, QStringLiteral("Partner van ") + name,
               fiscalPartner.isNull() ? QVariant() : QVariant(fiscalPartner)});
    // Tells openForm that the test has brought its own taxpayer, so it does not insert a second
    // row with the same ID.
    if (id == clientId())
        taxpayerSeeded_ = true;
}

void ModuleFixture::addLossLine(int id, const QString &description, std::optional<double> amount)
{
    db().exec(QStringLiteral("INSERT INTO Pga_Durfkapitaal (ID, OMSCHRIJVING, BEDRAG, AANGEVER) VALUES (?, ?, ?, '1')"),
              {id, description.isNull() ? QVariant() : QVariant(description), euros(amount)});
}

void ModuleFixture::addShare(int id, std::optional<double> percent)
{
    db().exec(QStringLiteral("INSERT INTO Pga_DurfkapitaalAlg (ID, AANDEELPARTNER, AANGEVER) VALUES (?, ?, '1')"),
              {id, euros(percent)});
}

// The total is stored as given and not derived from the loss lines, so a test can plant a stale
// one.
void ModuleFixture::addTotals(int id, std::optional<double> durfkapitaal)
{
    db().exec(QStringLiteral("INSERT INTO Tot_Pga (ID, DURFKAPITAAL) VALUES (?, ?)"), {id, euros(durfkapitaal)});
}

void ModuleFixture::addEndTotals(int id, std::optional<double> taxpayer, std::optional<double> partner)
{
    db().exec(QStringLiteral("INSERT INTO B_Totalen (ID, PGA_DURFKAPITAAL) VALUES (?, ?)"), {id, euros(taxpayer)});
    db().exec(QStringLiteral("INSERT INTO P_Totalen (ID, PGA_DURFKAPITAAL) VALUES (?, ?)"), {id, euros(partner)});
}

std::optional<double> ModuleFixture::storedTotal(int id)
{
    return fromMoney(db().scalar(QStringLiteral("SELECT DURFKAPITAAL FROM Tot_Pga WHERE ID = ?"), {id}));
}

std::optional<double> ModuleFixture::endTotalTaxpayer(int id)
{
    return fromMoney(db().scalar(QStringLiteral("SELECT PGA_DURFKAPITAAL FROM B_Totalen WHERE ID = ?"), {id}));
}

std::optional<double> ModuleFixture::endTotalPartner(int id)
{
    return fromMoney(db().scalar(QStringLiteral("SELECT PGA_DURFKAPITAAL FROM P_Totalen WHERE ID = ?"), {id}));
}

int ModuleFixture::lossLineCount(int id)
{
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Pga_Durfkapitaal WHERE ID = ?"), {id}).toInt();
}

std::vector<std::pair<QVariant, QVariant>> ModuleFixture::lossLines(int id)
{
    std::vector<std::pair<QVariant, QVariant>> result;
    // Without ORDER BY the rows could come in any order, and tests pick lines by position.
    for (const QVariantList &row : db().rows(QStringLiteral("SELECT OMSCHRIJVING, BEDRAG FROM Pga_Durfkapitaal "
                                                            "WHERE ID = ? ORDER BY ROW_KEY"),
                                             {id})) {
        const auto amount = fromMoney(row.at(1));
        result.emplace_back(row.at(0), amount ? QVariant(*amount) : QVariant());
    }
    return result;
}

int ModuleFixture::shareRowCount(int id)
{
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Pga_DurfkapitaalAlg WHERE ID = ?"), {id}).toInt();
}

std::optional<double> ModuleFixture::storedShare(int id)
{
    return fromMoney(db().scalar(QStringLiteral("SELECT AANDEELPARTNER FROM Pga_DurfkapitaalAlg WHERE ID = ?"), {id}));
}

// Sets the call's globals after the form is built but before it is shown. The previous form must
// be gone, because Frm_Hoofd is simply replaced.
TFrm_Hoofd *ModuleFixture::createForm(int id)
{
    Frm_Hoofd = new TFrm_Hoofd(TApplication::instance());
    Frm_Hoofd->afterConstruction();
    ClientId = id;
    DeclarantCode = 1;
    HostWindow = host_->winId();
    AnchorPosition.Left = 100;
    AnchorPosition.Top = 50;
    return Frm_Hoofd;
}

// Adds a default taxpayer unless the test added one or switched seeding off through seedTaxpayer_.
TFrm_Hoofd *ModuleFixture::openForm()
{
    if (seedTaxpayer_ && !taxpayerSeeded_)
        addTaxpayer(clientId());
    return createForm(clientId());
}

// showModal blocks until the form closes, so the body is handed over beforehand and runs inside
// the modal loop. Returns true only if the body itself got the form closed.
bool ModuleFixture::runModal(const std::function<void(TFrm_Hoofd &)> &body)
{
    if (!Frm_Hoofd)
        openForm();
    TFrm_Hoofd *form = Frm_Hoofd;
    bool closedByItself = false;
    bool bodyDone = false;
    whenTheLoopRuns(form, [&] {
        if (!waitFor([&] { return form->isVisible() && QApplication::activeWindow() == form; }))
            ADD_FAILURE() << "the form did not become active";
        // An ASSERT failing in the body returns from the body alone, so the lines below still run
        // and end the loop.
        body(*form);
        bodyDone = true;
        // A body that closed the form has ended the modal loop already.
        closedByItself = !form->isVisible();
        if (!closedByItself)
            form->QDialog::done(0);
    });
    form->showModal();
    // Catches a form that closed before the body was done, whose remaining checks would otherwise
    // be skipped unnoticed.
    EXPECT_TRUE(bodyDone) << "the modal loop ended before the test body finished";
    return closedByItself;
}

void ModuleFixture::clickTab(TFrm_Hoofd &form, int page)
{
    TPageControl *pages = form.PageControl1;
    const QPoint at = pages->tabRect(page).center();
    // mouseClick delivers to exactly the widget it is given, so the child lying under the tab's
    // centre is looked up and the point converted to its coordinates.
    QWidget *target = pages->childAt(at);
    if (!target)
        target = pages;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(pages, at));
}

void ModuleFixture::click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void ModuleFixture::pressCloseButton(TFrm_Hoofd &form)
{
    // What the title bar's close button makes the window system send.
    QCloseEvent event;
    // sendEvent delivers at once, so the form has dealt with the close request when this returns.
    QApplication::sendEvent(&form, &event);
}

bool ModuleFixture::allTablesClosed()
{
    for (TTable *t : {DataModule1->Tbl_Pga_DurfkapitaalAlg, DataModule1->Tbl_Pga_Durfkapitaal, DataModule1->Tbl_Totalen,
                      DataModule1->Tbl_B_EindTotalen, DataModule1->Tbl_P_EindTotalen,
                      DataModule1->Tbl_Belastingplichtige}) {
        if (t->active())
            return false;
    }
    return true;
}
