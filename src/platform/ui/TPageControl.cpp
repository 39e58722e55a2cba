// SPDX-License-Identifier: MIT
#include "platform/ui/TPageControl.h"

#include "platform/core/Dispatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

#include <algorithm>

namespace {

// Space between the page control's edge and its sheets, on every side: the frame the
// toolkit draws round the page area.
constexpr int kFrame = 4;

// A tab bar whose tabs take the page control's fixed tab width and height when set.
class FixedSizeTabBar : public QTabBar {
public:
    // This runs from the initializer list of TPageControl, before that object's tab sizes are
    // initialised, so the pointer is only stored here and nothing may be asked of it yet.
    FixedSizeTabBar(TPageControl *pageControl, QWidget *parent)
        : QTabBar(parent), pageControl_(pageControl)
    {
    }

protected:
    // Each direction is fixed on its own: a tab width of 80 with a tab height of 0 gives tabs 80
    // wide and as high as the style measures them.
    QSize tabSizeHint(int index) const override
    {
        // A size fixed both ways needs no measuring of the text, which would load the font.
        if (pageControl_->tabWidth() > 0 && pageControl_->tabHeight() > 0)
            return QSize(pageControl_->tabWidth(), pageControl_->tabHeight());
        QSize size = QTabBar::tabSizeHint(index);
        if (pageControl_->tabWidth() > 0)
            size.setWidth(pageControl_->tabWidth());
        if (pageControl_->tabHeight() > 0)
            size.setHeight(pageControl_->tabHeight());
        return size;
    }
    // With the minimum equal to the hint, the bar has no smaller size to squeeze a tab into when
    // space runs short.
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

public:
    // How far the tabs reach into the control: their height, or width when they stand
    // at a side; 0 without tabs.
    int extent(bool sideways) const
    {
        // Hidden tabs are measured too, so hiding the largest tab does not move the page area.
        int result = 0;
        for (int i = 0; i < count(); ++i) {
            const QSize size = tabSizeHint(i);
            result = std::max(result, sideways ? size.width() : size.height());
        }
        return result;
    }
    // The bar caches its layout; sizes that come from outside need it thrown away.
    void sizesChanged() { setIconSize(iconSize()); }

private:
    TPageControl *pageControl_;
};

// A null on either side gives false, so the result of focusWidget() can be passed straight in. The
// equality test is needed because isAncestorOf does not count a widget as its own ancestor.
bool contains(const QWidget *outer, const QWidget *w)
{
    return w && outer && (w == outer || outer->isAncestorOf(w));
}

} // namespace

TTabSheet::TTabSheet(TComponent *owner) : QWidget(nullptr), TWinControl(owner, this)
{
    setFocusPolicy(Qt::NoFocus);
    applyColor();
}

TTabSheet::~TTabSheet()
{
    destroyComponents();
}

// The back pointer is not set here; addPage sets it once the page control takes the sheet in.
void TTabSheet::setPageControl(TPageControl *pageControl)
{
    TControl::setParent(pageControl);
}

int TTabSheet::pageIndex() const
{
    if (!pageControl_)
        return -1;
    const auto &pages = pageControl_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::setPageIndex(int index)
{
    if (pageControl_)
        pageControl_->movePage(this, index);
}

void TTabSheet::setTabVisible(bool on)
{
    // Only the tab is affected: activeIndex_ stays, so hiding the tab of the active page leaves
    // that page on show.
    tabVisible_ = on;
    if (pageControl_)
        pageControl_->syncTabs();
}

void TTabSheet::setCaption(const QString &caption)
{
    TWinControl::setCaption(caption);
    if (pageControl_)
        pageControl_->syncTabs();
}

void TTabSheet::setBounds(int left, int top, int width, int height)
{
    if (pageControl_) {
        const QRect r = pageControl_->displayRect();
        TWinControl::setBounds(r.left(), r.top(), r.width(), r.height());
    } else {
        TWinControl::setBounds(left, top, width, height);
    }
}

TPageControl::TPageControl(TComponent *owner)
    : QWidget(nullptr), TWinControl(owner, this), tabBar_(new FixedSizeTabBar(this, this))
{
    // The bar never holds the focus, so arrow keys arrive at the page control's own keyPressEvent.
    tabBar_->setFocusPolicy(Qt::NoFocus);
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    tabBar_->setUsesScrollButtons(true);
    // The filter sees mouse and wheel events before the bar does, which is what lets eventFilter
    // keep the bar from switching tabs by itself.
    tabBar_->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    setTabStop(true);
    applyColor();
    layoutPages();
}

TPageControl::~TPageControl()
{
    // A sheet may belong to another owner and outlive this object. With its back pointer cleared,
    // its setters no longer call into a page control that is going away.
    for (TTabSheet *page : pages_)
        page->pageControl_ = nullptr;
    destroyComponents();
}

TTabSheet *TPageControl::pages(int index) const
{
    // An index of -1 ends here as well, which is how activePage() returns null when no page is
    // active.
    if (index < 0 || index >= pageCount())
        return nullptr;
    return pages_[static_cast<size_t>(index)];
}

TTabSheet *TPageControl::activePage() const
{
    return pages(activeIndex_);
}

void TPageControl::setActivePage(TTabSheet *page)
{
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    // A null page, or one of another page control, becomes -1 and leaves no page active.
    setActivePageIndex(it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin()));
}

