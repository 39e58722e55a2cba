// SPDX-License-Identifier: MIT
#include "platform/ui/Menus.h"

#include "platform/core/Dispatch.h"
#include "platform/ui/Form.h"
#include "platform/ui/XPMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

// Packs a key and its modifiers into one 16-bit shortcut, keeps trees of menu items, and mirrors
// the main menu's tree into a Qt menu bar. A change to an item climbs through the parents to the
// root, which holds the link to the menu, and the menu queues a rebuild of its bar. Until
// buildInto has been given a bar, changes only alter the tree. Keys are matched against the tree
// itself, not against Qt actions, and a matched key and a chosen action both end in
// TMenuItem::click.
TShortCut ShortCut(quint16 key, TShiftState shift)
{
    TShortCut sc = key & 0xFF;
    if (shift.contains(ssShift))
        sc |= scShift;
    if (shift.contains(ssCtrl))
        sc |= scCtrl;
    if (shift.contains(ssAlt))
        sc |= scAlt;
    return sc;
}

// The reverse of ShortCut. Both outputs are overwritten, so modifiers the caller left in shift are
// lost: 0x4053 gives key 0x53 ('S') and just ssCtrl.
void ShortCutToKey(TShortCut shortCut, quint16 &key, TShiftState &shift)
{
    key = shortCut & 0xFF;
    shift = TShiftState();
    if (shortCut & scShift)
        shift |= ssShift;
    if (shortCut & scCtrl)
        shift |= ssCtrl;
    if (shortCut & scAlt)
        shift |= ssAlt;
}

// A key without a name here gives an empty text even when modifiers are set, and the menu then
// shows the caption alone; the shortcut still matches. Modifiers come in a fixed order: 0x6053
// reads "Shift+Ctrl+S".
QString ShortCutToText(TShortCut shortCut)
{
    const quint16 key = shortCut & 0xFF;
    QString name;
    switch (key) {
    case 0: return QString();
    case VK_BACK: name = QStringLiteral("BkSp"); break;
    case VK_TAB: name = QStringLiteral("Tab"); break;
    case VK_RETURN: name = QStringLiteral("Enter"); break;
    case VK_ESCAPE: name = QStringLiteral("Esc"); break;
    case VK_SPACE: name = QStringLiteral("Space"); break;
    case VK_PRIOR: name = QStringLiteral("PgUp"); break;
    case VK_NEXT: name = QStringLiteral("PgDn"); break;
    case VK_END: name = QStringLiteral("End"); break;
    case VK_HOME: name = QStringLiteral("Home"); break;
    case VK_LEFT: name = QStringLiteral("Left"); break;
    case VK_UP: name = QStringLiteral("Up"); break;
    case VK_RIGHT: name = QStringLiteral("Right"); break;
    case VK_DOWN: name = QStringLiteral("Down"); break;
    case VK_INSERT: name = QStringLiteral("Ins"); break;
    case VK_DELETE: name = QStringLiteral("Del"); break;
    default:
        // Virtual keys of digits and capital letters equal their character codes, so the key is
        // its own name. Function keys count from VK_F1: 0x7B - 0x70 + 1 gives "F12".
        if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
            name = QChar(key);
        else if (key >= VK_F1 && key <= VK_F24)
            name = QStringLiteral("F%1").arg(key - VK_F1 + 1);
        else
            return QString();
    }
    QString prefix;
    if (shortCut & scShift)
        prefix += QStringLiteral("Shift+");
    if (shortCut & scCtrl)
        prefix += QStringLiteral("Ctrl+");
    if (shortCut & scAlt)
        prefix += QStringLiteral("Alt+");
    return prefix + name;
}

TMenuItem::TMenuItem(TComponent *owner) : TComponent(owner) {}

TMenuItem::~TMenuItem()
{
    // Children are not deleted, only cut loose; otherwise their own destructors would later call
    // remove() on a parent that is gone.
    for (TMenuItem *child : items_)
        child->parent_ = nullptr;
    items_.clear();
    if (parent_)
        parent_->remove(this);
}

void TMenuItem::setCaption(const QString &caption)
{
    caption_ = caption;
    changed();
}

void TMenuItem::setShortCut(TShortCut shortCut)
{
    shortCut_ = shortCut;
    changed();
}

void TMenuItem::setEnabled(bool on)
{
    enabled_ = on;
    changed();
}

void TMenuItem::setVisible(bool on)
{
    visible_ = on;
    changed();
}

void TMenuItem::setChecked(bool on)
{
    checked_ = on;
    changed();
}

// An item sits in one parent's list at a time, so it leaves the old one first. Adding it again to
// the same parent moves it to the end.
void TMenuItem::add(TMenuItem *item)
{
    if (item->parent_)
        item->parent_->remove(item);
    item->parent_ = this;
    items_.push_back(item);
    changed();
}

// An item that is not a child here is ignored, without a change report.
void TMenuItem::remove(TMenuItem *item)
{
    const auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    item->parent_ = nullptr;
    changed();
}

// Only the root carries menu_, so a subtree can move to another menu without updating its items. A
// tree that hangs under no menu gives null.
TMenu *TMenuItem::menu() const
{
    const TMenuItem *root = this;
    while (root->parent_)
        root = root->parent_;
    return root->menu_;
}

