// SPDX-License-Identifier: MIT
#include "platform/ui/TControl.h"

#include "platform/ui/InputRouter.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>

// Gives Qt widgets the toolkit's own parents, alignment, inherited fonts and tab order. A font
// change comes in through font_.onChange, goes to the widget and then down to the children that
// still follow their parent. A change of bounds lays out the control's own children first and
// then, for an aligned control, its siblings through the parent. The parent's controls_ and
// tabList_ hold plain pointers to the same children, so setParent, removeControl and the
// destructors have to keep both lists in step with parent_.
TControl::TControl(TComponent *owner, QWidget *self) : TControl(owner, self, FontTiming::Now) {}

TControl::TControl(TComponent *owner, QWidget *self, FontTiming timing)
    : TComponent(owner), widget_(self), fontWhenShown_(timing == FontTiming::WhenShown)
{
    InputRouter::instance();
    font_.onChange = [this] { fontChanged(); };
    // Named with its class because an override in a subclass can't run while this constructor
    // does.
    TControl::applyFont();
}

TControl::~TControl()
{
    // Never makes a router: a control may go after its application.
    if (InputRouter *router = InputRouter::current())
        router->forget(this);
    if (parent_)
        parent_->removeControl(this);
}

TControl *TControl::fromWidget(const QWidget *w)
{
    for (auto *p = const_cast<QWidget *>(w); p; p = p->parentWidget()) {
        if (auto *c = dynamic_cast<TControl *>(p))
            return c;
        // The window itself is tested, but not its parent: a dialog that is no control doesn't
        // pass for the form that owns it.
        if (p->isWindow())
            break;
    }
    return nullptr;
}

void TControl::setParent(TWinControl *parent)
{
    if (parent_ == parent)
        return;
    // removeControl clears parent_, so the new parent can only be stored after it.
    if (parent_)
        parent_->removeControl(this);
    parent_ = parent;
    if (parent) {
        parent->insertControl(this);
        parent->controls_.push_back(this);
        parent->tabList_.push_back(this);
        if (parentFont_)
            parentFontChanged(parent->font());
        if (align_ != alNone)
            parent->realign();
    }
}

QRect TControl::boundsRect() const
{
    return widget_->geometry();
}

void TControl::setLeft(int value)
{
    const QRect r = boundsRect();
    setBounds(value, r.top(), r.width(), r.height());
}

void TControl::setTop(int value)
{
    const QRect r = boundsRect();
    setBounds(r.left(), value, r.width(), r.height());
}

void TControl::setWidth(int value)
{
    const QRect r = boundsRect();
    setBounds(r.left(), r.top(), value, r.height());
}

void TControl::setHeight(int value)
{
    const QRect r = boundsRect();
    setBounds(r.left(), r.top(), r.width(), value);
}

void TControl::setBounds(int left, int top, int width, int height)
{
    // Negative sizes become 0: a width of -5 gives an empty widget at the wanted place.
    const QRect wanted(left, top, std::max(0, width), std::max(0, height));
    if (widget_->geometry() != wanted)
        widget_->setGeometry(wanted);
    // A hidden widget gets its resize event only when it is shown; layout that depends
    // on the new size must not wait for that.
    boundsChanged();
    if (auto *self = dynamic_cast<TWinControl *>(this))
        self->realign();
    // The parent may overrule the bounds just set: an alTop control moved to left 50 goes back to
    // the left edge, but keeps its new height.
    if (align_ != alNone && parent_)
        parent_->realign();
}

int TControl::clientWidth() const
{
    return widget_->width();
}

int TControl::clientHeight() const
{
    return widget_->height();
}

void TControl::setAlign(TAlign align)
{
    if (align_ == align)
        return;
    align_ = align;
    if (parent_)
        parent_->realign();
}

void TControl::setColor(TColor color)
{
    color_ = color;
    applyColor();
}

void TControl::applyColor()
{
    QPalette p = widget_->palette();
    const QColor c = toQColor(color_);
    // Widgets paint their background from different roles, an edit from Base and a button from
    // Button, so all three get the colour.
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    widget_->setPalette(p);
    widget_->setAutoFillBackground(true);
}

void TControl::setParentFont(bool on)
{
    parentFont_ = on;
    if (on && parent_)
        parentFontChanged(parent_->font());
}

void TControl::parentFontChanged(const TFont &parentFont)
{
    if (!parentFont_)
        return;
    // Tells fontChanged that the font came from above; without the flag the first inherited font
    // would clear parentFont_ and end the inheritance.
    applyingParentFont_ = true;
    font_.assign(parentFont);
    applyingParentFont_ = false;
}

void TControl::fontChanged()
{
    if (!applyingParentFont_)
        parentFont_ = false;
    applyFont();
    // Each child that takes the font runs its own fontChanged, which carries it further down. A
    // child with a font of its own stops it there, for its whole branch.
    if (auto *self = dynamic_cast<TWinControl *>(this))
        for (TControl *child : self->controls_)
            child->parentFontChanged(font_);
}