void TPageControl::setActivePageIndex(int index)
{
    // Unlike changePage, this accepts -1; showActive then hides every sheet.
    if (index < -1 || index >= pageCount() || index == activeIndex_)
        return;
    activeIndex_ = index;
    showActive();
}

bool TPageControl::selectNextPage(bool goForward)
{
    const int n = pageCount();
    if (n == 0)
        return false;
    int start = activeIndex_;
    if (start < 0)
        start = goForward ? n - 1 : 0;
    // With 3 pages and page 2 active, going forward tries 0 and then 1, and stops before coming
    // back to 2. With none active, start is 2 and one more step is allowed, so 0, 1 and 2 are all
    // tried. The first visible tab settles it: if its change is refused, no further page is tried.
    for (int step = 1; step < n + (activeIndex_ < 0 ? 1 : 0); ++step) {
        const int i = goForward ? (start + step) % n : (start - step + n) % n;
        if (pages_[static_cast<size_t>(i)]->tabVisible())
            return changePage(i, true);
    }
    return false;
}

void TPageControl::setTabStop(bool on)
{
    TWinControl::setTabStop(on);
    // StrongFocus takes the focus from clicks as well as from Tab; TabFocus leaves the clicks out.
    QWidget::setFocusPolicy(on ? Qt::StrongFocus : Qt::TabFocus);
}

bool TPageControl::changePage(int index, bool passOnErrors)
{
    // A click beside the tabs arrives as -1 and is dropped here, as is a click on the tab already
    // active, so neither raises an event.
    if (index < 0 || index >= pageCount() || index == activeIndex_)
        return false;

    bool allowChange = true;
    if (onChanging) {
        // A handler that fails refuses the change; its error is reported here, once,
        // and the page stays.
        try {
            onChanging(this, allowChange);
        } catch (...) {
            if (passOnErrors)
                throw;
            dispatch::handleCurrent();
            return false;
        }
    }
    if (!allowChange)
        return false;

    // The focus leaves the old page before that page goes; a control that keeps it (an
    // edit whose value did not store) keeps the page as well.
    TTabSheet *old = activePage();
    const bool focusOnOldPage = old && contains(old, QApplication::focusWidget());
    if (focusOnOldPage) {
        // Moving the focus to the page control makes the old control go through its loss of focus
        // now, while its page is still visible. The test after it finds out whether that control
        // took the focus back.
        QWidget::setFocus(Qt::OtherFocusReason);
        if (contains(old, QApplication::focusWidget()))
            return false;
    }

    activeIndex_ = index;
    showActive();
    // The focus is passed on only if it came from the old page and is still here; a focus
    // elsewhere in the program is left alone. If the new page has no control to take it, it stays
    // on the page control.
    if (focusOnOldPage && hasFocus()) {
        if (TControl *first = activePage()->findNextControl(nullptr, true, true))
            first->setFocus();
    }

    // The new page is already showing at this point. passOnErrors does not cover this handler: its
    // exceptions go to the caller either way.
    if (onChange)
        onChange(this);
    return true;
}

void TPageControl::setTabPosition(TTabPosition position)
{
    tabPosition_ = position;
    // The shape has to be set before the layout, since the bar's tab sizes depend on it: text at a
    // side is turned, which swaps width and height.
    tabBar_->setShape(position == tpBottom ? QTabBar::RoundedSouth
                          : position == tpLeft ? QTabBar::RoundedWest
                          : position == tpRight ? QTabBar::RoundedEast
                                                : QTabBar::RoundedNorth);
    layoutPages();
}

void TPageControl::setTabHeight(qint16 height)
{
    tabHeight_ = height;
    // A plain layoutPages would not do, because the bar keeps its cached tab sizes until syncTabs
    // has them thrown away.
    syncTabs();
}

