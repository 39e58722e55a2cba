// SPDX-License-Identifier: MIT
#pragma once

#include <QClipboard>
#include <QObject>
#include <QPointer>
#include <functional>
#include <unordered_map>

class QKeyEvent;
class QLineEdit;
class QMouseEvent;
class QWidget;
class TControl;
class TForm;

// Where keys and focus changes meet the controls. One instance per application, made on
// first use and destroyed with it, watches the whole application: it routes every key
// typed into a window of ours in the toolkit's order (menu shortcuts, the form's key
// preview, the control's key-down and key-press events, then the control's own handling)
// and raises OnEnter/OnExit along the parent chain when the focus moves between controls.
class InputRouter : public QObject {
public:
    // The running application's router; made when it has none yet.
    static InputRouter &instance();
    // The running application's router; null while there is none (no application, or
    // none of our controls made in it yet).
    static InputRouter *current();

    // The control of that window that last received the focus.
    TControl *lastFocused(const QWidget *window) const;
    void forget(const TControl *control);

    // A paste into edit, from the clipboard or (the middle button on X11) the selection:
    // each character goes through the key-press events as if it were typed, and only what
    // they leave goes in, so a control's keystroke filter holds for pasted text as well.
    // Control characters (a line break, a tab) type nothing into a one-line edit and are
    // left out. Nothing goes into a read-only edit.
    void paste(QLineEdit &edit, QClipboard::Mode mode);
    // A mouse button released over edit: when it is the one that pastes the selection (the
    // middle button, where the system has a selection), pastes it as above if mayEdit says
    // the edit may change, and answers true; else false, for the edit's own handling.
    bool pasteSelection(QLineEdit &edit, const QMouseEvent &event, const std::function<bool()> &mayEdit);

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
