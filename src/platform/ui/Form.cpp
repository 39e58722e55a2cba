// SPDX-License-Identifier: MIT
#include "platform/ui/Form.h"

#include "platform/core/Dispatch.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GTDBForm.h"
#include "platform/ui/InputRouter.h"
#include "platform/ui/Menus.h"
#include "platform/win/NativeWindow.h"
#include "platform/win/Window.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QWhatsThis>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace {

// Sizes end where a widget's do, positions as far out: no edge the window reports (a
// position plus a size) leaves the int range, whatever a program asks for.
constexpr qint64 MaxExtent = QWIDGETSIZE_MAX;

// The window's own size inside a frame: the whole window, frame included, stays in range.
int innerExtent(qint64 value, int frame)
{
    return static_cast<int>(std::clamp<qint64>(value, 0, MaxExtent - frame));
}

int position(int value)
{
    return static_cast<int>(std::clamp<qint64>(value, -MaxExtent, MaxExtent));
}

int toInt(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

TForm::TForm(TComponent *owner) : QDialog(nullptr), TWinControl(owner, this), client_(new QWidget(this))
{
    // A single fixed border with the window menu, its close button and the help button;
    // no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    setSizeGripEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    client_->setObjectName(QStringLiteral("client"));
    // The control a hand-off came from stays the tab position only while the focus is where
    // it was handed; any other move ends that.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now != handedTo_ && now != tabPosition_) {
            tabPosition_ = nullptr;
            handedTo_ = nullptr;
        }
    });
    // The native window first: where the window system knows the frame before the window is
    // shown, the first bounds are already laid out under it.
    create();
    applyInnerSize(size());
    layoutChrome();
}

TForm::~TForm()
{
    // Owned components (controls, sizer, menus) go while the form is still whole; what
    // their going changes on the window raises no more events.
    destroying_ = true;
    destroyComponents();
    sizer_ = nullptr;
    menu_ = nullptr;
    menuPainter_ = nullptr;
}

void TForm::afterConstruction()
{
    if (created_)
        return;
    created_ = true;
    // An error in the creation code is reported; the form is created all the same.
    dispatch::guarded([this] { doCreate(); });
}

QRect TForm::boundsRect() const
{
    // A shown window takes a new geometry when the window system gets round to it; the
    // program sees the one it asked for at once, as it would on the original desktop.
    return QRect(requestedPos_.value_or(framePosition()), outerSize_);
}

QMargins TForm::frameMargins() const
{
    // From the window itself: while a resize or a new frame is on its way the widget's own
    // sizes do not agree with each other.
    return windowHandle() ? windowHandle()->frameMargins() : QMargins();
}

QPoint TForm::framePosition() const
{
    const QMargins m = frameMargins();
    return geometry().topLeft() - QPoint(m.left(), m.top());
}

void TForm::applyInnerSize(QSize size)
{
    innerSize_ = size;
    assumedFrame_ = frameMargins();
    outerSize_ = size.grownBy(assumedFrame_);
    if (this->size() != size || minimumSize() != size || maximumSize() != size)
        setFixedSize(size);
}

void TForm::setBounds(int left, int top, int width, int height)
{
    const QMargins frame = frameMargins();
    const int frameW = frame.left() + frame.right();
    const int frameH = frame.top() + frame.bottom();
    const qint64 clientH = std::max<qint64>(qint64(height) - frameH - menuHeight(),
                                            sizer_ ? GTDBForm::MinimumClientHeight : 0);
    const QSize inner(innerExtent(qint64(width) - frameW, frameW), innerExtent(clientH + menuHeight(), frameH));
    applyInnerSize(inner);
    const QPoint pos(position(left), position(top));
    placedAt_ = pos;
    if (boundsRect().topLeft() != pos) {
        // The client area goes where the frame leaves it, so that the frame's corner lands on pos.
        setGeometry(QRect(pos + QPoint(frame.left(), frame.top()), innerSize_));
        if (isVisible())
            requestedPos_ = pos;
    }
    layoutChrome();
}