void TControl::applyFont()
{
    // A font held back stays in font_ alone, so of three changes made while the widget is hidden
    // only the last is ever loaded. The colour below goes through at once either way.
    fontPending_ = fontWhenShown_ && !widget_->isVisible();
    if (!fontPending_)
        widget_->setFont(font_.toQFont());
    QPalette p = widget_->palette();
    const QColor c = toQColor(font_.color());
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    widget_->setPalette(p);
}

void TControl::showPendingFont()
{
    if (!fontPending_)
        return;
    // Cleared before setFont, so that an event raised by the new font and leading back here finds
    // nothing to do.
    fontPending_ = false;
    widget_->setFont(font_.toQFont());
}

void TControl::setCaption(const QString &caption)
{
    caption_ = caption;
    applyAccessibleName();
}

QString TControl::accessibleName() const
{
    return widget_->accessibleName();
}

void TControl::setAccessibleName(const QString &name)
{
    accessibleName_ = name;
    applyAccessibleName();
}

void TControl::applyAccessibleName()
{
    // A caption of "  Save  " is announced as "Save", while a name given explicitly is used as it
    // is.
    widget_->setAccessibleName(accessibleName_.isEmpty() ? caption_.trimmed() : accessibleName_);
}

bool TControl::visible() const
{
    // Qt reports a child of a hidden window as not visible. Going by the stored flag lets
    // alignControls lay out a form before it is shown.
    return widget_->isWindow() ? widget_->isVisible() : visible_;
}

void TControl::setVisible(bool on)
{
    visible_ = on;
    widget_->setVisible(on);
    // A hidden control gives up its strip to its siblings and a shown one takes it back.
    if (align_ != alNone && parent_)
        parent_->realign();
}

bool TControl::enabled() const
{
    return widget_->isEnabled();
}

void TControl::setEnabled(bool on)
{
    widget_->setEnabled(on);
}

void TControl::setTabStop(bool on)
{
    tabStop_ = on;
    // Controls that never take the focus (panels, labels) keep it that way; the others
    // are reached by Tab only as tab stops, and by the mouse in any case.
    if (widget_->focusPolicy() != Qt::NoFocus)
        widget_->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

int TControl::tabOrder() const
{
    if (!parent_)
        return -1;
    const auto &list = parent_->tabList_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TControl::setTabOrder(int order)
{
    if (!parent_)
        return;
    auto &list = parent_->tabList_;
    // Taken out first, so the order counts places among the others. With A, B, C and order 5 for
    // A, the list is B, C, the 5 is clamped to 2, and the result is B, C, A.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    const auto at = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + at, this);
}

void TControl::setHint(const QString &hint)
{
    widget_->setToolTip(hint);
}

bool TControl::canFocus() const
{
    QWidget *win = widget_->window();
    if (!win->isVisible() || !widget_->isEnabled() || widget_->focusPolicy() == Qt::NoFocus)
        return false;
    // isVisibleTo also fails when a panel between the control and the window is hidden. The window
    // itself was tested above.
    return widget_ == win || widget_->isVisibleTo(win);
}

void TControl::setFocus()
{
    if (canFocus())
        widget_->setFocus(Qt::OtherFocusReason);
}

bool TControl::focused() const
{
    QWidget *f = QApplication::focusWidget();
    // Focus in an inner widget counts for the control around it, but focus in a child control
    // doesn't count for its container.
    return f && fromWidget(f) == this;
}

void TControl::invalidate()
{
    widget_->update();
}

void TControl::repaint()
{
    widget_->repaint();
}

void TControl::keyDown(quint16 &key, TShiftState shift)
{
    // Calling an empty std::function throws, so this and the other events are tested first.
    if (onKeyDown)
        onKeyDown(this, key, shift);
}

void TControl::keyPress(QChar &key)
{
    if (onKeyPress)
        onKeyPress(this, key);
}

void TControl::doEnter()
{
    if (onEnter)
        onEnter(this);
}

void TControl::doExit()
{
    if (onExit)
        onExit(this);
}

void TControl::click()
{
    if (onClick)
        onClick(this);
}

// Clearing the children's parent_ makes their own destructors skip removeControl.
TWinControl::~TWinControl()
{
    // Qt deletes the child widgets after this part of the object is gone; they must not
    // reach back into it.
    for (TControl *child : controls_)
        child->parent_ = nullptr;
}

int TWinControl::clientWidth() const
{
    return clientWidget()->width();
}

int TWinControl::clientHeight() const
{
    return clientWidget()->height();
}

void TWinControl::insertControl(TControl *control)
{
    QWidget *w = control->widget();
    // Read before reparenting, because QWidget::setParent moves the widget to (0, 0) and hides it;
    // the lines below restore both.
    const QRect r = w->geometry();
    w->setParent(clientWidget());
    w->setGeometry(r);
    w->setVisible(control->visible());
}

// Changes only the toolkit's records; the widget keeps its Qt parent until insertControl gives it
// another. It also runs from the control's destructor, when the subclass part is already gone.
void TWinControl::removeControl(TControl *control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), control), tabList_.end());
    control->parent_ = nullptr;
}