void TPageControl::setTabWidth(qint16 width)
{
    tabWidth_ = width;
    syncTabs();
}

void TPageControl::setHotTrack(bool on)
{
    hotTrack_ = on;
    tabBar_->setAttribute(Qt::WA_Hover, on);
}

QRect TPageControl::tabRect(int index) const
{
    return tabBar_->tabRect(index).translated(tabBar_->pos());
}

QRect TPageControl::displayRect() const
{
    const int w = QWidget::width();
    const int h = QWidget::height();
    const int tabs = static_cast<FixedSizeTabBar *>(tabBar_)->extent(tabPosition_ == tpLeft || tabPosition_ == tpRight);
    // For a control of 200 by 100 with tabs 20 high on top, this starts as 192 by 92 at (4, 4).
    // setTop moves one edge and keeps the opposite one, so the result is 192 by 72 at (4, 24).
    QRect r(kFrame, kFrame, std::max(0, w - 2 * kFrame), std::max(0, h - 2 * kFrame));
    switch (tabPosition_) {
    case tpTop:
        r.setTop(r.top() + tabs);
        break;
    case tpBottom:
        r.setBottom(r.bottom() - tabs);
        break;
    case tpLeft:
        r.setLeft(r.left() + tabs);
        break;
    case tpRight:
        r.setRight(r.right() - tabs);
        break;
    }
    // A control smaller than its tabs and frame would give a negative size; it becomes empty
    // instead.
    if (r.width() < 0)
        r.setWidth(0);
    if (r.height() < 0)
        r.setHeight(0);
    return r;
}

void TPageControl::insertControl(TControl *control)
{
    // Sheets do not go through the base class here, so addPage does the reparenting of the widget
    // itself.
    if (auto *page = dynamic_cast<TTabSheet *>(control)) {
        addPage(page);
        return;
    }
    TWinControl::insertControl(control);
}

void TPageControl::removeControl(TControl *control)
{
    // The sheet may be half destroyed by now; compare addresses only.
    const auto it = std::find_if(pages_.begin(), pages_.end(),
                                 [control](TTabSheet *p) { return static_cast<TControl *>(p) == control; });
    if (it != pages_.end())
        removePage(*it);
    TWinControl::removeControl(control);
}

void TPageControl::addPage(TTabSheet *page)
{
    // This comes first because syncTabs lays the pages out, and the sheet's setBounds looks at
    // pageControl_ to decide whether to fill the page area.
    page->pageControl_ = this;
    pages_.push_back(page);
    // The QWidget pointer picks the toolkit's own setParent and setVisible, not those of the
    // control base.
    QWidget *w = page;
    w->setParent(this);
    w->setVisible(false);
    syncTabs();
    // The first page added becomes the active one, as at design time.
    if (activeIndex_ < 0)
        activeIndex_ = 0;
    showActive();
}

void TPageControl::removePage(TTabSheet *page)
{
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return;
    const int index = static_cast<int>(it - pages_.begin());
    pages_.erase(it);
    page->pageControl_ = nullptr;
    // The active page stays the same one where it can. With A, B, C and C active, removing A turns
    // 2 into 1, still C. Removing B while it is active leaves 1, so C takes over. Removing the
    // sole page gives -1. No event is raised.
    if (activeIndex_ >= pageCount())
        activeIndex_ = pageCount() - 1;
    else if (index < activeIndex_)
        --activeIndex_;
    syncTabs();
    showActive();
}

void TPageControl::movePage(TTabSheet *page, int index)
{
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return;
    TTabSheet *active = activePage();
    pages_.erase(it);
    // The limit is taken after the erase, so with 3 pages an index of 9 becomes 2, the last place.
    index = std::clamp(index, 0, pageCount());
    pages_.insert(pages_.begin() + index, page);
    // The index follows the page, not the position: with A, B, C and A active, moving C to 0 gives
    // C, A, B and an active index of 1.
    activeIndex_ = static_cast<int>(std::find(pages_.begin(), pages_.end(), active) - pages_.begin());
    syncTabs();
    showActive();
}

void TPageControl::syncTabs()
{
    // Tabs have no tie to a particular page. Their number is made to match, then each is rewritten
    // from the page at its position, so this serves adding, removing and moving alike.
    while (tabBar_->count() > pageCount())
        tabBar_->removeTab(tabBar_->count() - 1);
    while (tabBar_->count() < pageCount())
        tabBar_->addTab(QString());
    for (int i = 0; i < pageCount(); ++i) {
        TTabSheet *page = pages_[static_cast<size_t>(i)];
        // Tab texts are plain: an ampersand is no mnemonic here.
        tabBar_->setTabText(i, page->caption().replace(QLatin1Char('&'), QStringLiteral("&&")));
        tabBar_->setTabVisible(i, page->tabVisible());
    }
    // Adding, removing or hiding tabs can move the bar's own current tab, so it is set back to the
    // active page.
    if (activeIndex_ >= 0)
        tabBar_->setCurrentIndex(activeIndex_);
    static_cast<FixedSizeTabBar *>(tabBar_)->sizesChanged();
    layoutPages();
}

