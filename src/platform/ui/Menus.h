// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/TControl.h"

#include <QPointer>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class TForm;
class TMenu;

// A shortcut as the toolkit stores it: the virtual key in the low byte, the modifiers
// in the high bits.
using TShortCut = quint16;
inline constexpr TShortCut scNone = 0;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

TShortCut ShortCut(quint16 key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, quint16 &key, TShiftState &shift);
// "Ins", "F12", "Ctrl+S": the text a menu shows next to the caption.
QString ShortCutToText(TShortCut shortCut);

// One item of a menu: a command, or a submenu when it has items of its own. Items are
// components of the form; the tree is built with add().
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent *owner);
    ~TMenuItem() override;
    DURF_CLASS_NAME(TMenuItem)

    const QString &caption() const { return caption_; }
    void setCaption(const QString &caption);
    TShortCut shortCut() const { return shortCut_; }
    void setShortCut(TShortCut shortCut);
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool visible() const { return visible_; }
    void setVisible(bool on);
    bool checked() const { return checked_; }
    void setChecked(bool on);

    void add(TMenuItem *item);
    void remove(TMenuItem *item);
    int count() const { return static_cast<int>(items_.size()); }
    TMenuItem *items(int index) const { return items_.at(static_cast<size_t>(index)); }
    TMenuItem *parentItem() const { return parent_; }
    TMenu *menu() const;

    // The enabled, visible item under this one (itself included) with that shortcut.
    TMenuItem *findShortCut(TShortCut shortCut);
    // Raises onClick.
    void click();

    TNotifyEvent onClick;

private:
    friend class TMenu;
    void changed();

    QString caption_;
    TShortCut shortCut_ = scNone;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    TMenuItem *parent_ = nullptr;
    TMenu *menu_ = nullptr; // set on the root item
    std::vector<TMenuItem *> items_;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent *owner);
    ~TMenu() override;
    DURF_CLASS_NAME(TMenu)

    TMenuItem *items() const { return items_; }
    // Runs the item with that shortcut and returns true when there is one.
    bool isShortCut(quint16 key, TShiftState shift);

protected:
    friend class TMenuItem;
    virtual void itemsChanged() {}

private:
    TMenuItem *items_;
};

// The form's menu bar. Shortcuts are matched by the form before any control sees the
// key, so they are not registered with Qt.
class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent *owner);
    ~TMainMenu() override;
    DURF_CLASS_NAME(TMainMenu)

    // Builds the bar afresh from the items; the form calls this when it takes the menu.
    void buildInto(QMenuBar *bar);
    QMenuBar *menuBar() const;
    // The painter's colours go onto the bar and the drop-down menus.
    void applyPainter();

protected:
    void itemsChanged() override;

private:
    void buildMenu(QMenu *menu, TMenuItem *item);
    QAction *makeAction(QObject *parent, TMenuItem *item);

    QPointer<QMenuBar> bar_;
    TForm *form_ = nullptr;
    bool rebuildPending_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
