// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/GTDBForm.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TControl.h"
#include "TestKit.h"
#include "support/ScopedRecordingDialogs.h"

#include <QLineEdit>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

// A plain focusable control that holds other controls; its own key handling can be watched.
class TestControl : public QWidget, public TWinControl {
public:
    explicit TestControl(TComponent *owner, TWinControl *parent = nullptr, QRect bounds = QRect(0, 0, 80, 24));
    DURF_CLASS_NAME(TestControl)
    DURF_CONTROL

    // Called with every key the control itself handles, after the toolkit's events.
    std::function<void(QKeyEvent *)> onOwnKey;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A one-line edit control, the kind of widget that takes most keys for itself.
class TestEdit : public QLineEdit, public TWinControl {
public:
    explicit TestEdit(TComponent *owner, TWinControl *parent = nullptr, QRect bounds = QRect(0, 0, 120, 24));
    DURF_CLASS_NAME(TestEdit)
    DURF_CONTROL

    std::function<void(QKeyEvent *)> onOwnKey;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A form whose message handlers can be watched or made to fail.
class TestForm : public TForm {
public:
    explicit TestForm(TComponent *owner = nullptr) : TForm(owner) {}
    DURF_CLASS_NAME(TestForm)

    // Runs before the standard handling; throwing skips it.
    std::function<void(TWMSysCommand &)> onSysCommand;
    std::function<void(TWMMove &)> onMove;

protected:
    void wmSysCommand(TWMSysCommand &msg) override;
    void wmMove(TWMMove &msg) override;
};

// Shows the form (not modally) and waits until it is the active window.
bool showActive(TForm &form);
bool showActiveWidget(QWidget &window);

// Every UI test: the application object with its error handling, the recording dialog
// service, and a log the handlers write into. The form is made by the test.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A form with a sizer (design client area 632 x 418) and a menu "Aangifte" holding
    // "Nieuw" (Ins) and "Afsluiten" (F12); their clicks log "Nieuw" and "Afsluiten".
    TestForm &makeForm();

    std::unique_ptr<TestForm> form;
    GTDBForm *sizer = nullptr;
    TMainMenu *menu = nullptr;
    TMenuItem *nieuw = nullptr;
    TMenuItem *afsluiten = nullptr;
    QStringList log;
    std::unique_ptr<ScopedRecordingDialogs> dialogs;
};