void TForm::fitFrame()
{
    if (destroying_ || frameMargins() == assumedFrame_)
        return;
    // The new frame's corner goes where the program (or the user) put the window, whatever
    // the manager made of it while it did not know the frame yet.
    requestedPos_.reset();
    setBounds(placedAt_.x(), placedAt_.y(), outerSize_.width(), outerSize_.height());
}

void TForm::setClientWidth(int value)
{
    const QRect r = boundsRect();
    setBounds(r.left(), r.top(), toInt(qint64(r.width()) - clientWidth() + value), r.height());
}

void TForm::setClientHeight(int value)
{
    const QRect r = boundsRect();
    setBounds(r.left(), r.top(), r.width(), toInt(qint64(r.height()) - clientHeight() + value));
}

QString TForm::caption() const
{
    return caption_;
}

void TForm::setCaption(const QString &caption)
{
    caption_ = caption;
    setWindowTitle(caption);
}

void TForm::setTitleDetail(const QString &detail)
{
    if (titleDetail_ == detail)
        return;
    titleDetail_ = detail;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

TControl *TForm::handedFrom() const
{
    if (tabPosition_ && handedTo_ && QApplication::focusWidget() == handedTo_)
        return TControl::fromWidget(tabPosition_);
    return nullptr;
}

TControl *TForm::tabPosition() const
{
    TControl *from = handedFrom();
    return from ? from : activeControl();
}

void TForm::selectNextFromTabPosition(bool forward)
{
    TControl *next = findNextControl(tabPosition(), forward, true);
    if (!next)
        return;
    next->setFocus();
    // A control that hands the focus on as it gets it stays the place the keys go on from,
    // so the next Tab reaches the control after it instead of coming back to it.
    QWidget *now = QApplication::focusWidget();
    const bool handed = now && now != next->widget() && now->window() == this;
    tabPosition_ = handed ? next->widget() : nullptr;
    handedTo_ = handed ? now : nullptr;
}

void TForm::leaveMenuBarLater()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!menuBar_ || !menuBar_->hasFocus() || menuBar_->activeAction())
                return;
            QWidget *back = beforeMenu_;
            if (!back || back->window() != this || !back->isVisible()) {
                TControl *c = activeControl();
                back = c ? c->widget() : nullptr;
            }
            if (back)
                back->setFocus(Qt::MenuBarFocusReason);
        },
        Qt::QueuedConnection);
}

HWND TForm::handle()
{
    return winId();
}

void TForm::setMenu(TMainMenu *menu)
{
    menu_ = menu;
    if (destroying_)
        return;
    if (!menuBar_) {
        menuBar_ = new QMenuBar(this);
        menuBar_->setNativeMenuBar(false);
        menuBar_->installEventFilter(this);
        // A command chosen from the bar leaves it: the keys go back where they were.
        QObject::connect(menuBar_, &QMenuBar::triggered, this, [this] { leaveMenuBarLater(); });
    }
    const int clientW = clientWidth();
    const int clientH = clientHeight();
    if (menu)
        menu->buildInto(menuBar_);
    else
        menuBar_->clear();
    menuBar_->setVisible(menu != nullptr);
    // The client area keeps its size; the window grows by the bar.
    applyInnerSize(QSize(clientW, clientH + menuHeight()));
    layoutChrome();
}

int TForm::menuHeight() const
{
    if (!menuBar_ || !menu_)
        return 0;
    return menuBar_->sizeHint().height();
}

void TForm::layoutChrome()
{
    const int mh = menuHeight();
    if (menuBar_)
        menuBar_->setGeometry(0, 0, innerSize_.width(), mh);
    client_->setGeometry(0, mh, innerSize_.width(), std::max(0, innerSize_.height() - mh));
    clientSizeMaybeChanged();
}

void TForm::clientSizeMaybeChanged()
{
    if (destroying_ || client_->size() == lastClientSize_)
        return;
    lastClientSize_ = client_->size();
    realign();
    dispatch::guarded([this] { doResize(); });
}

TControl *TForm::activeControl() const
{
    if (QWidget *f = QApplication::focusWidget(); f && f->window() == this) {
        TControl *c = TControl::fromWidget(f);
        if (c && c != this)
            return c;
    }
    return InputRouter::instance().lastFocused(this);
}

