// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Component.h"
#include "platform/db/DbTypes.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/VirtualKeys.h"

#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class QWidget;
class TWinControl;

// A control class derives from its Qt widget and from TControl, and both have members
// such as width(), font(), setVisible() and setFocus(). This brings the toolkit's
// meaning to the front; put it in the public part of every control class.
#define DURF_CONTROL                                                                          \
    using TControl::parent;                                                                   \
    using TControl::setParent;                                                                \
    using TControl::width;                                                                    \
    using TControl::height;                                                                   \
    using TControl::font;                                                                     \
    using TControl::setFont;                                                                  \
    using TControl::setVisible;                                                               \
    using TControl::show;                                                                     \
    using TControl::hide;                                                                     \
    using TControl::setEnabled;                                                               \
    using TControl::setFocus;                                                                 \
    using TControl::repaint;                                                                  \
    using TControl::setTabOrder;                                                              \
    using TControl::text;                                                                     \
    using TControl::setText;                                                                  \
    using TControl::accessibleName;                                                           \
    using TControl::setAccessibleName;

using TNotifyEvent = std::function<void(TComponent *sender)>;
// Key is the virtual-key code; setting it to 0 stops what follows.
using TKeyEvent = std::function<void(TComponent *sender, quint16 &key, TShiftState shift)>;
// Setting the character to QChar(0) drops it.
using TKeyPressEvent = std::function<void(TComponent *sender, QChar &key)>;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
// Fields and controls share one alignment type; controls use its values bare.
using enum TAlignment;

// The toolkit's properties and events of a visual control. Every control class is its
// Qt widget and a TControl at once (class TPanel : public QFrame, public TControl) and
// passes itself as `self`; the QWidget part is complete by then because it comes first.
// Positions are design pixels relative to the parent's client area; no Qt layouts.
class TControl : public TComponent {
public:
    TControl(TComponent *owner, QWidget *self);
    ~TControl() override;

    virtual QWidget *widget() const { return widget_; }
    // The nearest control that is w or holds w (inner widgets of a control count as
    // the control); null when w belongs to no control.
    static TControl *fromWidget(const QWidget *w);

    TWinControl *parent() const { return parent_; }
    void setParent(TWinControl *parent);

    int left() const { return boundsRect().left(); }
    int top() const { return boundsRect().top(); }
    int width() const { return boundsRect().width(); }
    int height() const { return boundsRect().height(); }
    void setLeft(int value);
    void setTop(int value);
    void setWidth(int value);
    void setHeight(int value);
    // The outer rectangle in the parent's client coordinates (a form: on the screen).
    virtual QRect boundsRect() const;
    virtual void setBounds(int left, int top, int width, int height);
    void setBoundsRect(const QRect &rect) { setBounds(rect.left(), rect.top(), rect.width(), rect.height()); }
    virtual int clientWidth() const;
    virtual int clientHeight() const;
    QRect clientRect() const { return QRect(0, 0, clientWidth(), clientHeight()); }

    TAlign align() const { return align_; }
    void setAlign(TAlign align);

    TColor color() const { return color_; }
    void setColor(TColor color);

    // Changing the font through this reference applies it and ends parentFont.
    TFont &font() { return font_; }
    const TFont &font() const { return font_; }
    void setFont(const TFont &font) { font_.assign(font); }
    bool parentFont() const { return parentFont_; }
    void setParentFont(bool on);

    virtual QString caption() const { return caption_; }
    virtual void setCaption(const QString &caption);
    QString text() const { return caption(); }
    void setText(const QString &text) { setCaption(text); }

    // What a screen reader announces for the control: the name given here, or else the
    // caption without the blanks the design pads it with. A control with neither (an edit,
    // a grid, a picture button) needs one given.
    QString accessibleName() const;
    void setAccessibleName(const QString &name);

