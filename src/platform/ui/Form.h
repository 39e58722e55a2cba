// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/TControl.h"
#include "platform/win/Messages.h"

#include <QDialog>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <optional>

class QMenuBar;
class QWindow;
class GTDBForm;
class TMainMenu;
class TXPMenu;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TComponent *sender, TCloseAction &action)>;
using TCloseQueryEvent = std::function<void(TComponent *sender, bool &canClose)>;

// WM_MOVE: the new position of the client area on the screen.
struct TWMMove {
    UINT msg = WM_MOVE;
    int xPos = 0;
    int yPos = 0;
    LRESULT result = 0;
};

// WM_SYSCOMMAND: cmdType is the SC_ value (compare cmdType & 0xFFF0); for SC_KEYMENU
// key is the character typed with Alt, 0 for F10 or Alt alone.
struct TWMSysCommand {
    UINT msg = WM_SYSCOMMAND;
    WPARAM cmdType = 0;
    int key = 0;
    LRESULT result = 0;
};

// The toolkit's form on a dialog: a fixed single border (only the program sizes it),
// the window menu with close and help buttons, a menu bar on top and the client area
// under it where the controls sit at their design positions.
//
// A form builds its design in its constructor; afterConstruction() then runs the
// creation code (the sizer's GTOnCreate or onCreate). Whoever makes the form calls it
// once, after the constructor; later calls do nothing.
class TForm : public QDialog, public TWinControl {
public:
    explicit TForm(TComponent *owner);
    ~TForm() override;
    DURF_CLASS_NAME(TForm)
    DURF_CONTROL

    void afterConstruction();
    bool created() const { return created_; }

    QWidget *clientWidget() const override { return client_; }
    // The outer rectangle of the window, frame included, on the screen. A window manager's
    // frame is part of it, as the original desktop's border is: it comes out of the client
    // area, never on top of the size the program gave.
    QRect boundsRect() const override;
    void setBounds(int left, int top, int width, int height) override;
    void setClientWidth(int value);
    void setClientHeight(int value);
    QString caption() const override;
    void setCaption(const QString &caption) override;
    // Who or what the window is about (the taxpayer whose return is open): told to a screen
    // reader with the caption as the window's name; the caption itself stays as it is.
    const QString &titleDetail() const { return titleDetail_; }
    void setTitleDetail(const QString &detail);
    // The native window; what PostMessage and ShowWindow take.
    HWND handle();
    // The window that owns this one whenever it is shown (on Windows the suite's own main
    // window: the system keeps the form above it); 0 for none. Where windows have no
    // owners, nothing.
    void setOwnerWindow(HWND owner) { ownerWindow_ = owner; }

    TMainMenu *menu() const { return menu_; }
    void setMenu(TMainMenu *menu);
    TXPMenu *menuPainter() const { return menuPainter_; }
    void setMenuPainter(TXPMenu *painter) { menuPainter_ = painter; }
    GTDBForm *sizer() const { return sizer_; }
    void setSizer(GTDBForm *sizer) { sizer_ = sizer; }
    QMenuBar *menuBar() const { return menuBar_; }

    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on) { keyPreview_ = on; }
    // The control that has (or, while the form is inactive, will get back) the focus.
    TControl *activeControl() const;
    void setActiveControl(TControl *control);
    // Where Tab and Enter go on from: the active control, or the control the keyboard last
    // went to when its enter handler handed the focus on and the focus is still there.
    TControl *tabPosition() const;
    // That control while the focus is still where it handed it; null otherwise.
    TControl *handedFrom() const;
    bool active() const { return isActiveWindow(); }

    int showModal();
    // Asks onCloseQuery, runs onClose (through the sizer) and hides the form as the
    // close action says. An error in a handler keeps the form open; it is reported
    // once and goes no further.
    void close();
    bool modal() const { return modal_; }
    int modalResult() const { return modalResult_; }
    void setModalResult(int result);

    TNotifyEvent onCreate;
    TNotifyEvent onShow;
    TNotifyEvent onActivate;
    TNotifyEvent onDeactivate;
    TNotifyEvent onResize;
    TCloseEvent onClose;
    TCloseQueryEvent onCloseQuery;

    // Key preview goes through the sizer when one is attached.
    void keyDown(quint16 &key, TShiftState shift) override;
    // A menu shortcut: runs the item's click and returns true when it takes the key.
    bool isShortCut(quint16 key, TShiftState shift);

    // Message handlers; a form overrides them and calls defaultHandler for the
    // standard handling.
    virtual void wmMove(TWMMove &msg);
    virtual void wmSysCommand(TWMSysCommand &msg);
    void defaultHandler(TWMMove &msg);
    void defaultHandler(TWMSysCommand &msg);
    // Runs the system-command hook; an error in it keeps the form as it is, the
    // command is not carried out and the error is reported once.
    void dispatchSysCommand(WPARAM command, int key = 0);

    // Lays out menu bar and client area after a size change (also called by the menu).
    void layoutChrome();

protected:
    virtual void doCreate();
    virtual void doShow();
    virtual void doActivate();
    virtual void doClose(TCloseAction &action);
    virtual void doResize();

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void reject() override;
    void applyColor() override;

private:
    void handleMessage(TMessageEvent &msg);
    void selectNextFromTabPosition(bool forward);
    // F10 and Escape: the menu bar, once it has no item active, gives the focus back.
    void leaveMenuBarLater();
    void clientSizeMaybeChanged();
    int menuHeight() const;
    // The size the program gave the window; it cannot be resized otherwise.
    void applyInnerSize(QSize size);
    // The window manager's frame around the client area, as it reports it; none without
    // a manager, and none until it has framed the window.
    QMargins frameMargins() const;
    // Where the frame's top-left corner stands.
    QPoint framePosition() const;
    // A window manager frames a window only once it is mapped, and may change the frame
    // later: the bounds asked for before are applied again under the frame it reports.
    void fitFrame();

    // First, because making the client area below already sends events to the form.
    bool destroying_ = false;
    QWidget *client_;
    QMenuBar *menuBar_ = nullptr;
    TMainMenu *menu_ = nullptr;
    TXPMenu *menuPainter_ = nullptr;
    GTDBForm *sizer_ = nullptr;
    QString caption_;
    QString titleDetail_;
    QPointer<QWidget> tabPosition_;
    QPointer<QWidget> handedTo_;
    QPointer<QWidget> beforeMenu_;
    QSize lastClientSize_;
    QSize innerSize_;
    QSize outerSize_;
    // The frame the window's current geometry was asked for under.
    QMargins assumedFrame_;
    QPointer<QWindow> watchedWindow_;
    std::optional<QPoint> requestedPos_;
    // Where the program last put the frame's corner, or the user moved it since.
    QPoint placedAt_;
    HWND ownerWindow_ = 0;
    bool keyPreview_ = false;
    bool created_ = false;
    bool modal_ = false;
    int modalResult_ = 0;
};
