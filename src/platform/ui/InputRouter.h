// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <unordered_map>

class QKeyEvent;
class QWidget;
class TControl;
class TForm;

// Where keys and focus changes meet the controls. One instance watches the whole
// application: it routes every key typed into a window of ours in the toolkit's order
// (menu shortcuts, the form's key preview, the control's key-down and key-press
// events, then the control's own handling), raises OnEnter/OnExit along the parent
// chain when the focus moves between controls, and realigns containers that resize.
class InputRouter : public QObject {
public:
    static InputRouter &instance();

    // The control of that window that last received the focus.
    TControl *lastFocused(const QWidget *window) const;
    void forget(const TControl *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit InputRouter(QObject *parent);
    bool routeKeyPress(QWidget *target, QKeyEvent *event);
    void focusChanged(QWidget *old, QWidget *now);
    void deliver(QWidget *target, QKeyEvent *event);

    std::unordered_map<const QWidget *, TControl *> lastFocused_;
    const QEvent *resending_ = nullptr;
    bool altAlone_ = false;
    bool switching_ = false;
    QPointer<QWidget> altWindow_;
};