void TForm::setActiveControl(TControl *control)
{
    if (!control)
        return;
    if (isVisible())
        control->setFocus();
    else
        control->widget()->setFocus(Qt::OtherFocusReason); // taken up when the form shows
}

int TForm::showModal()
{
    modal_ = true;
    modalResult_ = mrNone;
    exec();
    modal_ = false;
    return modalResult_;
}

void TForm::close()
{
    TCloseAction action = caNone;
    dispatch::guarded([&] {
        bool canClose = true;
        if (onCloseQuery)
            onCloseQuery(this, canClose);
        if (!canClose)
            return;
        TCloseAction wanted = caHide;
        doClose(wanted);
        action = wanted;
    });
    // A handler that failed or said caNone keeps the form as it is.
    if (action == caNone) {
        modalResult_ = mrNone;
        return;
    }
    if (modal_) {
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
        done(modalResult_);
    } else {
        hide();
    }
}

void TForm::setModalResult(int result)
{
    modalResult_ = result;
    if (modal_ && result != mrNone)
        close();
}

void TForm::keyDown(quint16 &key, TShiftState shift)
{
    if (sizer_)
        sizer_->formKeyDown(key, shift);
    else
        TWinControl::keyDown(key, shift);
}

bool TForm::isShortCut(quint16 key, TShiftState shift)
{
    return menu_ && menu_->isShortCut(key, shift);
}

void TForm::wmMove(TWMMove &msg)
{
    defaultHandler(msg);
}

void TForm::wmSysCommand(TWMSysCommand &msg)
{
    defaultHandler(msg);
}

void TForm::defaultHandler(TWMMove &msg)
{
    // The position is already recorded by the window itself.
    msg.result = 0;
}

void TForm::defaultHandler(TWMSysCommand &msg)
{
    switch (msg.cmdType & 0xFFF0) {
    case SC_CLOSE:
        close();
        break;
    case SC_KEYMENU:
        if (menuBar_ && menu_) {
            const auto actions = menuBar_->actions();
            QAction *pick = nullptr;
            for (QAction *a : actions) {
                if (!a->isVisible() || !a->isEnabled())
                    continue;
                if (msg.key == 0) {
                    pick = a;
                    break;
                }
                const QString text = a->text();
                const qsizetype amp = text.indexOf(QLatin1Char('&'));
                if (amp >= 0 && amp + 1 < text.size() && text.at(amp + 1).toLower() == QChar(msg.key).toLower()) {
                    pick = a;
                    break;
                }
            }
            if (pick) {
                if (QWidget *f = QApplication::focusWidget(); f && f != menuBar_ && f->window() == this)
                    beforeMenu_ = f;
                menuBar_->setFocus(Qt::MenuBarFocusReason);
                menuBar_->setActiveAction(pick);
            }
        }
        break;
    case SC_CONTEXTHELP:
        if (!QWhatsThis::inWhatsThisMode())
            QWhatsThis::enterWhatsThisMode();
        break;
    default:
        // Sizing, moving, minimising and maximising are not offered by this window.
        break;
    }
    msg.result = 0;
}

void TForm::dispatchSysCommand(WPARAM command, int key)
{
    TWMSysCommand msg;
    msg.cmdType = command;
    msg.key = key;
    dispatch::guarded([&] { wmSysCommand(msg); });
}

void TForm::doCreate()
{
    if (sizer_)
        sizer_->formCreated();
    else if (onCreate)
        onCreate(this);
}

void TForm::doShow()
{
    if (sizer_)
        sizer_->formShow();
    else if (onShow)
        onShow(this);
}

void TForm::doActivate()
{
    if (sizer_)
        sizer_->formActivated();
    else if (onActivate)
        onActivate(this);
}

void TForm::doClose(TCloseAction &action)
{
    if (sizer_)
        sizer_->formClose(action);
    else if (onClose)
        onClose(this, action);
}

void TForm::doResize()
{
    if (sizer_)
        sizer_->clientResized();
    if (onResize)
        onResize(this);
}