void TPageControl::layoutPages()
{
    const int w = QWidget::width();
    const int h = QWidget::height();
    const int extent = static_cast<FixedSizeTabBar *>(tabBar_)->extent(tabPosition_ == tpLeft || tabPosition_ == tpRight);
    const QSize hint(extent, extent);
    switch (tabPosition_) {
    case tpTop:
        tabBar_->setGeometry(2, 2, std::max(0, w - 4), hint.height());
        break;
    case tpBottom:
        // This meets displayRect: with a height of 100 and tabs 20 high the bar starts at 76, and
        // the sheets end at 75.
        tabBar_->setGeometry(2, std::max(0, h - kFrame - hint.height()), std::max(0, w - 4), hint.height());
        break;
    case tpLeft:
        tabBar_->setGeometry(2, 2, hint.width(), std::max(0, h - 4));
        break;
    case tpRight:
        tabBar_->setGeometry(std::max(0, w - kFrame - hint.width()), 2, hint.width(), std::max(0, h - 4));
        break;
    }
    tabBar_->setVisible(pageCount() > 0);
    tabBar_->raise();
    const QRect r = displayRect();
    // Hidden sheets are sized too, so that they already fit when shown.
    for (TTabSheet *page : pages_)
        page->setBounds(r.left(), r.top(), r.width(), r.height());
}

void TPageControl::showActive()
{
    if (activeIndex_ >= 0)
        tabBar_->setCurrentIndex(activeIndex_);
    // The active sheet is shown before the others are hidden, so the page area is not bare in
    // between.
    for (int i = 0; i < pageCount(); ++i) {
        QWidget *w = pages_[static_cast<size_t>(i)];
        if (i == activeIndex_) {
            w->setVisible(true);
            w->raise();
        }
    }
    for (int i = 0; i < pageCount(); ++i)
        if (i != activeIndex_)
            static_cast<QWidget *>(pages_[static_cast<size_t>(i)])->setVisible(false);
}

void TPageControl::boundsChanged()
{
    layoutPages();
}

void TPageControl::applyFont()
{
    TWinControl::applyFont();
    tabBar_->setFont(TControl::font().toQFont());
    syncTabs();
}

bool TPageControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != tabBar_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second of two quick clicks comes as a double click, so it has to be caught as well, or
    // the bar would handle it itself.
    case QEvent::MouseButtonDblClick: {
        // The tab bar would switch on its own; the change goes through changePage so
        // that onChanging can refuse it.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const int index = tabBar_->tabAt(mouse->position().toPoint());
            dispatch::guarded([&] { changePage(index); });
        }
        return true;
    }
    case QEvent::Wheel:
        // The wheel would otherwise switch tabs without asking onChanging.
        return true;
    default:
        return false;
    }
}

void TPageControl::keyPressEvent(QKeyEvent *event)
{
    dispatch::guarded([&] {
        const int step = event->key() == Qt::Key_Right ? 1 : event->key() == Qt::Key_Left ? -1 : 0;
        // Other keys, and arrows with a modifier, go to the base class, which lets them travel on
        // to the parent.
        if (step == 0 || event->modifiers() != Qt::NoModifier) {
            QWidget::keyPressEvent(event);
            return;
        }
        // The arrow keys move to the neighbouring tab, without wrapping.
        for (int i = activeIndex_ + step; i >= 0 && i < pageCount(); i += step) {
            if (pages_[static_cast<size_t>(i)]->tabVisible()) {
                changePage(i);
                break;
            }
        }
    });
}

void TPageControl::paintEvent(QPaintEvent *)
{
    dispatch::guarded([&] {
        if (pageCount() == 0)
            return;
        // The raised frame round the page area, open towards the tabs.
        QPainter p(this);
        // For the page area at (4, 24) in a control of 200 by 100, the frame starts at (2, 22),
        // directly under a tab bar 20 high placed at 2.
        const QRect r = displayRect().adjusted(-2, -2, 1, 1);
        drawBevel(p, r, BevelEdge::Raised);
    });
}

void TPageControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    dispatch::guarded([&] { layoutPages(); });
}
