// SPDX-License-Identifier: MIT
#include "platform/ui/Form.h"

#include "platform/core/Dispatch.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GTDBForm.h"
#include "platform/ui/InputRouter.h"
#include "platform/ui/Menus.h"
#include "platform/win/Window.h"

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

int extent(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, 0, MaxExtent));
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
    return QRect(requestedPos_.value_or(frameGeometry().topLeft()), innerSize_ + frameSize());
}

void TForm::applyInnerSize(QSize size)
{
    innerSize_ = size;
    if (this->size() != size || minimumSize() != size || maximumSize() != size)
        setFixedSize(size);
}

QSize TForm::frameSize() const
{
    // From the window itself: while a resize is on its way the widget's own sizes do
    // not agree with each other.
    const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

void TForm::setBounds(int left, int top, int width, int height)
{
    const QSize frame = frameSize();
    qint64 clientH = qint64(height) - frame.height() - menuHeight();
    if (sizer_)
        clientH = std::max<qint64>(clientH, GTDBForm::MinimumClientHeight);
    const QSize inner(extent(qint64(width) - frame.width()), extent(std::max<qint64>(0, clientH) + menuHeight()));
    applyInnerSize(inner);
    const QPoint pos(position(left), position(top));
    if (boundsRect().topLeft() != pos) {
        move(pos);
        if (isVisible())
            requestedPos_ = pos;
    }
    layoutChrome();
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
            selectNext(activeControl(), msg.wParam == 0, true);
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
}

void TForm::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    // The window system answered the move asked for (or moved the window itself).
    if (requestedPos_ && (frameGeometry().topLeft() == *requestedPos_ || event->spontaneous()))
        requestedPos_.reset();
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
    selectNext(activeControl(), next, true);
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