bool TForm::event(QEvent *event)
{
    if (destroying_)
        return QDialog::event(event);
    if (event->type() == TMessageEvent::eventType()) {
        auto *msg = static_cast<TMessageEvent *>(event);
        dispatch::guarded([&] { handleMessage(*msg); });
        return true;
    }
    switch (event->type()) {
    case QEvent::WindowActivate:
        dispatch::guarded([this] { doActivate(); });
        break;
    case QEvent::WindowDeactivate:
        dispatch::guarded([this] {
            if (onDeactivate)
                onDeactivate(this);
        });
        break;
    case QEvent::ShowToParent:
        // Sent once the window system has shown the window. Qt gives a window shown on
        // Windows an owner of its own windows only, none for the suite's: that one is given
        // again after each showing.
        if (ownerWindow_)
            native::setWindowOwner(winId(), ownerWindow_);
        break;
    case QEvent::EnterWhatsThisMode:
        // The title bar's help button; the mode itself announces its start to every
        // window again, which is no new command.
        if (!QWhatsThis::inWhatsThisMode()) {
            dispatchSysCommand(SC_CONTEXTHELP);
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void TForm::handleMessage(TMessageEvent &msg)
{
    switch (msg.msg) {
    case WM_NEXTDLGCTL:
        if (msg.lParam == 0) {
            selectNextFromTabPosition(msg.wParam == 0);
        } else if (QWidget *w = widgetFromHandle(static_cast<HWND>(msg.wParam))) {
            if (TControl *c = TControl::fromWidget(w))
                c->setFocus();
        }
        break;
    case WM_SYSCOMMAND:
        dispatchSysCommand(msg.wParam, static_cast<int>(msg.lParam));
        break;
    case WM_CLOSE:
        dispatchSysCommand(SC_CLOSE);
        break;
    case WM_MOVE: {
        TWMMove move;
        move.xPos = GET_X_LPARAM(msg.lParam);
        move.yPos = GET_Y_LPARAM(msg.lParam);
        wmMove(move);
        msg.result = move.result;
        break;
    }
    default:
        break;
    }
}

void TForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (windowHandle() && windowHandle() != watchedWindow_) {
        watchedWindow_ = windowHandle();
        watchedWindow_->installEventFilter(this);
    }
    if (!event->spontaneous())
        dispatch::guarded([this] { doShow(); });
}

void TForm::closeEvent(QCloseEvent *event)
{
    // The title bar's close button and Alt+F4 are the window menu's close command; the
    // form closes (or not) through its own close handling.
    event->ignore();
    dispatchSysCommand(SC_CLOSE);
}

void TForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutChrome();
    dispatch::guarded([this] { fitFrame(); });
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    // The window manager's frame is known once the window is mapped, which only its
    // native window hears of when nothing else about it changed.
    if (watched == watchedWindow_ && event->type() == QEvent::Expose)
        dispatch::guarded([this] { fitFrame(); });
    if (watched == menuBar_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        leaveMenuBarLater();
    return QDialog::eventFilter(watched, event);
}

void TForm::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    // The window system answered the move asked for (or moved the window itself).
    if (requestedPos_ && (framePosition() == *requestedPos_ || event->spontaneous()))
        requestedPos_.reset();
    // A move that comes with a new frame is the manager's framing, not a place of the user's.
    if (event->spontaneous() && frameMargins() == assumedFrame_)
        placedAt_ = framePosition();
    dispatch::guarded([this] { fitFrame(); });
    TWMMove msg;
    const QPoint client = geometry().topLeft() + QPoint(0, menuHeight());
    msg.xPos = client.x();
    msg.yPos = client.y();
    dispatch::guarded([&] { wmMove(msg); });
}

void TForm::keyPressEvent(QKeyEvent *event)
{
    // Not the dialog's handling: Esc and Enter mean nothing to a form without buttons.
    QWidget::keyPressEvent(event);
}

bool TForm::focusNextPrevChild(bool next)
{
    if (tabOrderList().empty())
        return QDialog::focusNextPrevChild(next);
    selectNextFromTabPosition(next);
    return true;
}

void TForm::reject()
{
    close();
}

void TForm::applyColor()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(color()));
    setPalette(p);
    setAutoFillBackground(true);
}