void TWinControl::realign()
{
    // Placing a child can lead back here through setBounds. Such a nested call is dropped, not
    // queued, since the pass under way is already placing the children.
    if (aligning_)
        return;
    aligning_ = true;
    QRect rect(QPoint(0, 0), clientWidget()->size());
    alignControls(rect);
    aligning_ = false;
}

// Each aligned child cuts a strip off the free area, and rect returns what is left. In a client
// area of 400 x 300, an alTop of height 30, an alBottom of 20 and an alLeft of 100 leave an
// alClient at (100, 30) with 300 x 250. The alClient itself isn't subtracted from rect.
void TWinControl::alignControls(QRect &rect)
{
    int l = rect.left();
    int t = rect.top();
    // The far edges are exclusive here, unlike QRect::right() and bottom(), which are one less:
    // 399 for a width of 400.
    int r = l + rect.width();
    int b = t + rect.height();
    auto place = [](TControl *c, int x, int y, int w, int h) {
        QWidget *cw = c->widget();
        const QRect wanted(x, y, std::max(0, w), std::max(0, h));
        if (cw->geometry() != wanted)
            cw->setGeometry(wanted);
        // Runs even when the geometry was already right, so that a nested container lays its
        // children out again too.
        c->boundsChanged();
        if (auto *wc = dynamic_cast<TWinControl *>(c))
            wc->realign();
    };
    auto aligned = [this](TAlign a) {
        std::vector<TControl *> list;
        for (TControl *c : controls_)
            if (c->align() == a && c->visible())
                list.push_back(c);
        return list;
    };
    auto byTop = aligned(alTop);
    // The present position decides the order, so setTop can move one strip past another; equal
    // positions keep creation order.
    std::stable_sort(byTop.begin(), byTop.end(), [](TControl *a, TControl *b) { return a->top() < b->top(); });
    for (TControl *c : byTop) {
        const int h = c->height();
        place(c, l, t, r - l, h);
        t += h;
    }
    auto byBottom = aligned(alBottom);
    // The lowest bottom edge goes first and gets the outermost place: with edges at 300 and 280,
    // the one at 300 stays at the bottom.
    std::stable_sort(byBottom.begin(), byBottom.end(),
                     [](TControl *a, TControl *b) { return a->top() + a->height() > b->top() + b->height(); });
    for (TControl *c : byBottom) {
        const int h = c->height();
        place(c, l, b - h, r - l, h);
        b -= h;
    }
    auto byLeft = aligned(alLeft);
    std::stable_sort(byLeft.begin(), byLeft.end(), [](TControl *a, TControl *b) { return a->left() < b->left(); });
    for (TControl *c : byLeft) {
        const int w = c->width();
        place(c, l, t, w, b - t);
        l += w;
    }
    auto byRight = aligned(alRight);
    std::stable_sort(byRight.begin(), byRight.end(),
                     [](TControl *a, TControl *b) { return a->left() + a->width() > b->left() + b->width(); });
    for (TControl *c : byRight) {
        const int w = c->width();
        place(c, r - w, t, w, b - t);
        r -= w;
    }
    // Several alClient children all get the same rectangle and lie on top of each other.
    for (TControl *c : aligned(alClient))
        place(c, l, t, r - l, b - t);
    rect = QRect(l, t, std::max(0, r - l), std::max(0, b - t));
}

// A container comes before its own children: a panel P holding a and b, followed by c, gives P, a,
// b, c. Nothing is filtered out here; findNextControl tests who can take the focus.
std::vector<TControl *> TWinControl::tabOrderList() const
{
    std::vector<TControl *> list;
    for (TControl *c : tabList_) {
        list.push_back(c);
        if (auto *wc = dynamic_cast<TWinControl *>(c)) {
            const auto inner = wc->tabOrderList();
            list.insert(list.end(), inner.begin(), inner.end());
        }
    }
    return list;
}

TControl *TWinControl::findNextControl(TControl *current, bool goForward, bool checkTabStop) const
{
    const auto list = tabOrderList();
    if (list.empty())
        return nullptr;
    const int n = static_cast<int>(list.size());
    int start = static_cast<int>(std::find(list.begin(), list.end(), current) - list.begin());
    // An unknown or null current starts just outside the list, so the first step lands on index 0
    // going forward and on n - 1 going back.
    if (start == n)
        start = goForward ? n - 1 : 0;
    // The n-th step comes round to start itself, which matters when current isn't in the list and
    // start is a candidate too. Adding n keeps the backward index from going negative.
    for (int step = 1; step <= n; ++step) {
        const int i = goForward ? (start + step) % n : (start - step + n) % n;
        TControl *c = list[static_cast<size_t>(i)];
        if (c == current)
            continue;
        if (c->canFocus() && (!checkTabStop || c->tabStop()))
            return c;
    }
    return nullptr;
}

bool TWinControl::selectNext(TControl *current, bool goForward, bool checkTabStop)
{
    TControl *next = findNextControl(current, goForward, checkTabStop);
    if (!next)
        return false;
    next->setFocus();
    return true;
}
