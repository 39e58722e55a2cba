// SPDX-License-Identifier: MIT
#include "platform/ui/InputRouter.h"

#include "platform/core/Dispatch.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Form.h"
#include "platform/ui/TControl.h"
#include "platform/ui/VirtualKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {
TForm *formOf(const QWidget *w)
{
    return w ? dynamic_cast<TForm *>(w->window()) : nullptr;
}

// The controls that hold w, innermost first, up to (not including) the form.
std::vector<TControl *> controlChain(TControl *control)
{
    std::vector<TControl *> chain;
    for (QWidget *w = control ? control->widget() : nullptr; w && !w->isWindow(); w = w->parentWidget())
        if (auto *c = dynamic_cast<TControl *>(w))
            chain.push_back(c);
    return chain;
}

// The application's child, so it goes with the application; a host that makes another
// application later gets a router of its own.
QPointer<InputRouter> &theRouter()
{
    static QPointer<InputRouter> router;
    return router;
}
} // namespace

InputRouter *InputRouter::current()
{
    InputRouter *router = theRouter();
    return router && router->parent() == QCoreApplication::instance() ? router : nullptr;
}

InputRouter &InputRouter::instance()
{
    if (InputRouter *router = current())
        return *router;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        qFatal("InputRouter: controls need a running application");
    // Before the first control: Qt keeps the interface it makes for a widget.
    accessibility::install();
    auto *router = new InputRouter(app);
    theRouter() = router;
    app->installEventFilter(router);
    if (auto *gui = qobject_cast<QApplication *>(app))
        QObject::connect(gui, &QApplication::focusChanged, router, &InputRouter::focusChanged);
    return *router;
}

InputRouter::InputRouter(QObject *parent) : QObject(parent) {}

TControl *InputRouter::lastFocused(const QWidget *window) const
{
    const auto it = lastFocused_.find(window);
    return it == lastFocused_.end() ? nullptr : it->second;
}

void InputRouter::forget(const TControl *control)
{
    for (auto it = lastFocused_.begin(); it != lastFocused_.end();) {
        if (it->second == control || it->first == control->widget())
            it = lastFocused_.erase(it);
        else
            ++it;
    }
}

bool InputRouter::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // Our own re-delivery, and Qt passing an unused key on to the parents, go their way.
    if (event == resending_ || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    // Keys in the menu bar belong to the menu's own loop, as they do on the original desktop.
    if (!formOf(target) || qobject_cast<QMenuBar *>(target))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::KeyRelease) {
        // Alt pressed and released on its own opens the menu bar, as F10 does.
        if (key->key() == Qt::Key_Alt && altAlone_ && altWindow_ == target->window() && !key->isAutoRepeat()) {
            altAlone_ = false;
            TForm *form = formOf(target);
            dispatch::guarded([&] { form->dispatchSysCommand(SC_KEYMENU, 0); });
            return true;
        }
        return false;
    }
    return routeKeyPress(target, key);
}

namespace {

// The key-down events in the toolkit's order: the menu first (its shortcuts work wherever
// the focus is), then the form's key preview, then the control. False when the key ends
// here: a shortcut took it, a handler set it to 0, or an error in a handler ended it (as it
// ends the message that carried it).
bool raiseKeyDown(TForm *form, TControl *control, quint16 &vk, TShiftState shift)
{
    const quint16 original = vk;
    bool stop = true;
    dispatch::guarded([&] {
        if (vk != 0 && form->isShortCut(vk, shift))
            return;
        if (vk != 0 && form->keyPreview())
            form->keyDown(vk, shift);
        if (vk != 0 && control)
            control->keyDown(vk, shift);
        stop = false;
    });
    return !stop && !(original != 0 && vk == 0);
}

// The key-press events, the form's preview first: the character they leave, null when a
// handler dropped it or failed.
QChar raiseKeyPress(TForm *form, TControl *control, QChar ch)
{
    bool failed = true;
    dispatch::guarded([&] {
        if (form->keyPreview())
            form->keyPress(ch);
        if (!ch.isNull() && control)
            control->keyPress(ch);
        failed = false;
    });
    return failed ? QChar() : ch;
}

// The window menu's keys: F10 opens the menu bar, Alt+F4 closes, Alt+letter picks the menu
// with that accelerator. Whether the key was one of them.
bool windowMenuKey(TForm *form, quint16 vk, TShiftState shift)
{
    if (vk == VK_F10 && !shift.contains(ssCtrl) && !shift.contains(ssShift)) {
        dispatch::guarded([&] { form->dispatchSysCommand(SC_KEYMENU, 0); });
        return true;
    }
    if (shift.keys() != TShiftState(ssAlt))
        return false;
    if (vk == VK_F4) {
        dispatch::guarded([&] { form->dispatchSysCommand(SC_CLOSE, 0); });
        return true;
    }
    if (vk >= '0' && vk <= 'Z') {
        dispatch::guarded([&] { form->dispatchSysCommand(SC_KEYMENU, QChar(vk).toLower().unicode()); });
        return true;
    }
    return false;
}

} // namespace

