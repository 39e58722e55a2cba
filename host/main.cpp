// SPDX-License-Identifier: MIT
// durfkapitaal-host: stands in for the suite. Lists the taxpayers of the alias and opens the
// module for one of them through libDurfkapitaal.so, exactly as the suite calls it.
#include "AutoClose.h"
#include "HostDatabase.h"
#include "HostError.h"
#include "HostTables.h"
#include "Import.h"
#include "ModuleLibrary.h"
#include "TaxpayerWindow.h"
#include "platform/core/Exceptions.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <memory>

namespace {

struct Options {
    bool createDatabase = false;
    bool demo = false;
    bool once = false;
    std::int64_t clientId = 0;
    QString importDirectory;
    bool dryRun = false;

    // Only creating the database and importing open no window.
    bool createsOnly() const { return createDatabase && !demo && clientId == 0; }
    bool imports() const { return !importDirectory.isEmpty(); }
};

// One definition of the command line, read twice: once before there is an application, to
// choose whether it needs a display, and once by the application itself.
struct CommandLine {
    QCommandLineParser parser;
    const QCommandLineOption create{QStringLiteral("create-database"),
                                    QStringLiteral("Create an empty database with the schema when the alias has none, then exit.")};
    const QCommandLineOption demo{QStringLiteral("demo"),
                                  QStringLiteral("Create the database when needed, add sample taxpayers, show the main window.")};
    const QCommandLineOption client{QStringLiteral("client-id"), QStringLiteral("Open the module for this taxpayer at once."),
                                    QStringLiteral("N")};
    const QCommandLineOption once{QStringLiteral("once"),
                                  QStringLiteral("With --client-id: print result=<n> when the module returns, then exit.")};
    const QCommandLineOption import{QStringLiteral("import"),
                                    QStringLiteral("Add the six declaration tables from the Paradox files (.db) in DIR to the\n"
                                                   "alias's database in one transaction, then exit: all or nothing. An ID that\n"
                                                   "is already in the database, a missing or damaged file, a wrong field type or\n"
                                                   "a record without ID stops it with nothing written. Prints a count per table."),
                                    QStringLiteral("DIR")};
    const QCommandLineOption dryRun{QStringLiteral("dry-run"),
                                    QStringLiteral("With --import: read and check everything, report the counts, write nothing.")};

    CommandLine()
    {
        parser.setApplicationDescription(QStringLiteral(
            "Opens the Durfkapitaal module for the taxpayers of the database alias OVIX11.\n"
            "With no configuration at all (no OVIX_ALIASES, no alias file) a demo alias under\n"
            "$XDG_DATA_HOME/Ovix/OVIX11 is used.\n\n"
            "Environment: OVIX_ALIASES (alias file), OVIX_REGISTRY (window geometry),\n"
            "DURF_HOST_AUTOCLOSE_MS (close the windows unattended after that many ms),\n"
            "DURF_HOST_SCREENSHOT_DIR (with it, save a picture of each window closed so)."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions({create, demo, client, once, import, dryRun});
    }
};

Options optionsOf(const CommandLine &line)
{
    const QCommandLineParser &parser = line.parser;
    Options o;
    o.createDatabase = parser.isSet(line.create);
    o.demo = parser.isSet(line.demo);
    o.once = parser.isSet(line.once);
    if (parser.isSet(line.client)) {
        bool ok = false;
        o.clientId = parser.value(line.client).toLongLong(&ok);
        if (!ok || o.clientId <= 0)
            throw HostError(QStringLiteral("--client-id verwacht een positief getal, niet \"%1\"").arg(parser.value(line.client)));
    }
    if (o.once && o.clientId == 0)
        throw HostError(QStringLiteral("--once werkt alleen met --client-id N"));
    o.importDirectory = parser.value(line.import);
    o.dryRun = parser.isSet(line.dryRun);
    if (parser.isSet(line.import) && o.importDirectory.isEmpty())
        throw HostError(QStringLiteral("--import verwacht een map"));
    if (o.dryRun && !o.imports())
        throw HostError(QStringLiteral("--dry-run werkt alleen met --import MAP"));
    if (o.imports() && (o.createDatabase || o.demo || o.clientId != 0))
        throw HostError(QStringLiteral("--import gaat met geen andere keuze samen dan --dry-run"));
    // Unattended, there is no one to read a box: the refusal is the one line on stderr.
    if (o.once && !ModuleLibrary::takes(o.clientId))
        throw HostError(ModuleLibrary::refusal(o.clientId));
    return o;
}

// --create-database, --help and --version run where there is no display (a server, a
// package's post-install check); the window modes need one.
bool needsDisplay(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine line;
    // A bad command line is only reported, which needs no display either.
    if (!line.parser.parse(arguments))
        return false;
    for (const char *text : {"help", "help-all", "version"}) {
        if (line.parser.isSet(QString::fromLatin1(text)))
            return false;
    }
    try {
        const Options options = optionsOf(line);
        return !options.createsOnly() && !options.imports();
    } catch (const HostError &) {
        return false;
    }
}

int run(QCoreApplication &app)
{
    CommandLine line;
    line.parser.process(app);
    const Options options = optionsOf(line);

    if (options.imports())
        return runImport(options.importDirectory, options.dryRun);
    if (options.createsOnly()) {
        const DatabaseLocation location = createDatabase();
        std::printf("database %s\n", qPrintable(location.databaseFile));
        return 0;
    }

    // The module first: when it cannot be loaded nothing is created or changed.
    ModuleLibrary module;
    module.load(ModuleLibrary::defaultPath());

    // With no configuration at all every mode works on the demo alias and its sample rows.
    DatabaseLocation location;
    if (options.demo || noConfiguration()) {
        location = createDatabase();
        seedDemoTaxpayers(location.databaseFile);
    } else if (options.createDatabase) {
        location = createDatabase();
    } else {
        // Unattended, the module reports a server it cannot reach itself; a check of the host's
        // own would only add a connection.
        location = requireDatabase(!options.once);
    }

    TaxpayerWindow window(module, location.databaseFile);
    AutoClose::fromEnvironment(&app);

    if (options.clientId != 0) {
        // The module's window first: the list is read, around the taxpayer, once the visit is
        // over, and the module shows this window again as it closes.
        if (options.once) {
            // Nothing shows the list afterwards, so nothing reads it.
            const int result = window.visit(options.clientId, TaxpayerWindow::Anchor::Screen);
            std::printf("result=%d\n", result);
            std::fflush(stdout);
            return 0;
        }
        window.openClient(options.clientId, TaxpayerWindow::Anchor::Screen);
    } else {
        window.reload();
    }
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("durfkapitaal-host"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DURF_VERSION));
    const std::unique_ptr<QCoreApplication> app =
        needsDisplay(argc, argv) ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    try {
        return run(*app);
    } catch (const HostError &e) {
        std::fprintf(stderr, "durfkapitaal-host: %s\n", qPrintable(e.message()));
    } catch (const Exception &e) {
        std::fprintf(stderr, "durfkapitaal-host: %s\n", qPrintable(e.message()));
    }
    return 1;
}
