// SPDX-License-Identifier: MIT
// A user typing loss lines into a real visit of the form, for as long as the program lives:
// the visit is made as the entry point makes it, and every line is typed with real key
// events (Ins, the description, Tab, the amount, Enter, then Up, which saves the line as the
// grid leaves it). "saved <n>" is printed (flushed) once line n's save has returned. The
// crash test kills the program while it types.
//
//     reliability_form_typist <seed> <first line number>
//
// The database is the alias OVIX11 of OVIX_ALIASES, the taxpayer LinePlan::ClientId. Prints
// "ready" when the form is up, and "dialog <text>" for any message box, which no line of
// this plan should bring up.
#include "support/LinePlan.h"

#include "data/DataModule.h"
#include "entry/Visit.h"
#include "form/Hoofd.h"
#include "platform/core/Exceptions.h"
#include "platform/testing/RecordingDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void say(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

QWidget *focus()
{
    return QApplication::focusWidget();
}

// Runs inside the visit's modal loop.
void typeLines(quint64 seed, qint64 first)
{
    TFrm_Hoofd *form = Frm_Hoofd;
    if (!QTest::qWaitFor([&] { return form && form->isVisible() && form->DBGrid_Durfkapitaal->focused(); }, 10000)) {
        say(QStringLiteral("no form"));
        QApplication::exit(3);
        return;
    }
    say(QStringLiteral("ready"));
    TTable *lines = DataModule1->Tbl_Pga_Durfkapitaal;
    QElapsedTimer lifetime;
    lifetime.start();
    for (qint64 n = first; lifetime.elapsed() < 20000; ++n) {
        QTest::keyClick(focus(), Qt::Key_Insert);
        QTest::keyClicks(focus(), LinePlan::description(n));
        QTest::keyClick(focus(), Qt::Key_Tab);
        QTest::keyClicks(focus(), QString::number(LinePlan::typedEuros(seed, n)));
        QTest::keyClick(focus(), Qt::Key_Return);
        QTest::keyClick(focus(), Qt::Key_Up);
        if (lines->state() != TDataSetState::dsBrowse) {
            say(QStringLiteral("not saved %1").arg(n));
            break;
        }
        say(QStringLiteral("saved %1").arg(n));
    }
    QTest::keyClick(focus(), Qt::Key_F12);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: reliability_form_typist <seed> <first line number>\n");
        return 2;
    }
    const quint64 seed = QByteArray(argv[1]).toULongLong();
    const qint64 first = QByteArray(argv[2]).toLongLong();

    RecordingDialogs dialogs;
    dialogs.onShow = [](const DialogRecord &box) { say(QStringLiteral("dialog ") + box.text); };
    QWidget host;
    host.setWindowTitle(QStringLiteral("host"));
    host.resize(300, 200);
    host.show();

    QTimer::singleShot(0, &app, [&] { typeLines(seed, first); });
    try {
        std::int32_t result = 0;
        RunVisit(LinePlan::ClientId, host.winId(), TAnchorPosition{100, 50}, &result);
        say(QStringLiteral("result=%1").arg(result));
    } catch (const Exception &e) {
        std::fprintf(stderr, "reliability_form_typist: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