bool InputRouter::routeKeyPress(QWidget *target, QKeyEvent *event)
{
    TForm *form = formOf(target);
    const Qt::KeyboardModifiers mods = event->modifiers();
    altAlone_ = event->key() == Qt::Key_Alt;
    altWindow_ = target->window();

    const quint16 originalVk = virtualKeyFromQt(event->key(), mods);
    const TShiftState shift = shiftStateFromQt(mods);
    TControl *control = TControl::fromWidget(target);
    TControl *keyControl = control ? control->keyTarget() : nullptr;
    if (keyControl == form)
        keyControl = nullptr;

    quint16 vk = originalVk;
    if (!raiseKeyDown(form, keyControl, vk, shift)) {
        event->accept();
        return true;
    }
    const QChar originalCh = keyCharFromQt(*event);
    const QChar ch = originalCh.isNull() ? originalCh : raiseKeyPress(form, keyControl, originalCh);
    if (windowMenuKey(form, vk, shift)) {
        event->accept();
        return true;
    }
    if (!originalCh.isNull() && ch.isNull()) {
        // A dropped character types nothing, and for Enter, Esc, Tab and Backspace the
        // character is the key's whole action.
        event->accept();
        return true;
    }
    if (vk == originalVk && ch == originalCh) {
        // Delivered from here: a key the target leaves unused travels on to its parents
        // as this same event, and none of them may route it again. It has been through
        // the whole chain when deliver returns, so Qt must not pass it on once more.
        deliver(target, event);
        event->accept();
        return true;
    }

    // A handler changed the key or the character: the control handles the new one.
    const int qtKey = vk == originalVk ? event->key() : qtKeyFromVirtualKey(vk);
    QKeyEvent changed(QEvent::KeyPress, qtKey, mods, ch.isNull() ? QString() : QString(ch),
                      event->isAutoRepeat(), static_cast<quint16>(event->count()));
    deliver(target, &changed);
    event->setAccepted(changed.isAccepted());
    return true;
}

void InputRouter::paste(QLineEdit &edit, QClipboard::Mode mode)
{
    if (edit.isReadOnly())
        return;
    TForm *form = formOf(&edit);
    TControl *control = TControl::fromWidget(&edit);
    TControl *keyControl = control ? control->keyTarget() : nullptr;
    if (keyControl == form)
        keyControl = nullptr;
    QString typed;
    for (const QChar ch : QGuiApplication::clipboard()->text(mode)) {
        if (ch.category() == QChar::Other_Control)
            continue;
        const QChar left = form ? raiseKeyPress(form, keyControl, ch) : ch;
        if (!left.isNull())
            typed += left;
    }
    if (!typed.isEmpty())
        edit.insert(typed);
}

bool InputRouter::pasteSelection(QLineEdit &edit, const QMouseEvent &event, const std::function<bool()> &mayEdit)
{
    if (event.button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
        return false;
    if (mayEdit())
        paste(edit, QClipboard::Selection);
    return true;
}

void InputRouter::deliver(QWidget *target, QKeyEvent *event)
{
    const QEvent *previous = resending_;
    resending_ = event;
    QCoreApplication::sendEvent(target, event);
    resending_ = previous;
}

void InputRouter::focusChanged(QWidget * /*old*/, QWidget *now)
{
    // The toolkit's enter and exit events follow the form's active control: a box or
    // another window taking the focus for a while changes nothing, and coming back to
    // the same control raises nothing.
    if (switching_)
        return;
    TForm *form = formOf(now);
    if (!form)
        return;
    TControl *current = TControl::fromWidget(now);
    if (current == form || !current)
        return;
    TControl *previous = lastFocused(form);
    if (current == previous)
        return;

    const auto oldChain = controlChain(previous);
    auto contains = [](const std::vector<TControl *> &chain, TControl *c) {
        return std::find(chain.begin(), chain.end(), c) != chain.end();
    };
    switching_ = true;
    for (TControl *c : oldChain)
        if (!contains(controlChain(current), c))
            dispatch::guarded([&] { c->doExit(); });
    switching_ = false;
    // An exit handler may have moved the focus elsewhere, or kept it where it was (a
    // value that does not store); the enter events belong to where it ended up.
    if (QWidget *f = QApplication::focusWidget(); f && formOf(f) == form) {
        TControl *actual = TControl::fromWidget(f);
        current = actual == form ? nullptr : actual;
    }
    if (!current || current == previous)
        return;
    lastFocused_[form] = current;
    const auto newChain = controlChain(current);
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
        if (!contains(oldChain, *it))
            dispatch::guarded([&] { (*it)->doEnter(); });
    // An enter handler that hands the focus on leaves Qt telling the reader of the control
    // that handed it, after the move: the reader hears where the focus is once it is done.
    if (QApplication::focusWidget() != now)
        accessibility::announceFocusLater();
}
