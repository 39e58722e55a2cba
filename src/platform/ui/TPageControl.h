// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/TControl.h"

#include <QWidget>
#include <functional>
#include <vector>

class QTabBar;
class TPageControl;

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
// Clearing allowChange keeps the current page.
using TTabChangingEvent = std::function<void(TComponent *sender, bool &allowChange)>;

// One page of a page control: its tab shows the caption, its client area holds the
// page's controls. A sheet joins a page control by setPageControl (or setParent).
class TTabSheet : public QWidget, public TWinControl {
public:
    explicit TTabSheet(TComponent *owner = nullptr);
    ~TTabSheet() override;
    DURF_CLASS_NAME(TTabSheet)
    DURF_CONTROL

    TPageControl *pageControl() const { return pageControl_; }
    void setPageControl(TPageControl *pageControl);
    // Position among the pages of its page control; -1 outside one.
    int pageIndex() const;
    void setPageIndex(int index);
    // A hidden tab keeps its page but cannot be selected by the page keys.
    bool tabVisible() const { return tabVisible_; }
    void setTabVisible(bool on);

    void setCaption(const QString &caption) override;
    // A sheet fills its page control's page area, whatever bounds it is given.
    void setBounds(int left, int top, int width, int height) override;

private:
    friend class TPageControl;
    TPageControl *pageControl_ = nullptr;
    bool tabVisible_ = true;
};

// Pages with tabs. A change of page by the user (a tab click) or by selectNextPage asks
// onChanging first, while the old page is still active; a refusal, or an error in the
// handler, keeps the page. A tab click reports the error here, once; selectNextPage leaves
// it to its caller (the form's page keys), so the key that asked stops there. Then the focus leaves the old
// page (a control there that keeps it, an edit whose value did not store, keeps the page
// too) and goes to the new page's first tab stop; the page changes and onChange follows.
// setActivePageIndex is the program's own change and raises nothing.
class TPageControl : public QWidget, public TWinControl {
public:
    explicit TPageControl(TComponent *owner = nullptr);
    ~TPageControl() override;
    DURF_CLASS_NAME(TPageControl)
    DURF_CONTROL

    int pageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet *pages(int index) const;
    TTabSheet *activePage() const;
    void setActivePage(TTabSheet *page);
    int activePageIndex() const { return activeIndex_; }
    void setActivePageIndex(int index);

    // The next (or previous) page with a visible tab, wrapping round, through the same
    // checks and events as a tab click. Returns whether the page changed.
    bool selectNextPage(bool goForward);
    // The user's change to page index: onChanging, the change, onChange. An error in
    // onChanging is reported here unless passOnErrors, when it goes to the caller.
    bool changePage(int index, bool passOnErrors = false);

    // A page control that is no tab stop does not take the focus from a mouse click either:
    // the click must not move the focus off the page before onChanging has had its say.
    void setTabStop(bool on) override;

    TTabPosition tabPosition() const { return tabPosition_; }
    void setTabPosition(TTabPosition position);
    // Tab sizes are 16-bit values; 0 or less means the size follows the caption.
    qint16 tabHeight() const { return tabHeight_; }
    void setTabHeight(qint16 height);
    qint16 tabWidth() const { return tabWidth_; }
    void setTabWidth(qint16 width);
    bool hotTrack() const { return hotTrack_; }
    void setHotTrack(bool on);

    QTabBar *tabBar() const { return tabBar_; }
    // The tab's rectangle in the page control's coordinates (for clicks in tests).
    QRect tabRect(int index) const;
    // Where the sheets stand, inside the frame and beside the tabs.
    QRect displayRect() const;

    TTabChangingEvent onChanging;
    TNotifyEvent onChange;

protected:
    void insertControl(TControl *control) override;
    void removeControl(TControl *control) override;
    void boundsChanged() override;
    void applyFont() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TTabSheet;
    void addPage(TTabSheet *page);
    void removePage(TTabSheet *page);
    void movePage(TTabSheet *page, int index);
    void syncTabs();
    void layoutPages();
    void showActive();

    QTabBar *tabBar_;
    std::vector<TTabSheet *> pages_;
    int activeIndex_ = -1;
    TTabPosition tabPosition_ = tpTop;
    qint16 tabHeight_ = 0;
    qint16 tabWidth_ = 0;
    bool hotTrack_ = false;
};
