// SPDX-License-Identifier: MIT
#include "support/UiTestKit.h"

#include "platform/ui/TApplication.h"

#include <QKeyEvent>
#include <QTest>

// Holds the controls, form and fixture that UI tests share. The controls and the form call an
// optional hook first and then the standard handling, so a test can watch a key or message or
// throw to stop it. UiTest sets up the application object and the dialog recorder around each
// test, and makeForm() builds a form with a menu whose clicks write to the fixture's log.
TestControl::TestControl(TComponent *owner, TWinControl *parent, QRect bounds) : QWidget(nullptr), TWinControl(owner, this)
{
    QWidget::setFocusPolicy(Qt::StrongFocus);
    setTabStop(true);
    if (parent)
        setParent(parent);
    setBoundsRect(bounds);
}

void TestControl::keyPressEvent(QKeyEvent *event)
{
    if (onOwnKey)
        onOwnKey(event);
    // QWidget ignores keys it has no use for, which lets Qt offer them to the parent widget.
    QWidget::keyPressEvent(event);
}

TestEdit::TestEdit(TComponent *owner, TWinControl *parent, QRect bounds) : QLineEdit(nullptr), TWinControl(owner, this)
{
    setTabStop(true);
    if (parent)
        setParent(parent);
    setBoundsRect(bounds);
}

void TestEdit::keyPressEvent(QKeyEvent *event)
{
    // Runs before QLineEdit edits the text, so the hook still sees the old contents.
    if (onOwnKey)
        onOwnKey(event);
    QLineEdit::keyPressEvent(event);
}

void TestForm::wmSysCommand(TWMSysCommand &msg)
{
    if (onSysCommand)
        onSysCommand(msg);
    // The message is passed by reference, so what the hook changes in it is what the form handles.
    TForm::wmSysCommand(msg);
}

void TestForm::wmMove(TWMMove &msg)
{
    if (onMove)
        onMove(msg);
    TForm::wmMove(msg);
}

bool showActive(TForm &form)
{
    return showActiveWidget(form);
}

bool showActiveWidget(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

void UiTest::SetUp()
{
    // Creates the application object if needed; TearDown relies on Application pointing to it.
    TApplication::instance();
    dialogs = std::make_unique<ScopedRecordingDialogs>();
}

void UiTest::TearDown()
{
    // The form goes first, while the application object and the dialog recorder its handlers may
    // use are still there. The recorder goes last and fails the test if answers are left over.
    form.reset();
    Application->onException = nullptr;
    dialogs.reset();
}

TestForm &UiTest::makeForm()
{
    form = std::make_unique<TestForm>();
    // The components below get the form as owner. The fixture's raw pointers do not own them and
    // are stale once the form is gone.
    sizer = new GTDBForm(form.get());
    menu = new TMainMenu(form.get());
    auto *aangifte = new TMenuItem(form.get());
    aangifte->setCaption(QStringLiteral("Aangifte"));
    nieuw = new TMenuItem(form.get());
    nieuw->setCaption(QStringLiteral("Nieuw"));
    nieuw->setShortCut(ShortCut(VK_INSERT, TShiftState()));
    nieuw->onClick = [this](TComponent *) { log << QStringLiteral("Nieuw"); };
    afsluiten = new TMenuItem(form.get());
    afsluiten->setCaption(QStringLiteral("Afsluiten"));
    afsluiten->setShortCut(ShortCut(VK_F12, TShiftState()));
    afsluiten->onClick = [this](TComponent *) { log << QStringLiteral("Afsluiten"); };
    aangifte->add(nieuw);
    aangifte->add(afsluiten);
    menu->items()->add(aangifte);
    form->setMenu(menu);
    form->setKeyPreview(true);
    return *form;
}