    // The control's own flag (whether it shows also depends on its parents); for a
    // window, whether it is shown.
    bool visible() const;
    void setVisible(bool on);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    bool enabled() const;
    void setEnabled(bool on);
    bool tabStop() const { return tabStop_; }
    virtual void setTabStop(bool on);
    // Position among the parent's controls in tab order; -1 without a parent.
    int tabOrder() const;
    void setTabOrder(int order);
    void setHint(const QString &hint);

    // Shown, enabled, and every parent up to the window as well.
    virtual bool canFocus() const;
    virtual void setFocus();
    virtual bool focused() const;
    void invalidate();
    virtual void repaint();

    TNotifyEvent onEnter;
    TNotifyEvent onExit;
    TNotifyEvent onClick;
    TKeyEvent onKeyDown;
    TKeyPressEvent onKeyPress;

    // The control whose key events this one raises: itself, or for an inner editor the
    // control it edits for (the grid's cell editor reports keys as the grid).
    virtual TControl *keyTarget() { return this; }
    // Raise the events (the key router and the controls call these).
    virtual void keyDown(quint16 &key, TShiftState shift);
    virtual void keyPress(QChar &key);
    virtual void doEnter();
    virtual void doExit();
    virtual void click();

    // The parent's font came through; a control with parentFont takes it.
    void parentFontChanged(const TFont &parentFont);

protected:
    // When the font reaches the widget. A widget that lays its text out again in every font
    // it is given (an edit) loads each of them, while the design gives a font and the sizer
    // scales it before the control is first seen, and a control on a page behind may never
    // be: such a widget takes its font only while shown, and its show and paint events call
    // showPendingFont.
    enum class FontTiming { Now, WhenShown };
    TControl(TComponent *owner, QWidget *self, FontTiming timing);
    void showPendingFont();

    // Sets the colour a control starts with, without marking it as chosen.
    void initColor(TColor color) { color_ = color; }
    // Hooks for subclasses whose widget shows colour or font in its own way.
    virtual void applyColor();
    virtual void applyFont();
    // After the bounds changed (for realigning and for subclasses).
    virtual void boundsChanged() {}

private:
    friend class TWinControl;
    void fontChanged();
    void applyAccessibleName();

    QWidget *widget_;
    TWinControl *parent_ = nullptr;
    QString caption_;
    QString accessibleName_;
    TColor color_ = clBtnFace;
    TFont font_;
    bool parentFont_ = true;
    bool applyingParentFont_ = false;
    bool fontWhenShown_ = false;
    bool fontPending_ = false;
    bool tabStop_ = false;
    bool visible_ = true;
    TAlign align_ = alNone;
};

// A control that holds other controls. Children sit in clientWidget() at their
// design positions; aligned ones are laid out again whenever this one resizes.
class TWinControl : public TControl {
public:
    using TControl::TControl;
    ~TWinControl() override;

    int controlCount() const { return static_cast<int>(controls_.size()); }
    TControl *controls(int index) const { return controls_.at(static_cast<size_t>(index)); }

    // The widget children are placed in; the whole control unless it has a frame
    // or a menu bar of its own.
    virtual QWidget *clientWidget() const { return widget(); }
    int clientWidth() const override;
    int clientHeight() const override;

    // Lays the aligned children out in the client area: top, bottom, left, right, client.
    void realign();

    // Every focusable control under this one in tab order, depth first.
    std::vector<TControl *> tabOrderList() const;
    // The next (or previous) control after current in tab order that can take the focus
    // (and is a tab stop when checkTabStop), wrapping; null when there is none.
    TControl *findNextControl(TControl *current, bool goForward, bool checkTabStop) const;
    // Focuses that control; returns whether one was found.
    bool selectNext(TControl *current, bool goForward, bool checkTabStop);

protected:
    // Places a new child; containers with pages or panels of their own override this.
    virtual void insertControl(TControl *control);
    virtual void removeControl(TControl *control);
    virtual void alignControls(QRect &rect);

private:
    friend class TControl;
    std::vector<TControl *> controls_; // creation order
    std::vector<TControl *> tabList_;  // tab order
    bool aligning_ = false;
};