// Searches depth first in menu order, and the first match wins. A disabled or hidden item closes
// off everything below it too. The whole value must be equal, so Ctrl+S does not answer
// Ctrl+Shift+S.
TMenuItem *TMenuItem::findShortCut(TShortCut shortCut)
{
    // scNone must be refused: it is the default of every item, so the root itself would match it.
    if (!enabled_ || !visible_ || shortCut == scNone)
        return nullptr;
    if (shortCut_ == shortCut)
        return this;
    for (TMenuItem *child : items_)
        if (TMenuItem *found = child->findShortCut(shortCut))
            return found;
    return nullptr;
}

void TMenuItem::click()
{
    if (enabled_ && onClick)
        onClick(this);
}

void TMenuItem::changed()
{
    if (TMenu *m = menu())
        m->itemsChanged();
}

TMenu::TMenu(TComponent *owner) : TComponent(owner), items_(new TMenuItem(this))
{
    items_->menu_ = this;
}

TMenu::~TMenu()
{
    // The items belong to the form and may outlive the menu; they no longer report here.
    items_->menu_ = nullptr;
    destroyComponents();
}

// True means a matching item was found, even when it has no onClick and nothing ran.
bool TMenu::isShortCut(quint16 key, TShiftState shift)
{
    TMenuItem *item = items_->findShortCut(ShortCut(key, shift.keys()));
    if (!item)
        return false;
    item->click();
    return true;
}

// With an owner that is not a form, form_ stays null and the menu works without a painter.
TMainMenu::TMainMenu(TComponent *owner) : TMenu(owner), form_(dynamic_cast<TForm *>(owner)) {}

TMainMenu::~TMainMenu()
{
    if (form_ && form_->menu() == this)
        form_->setMenu(nullptr);
}

QMenuBar *TMainMenu::menuBar() const
{
    return bar_;
}

void TMainMenu::buildInto(QMenuBar *bar)
{
    bar_ = bar;
    bar->clear();
    // The bar measures each item as it is added: with the painter's font set first, it
    // measures them once, in the font they are drawn in.
    applyPainter();
    for (int i = 0; i < items()->count(); ++i) {
        TMenuItem *item = items()->items(i);
        if (!item->visible())
            continue;
        // An item with children becomes a drop-down, and its own onClick is not connected to the
        // bar.
        if (item->count() > 0) {
            QMenu *menu = bar->addMenu(item->caption());
            menu->setEnabled(item->enabled());
            buildMenu(menu, item);
        } else {
            bar->addAction(makeAction(bar, item));
        }
    }
    // The first call could not reach the drop-downs made in the loop; this one gives them their
    // colours.
    applyPainter();
}

void TMainMenu::buildMenu(QMenu *menu, TMenuItem *item)
{
    // The painter's colours are taken each time the menu opens, so a change made while
    // it was closed shows the next time it is drawn.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { dispatch::guarded([this] { applyPainter(); }); });
    for (int i = 0; i < item->count(); ++i) {
        TMenuItem *child = item->items(i);
        if (!child->visible())
            continue;
        // The dash is tested before the children, so a "-" item is a separator whatever it holds.
        if (child->caption() == QLatin1String("-")) {
            menu->addSeparator();
        } else if (child->count() > 0) {
            QMenu *sub = menu->addMenu(child->caption());
            sub->setEnabled(child->enabled());
            buildMenu(sub, child);
        } else {
            menu->addAction(makeAction(menu, child));
        }
    }
}

QAction *TMainMenu::makeAction(QObject *parent, TMenuItem *item)
{
    // The shortcut is only shown: the form matches it before any control sees the key.
    QString text = item->caption();
    const QString keys = ShortCutToText(item->shortCut());
    if (!keys.isEmpty())
        text += QLatin1Char('\t') + keys;
    auto *action = new QAction(text, parent);
    action->setEnabled(item->enabled());
    action->setCheckable(item->checked());
    action->setChecked(item->checked());
    // The action is the connection's context, so the connection ends with it. The guard hands an
    // error from onClick to the dispatch handler instead of letting it pass through Qt.
    QObject::connect(action, &QAction::triggered, action, [item] { dispatch::guarded([item] { item->click(); }); });
    return action;
}

// Without a painter both sheets are empty, which takes earlier colours off again. Sheets are
// compared first because setting one makes Qt restyle the widget, and this runs at each opening of
// a menu.
void TMainMenu::applyPainter()
{
    if (!bar_)
        return;
    TXPMenu *painter = form_ ? form_->menuPainter() : nullptr;
    const QString menuSheet = painter ? painter->menuStyleSheet() : QString();
    const QString barSheet = painter ? painter->menuBarStyleSheet() : QString();
    if (bar_->styleSheet() != barSheet)
        bar_->setStyleSheet(barSheet);
    for (QMenu *menu : bar_->findChildren<QMenu *>())
        if (menu->styleSheet() != menuSheet)
            menu->setStyleSheet(menuSheet);
}

void TMainMenu::itemsChanged()
{
    // Rebuilding from inside an item's click would pull the action away under Qt, so the
    // bar is rebuilt once the current event is done (and only while this menu exists).
    if (!bar_ || rebuildPending_)
        return;
    // Further changes before the queued call runs join this rebuild: setting a caption, a shortcut
    // and a check mark in one handler builds the bar once.
    rebuildPending_ = true;
    // The queued call holds a bare this; the weak pointer expires with the menu's alive_ member
    // and tells it that the menu is gone.
    std::weak_ptr<int> alive = alive_;
    QMetaObject::invokeMethod(
        bar_.data(),
        [this, alive] {
            if (alive.expired())
                return;
            rebuildPending_ = false;
            if (bar_)
                buildInto(bar_);
        },
        Qt::QueuedConnection);
}
