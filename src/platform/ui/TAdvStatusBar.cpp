// SPDX-License-Identifier: MIT
#include "platform/ui/TAdvStatusBar.h"

#include "platform/core/Dispatch.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>

namespace {

// The native bar's borders: a strip along the top, and a gap between two panels.
constexpr int kTopBorder = 2;
// The gap is taken out of the panel's own width, not added to it: a panel 50 wide is drawn 48
// wide, and the next one still starts at 50.
constexpr int kPanelGap = 2;
// How far a panel's text stands from its left or right bevel.
constexpr int kTextIndent = 2;

// pbNone draws nothing, yet callers keep the one-pixel inset, so contents stay in place when the
// bevel changes.
void drawPanelBevel(QPainter &p, const QRect &r, TStatusPanelBevel bevel)
{
    if (bevel != pbNone)
        drawBevel(p, r, bevel == pbLowered ? BevelEdge::Lowered : BevelEdge::Raised);
}

Qt::Alignment horizontal(TAlignment a)
{
    return a == taLeftJustify ? Qt::AlignLeft : a == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter;
}

} // namespace

int TStatusPanel::index() const
{
    return collection_->indexOf(this);
}

void TStatusPanel::setWidth(int width)
{
    width_ = width;
    // Every panel to the right moves along.
    collection_->statusBar()->update();
}

void TStatusPanel::setStyle(TStatusPanelStyle style)
{
    style_ = style;
    changed();
}

void TStatusPanel::setText(const QString &text)
{
    text_ = text;
    changed();
}

void TStatusPanel::setAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    changed();
}

void TStatusPanel::setBevel(TStatusPanelBevel bevel)
{
    bevel_ = bevel;
    changed();
}

// Enough for changes that leave the panel's place alone; a width change has to redraw the whole
// bar.
void TStatusPanel::changed()
{
    collection_->statusBar()->invalidatePanel(index());
}

TStatusPanel *TStatusPanels::items(int index) const
{
    if (index < 0 || index >= count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return items_[static_cast<size_t>(index)].get();
}

// The whole bar is redrawn because the panel that was last shrinks back to its own width. Each
// panel is allocated separately, so its pointer stays good while the list grows.
TStatusPanel *TStatusPanels::add()
{
    items_.push_back(std::make_unique<TStatusPanel>(this));
    bar_->update();
    return items_.back().get();
}

// The list owns the panels: pointers obtained from add() or items() are dead after this.
void TStatusPanels::clear()
{
    items_.clear();
    bar_->update();
}

// Finds the panel by address. The -1 for a stranger is accepted by invalidatePanel, which then
// does nothing.
int TStatusPanels::indexOf(const TStatusPanel *panel) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == panel)
            return static_cast<int>(i);
    return -1;
}

TAdvStatusBar::TAdvStatusBar(TComponent *owner) : QWidget(nullptr), TWinControl(owner, this)
{
    setFocusPolicy(Qt::NoFocus);
    // paintEvent fills the whole background itself.
    setAutoFillBackground(false);
    setAlign(alBottom);
    setBounds(0, 0, 200, 19);
}

TAdvStatusBar::~TAdvStatusBar()
{
    destroyComponents();
}

// Takes the left edge from the widths before it. In a bar of 200 by 19 with three panels of 50,
// the second is at x 50, y 2, 48 wide and 17 high; the last starts at 100 and is 100 wide. Widths
// that run past the bar's end give the last panel width 0, not a negative one. An index beyond the
// panels raises EListError through items().
QRect TAdvStatusBar::panelOuterRect(int index) const
{
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += panels_.items(i)->width();
    const bool last = index == panels_.count() - 1;
    const int w = last ? QWidget::width() - x : panels_.items(index)->width() - kPanelGap;
    return QRect(x, kTopBorder, std::max(0, w), std::max(0, QWidget::height() - kTopBorder));
}

QRect TAdvStatusBar::panelRect(int index) const
{
    return panelOuterRect(index).adjusted(1, 1, -1, -1);
}

void TAdvStatusBar::setSimplePanel(bool on)
{
    simplePanel_ = on;
    update();
}

void TAdvStatusBar::setSimpleText(const QString &text)
{
    simpleText_ = text;
    // While the panels are showing, the text is only kept; setSimplePanel redraws when it comes
    // into view.
    if (simplePanel_)
        update();
}

void TAdvStatusBar::invalidatePanel(int index)
{
    if (index < 0 || index >= panels_.count())
        return;
    // The rectangle with its bevel, and for the last panel whatever lies beyond.
    update(panelOuterRect(index).adjusted(-1, -1, 1, 1));
}

// Only the family comes from the desktop; size and style are those of a fresh TFont, not of the
// bar's own font.
TFont TAdvStatusBar::paintFont() const
{
    if (!useSystemFont_)
        return TControl::font();
    TFont system;
    system.setName(QApplication::font().family());
    return system;
}

void TAdvStatusBar::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    dispatch::guarded([&] {
        p.fillRect(rect(), toQColor(color()));
        const TFont font = paintFont();
        const QFont qfont = font.toQFont();
        if (simplePanel_) {
            const QRect outer(0, kTopBorder, QWidget::width(), QWidget::height() - kTopBorder);
            drawPanelBevel(p, outer, pbLowered);
            p.setFont(qfont);
            p.setPen(toQColor(font.color()));
            p.drawText(outer.adjusted(1 + kTextIndent, 1, -1 - kTextIndent, -1),
                       static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), simpleText_);
            return;
        }
        for (int i = 0; i < panels_.count(); ++i) {
            TStatusPanel *panel = panels_.items(i);
            const QRect outer = panelOuterRect(i);
            // Only the panels that need it are drawn again, as the native bar does.
            if (outer.width() <= 0 || !event->region().intersects(outer))
                continue;
            drawPanelBevel(p, outer, panel->bevel());
            const QRect inner = outer.adjusted(1, 1, -1, -1);
            if (panel->style() == psText) {
                p.setFont(qfont);
                p.setPen(toQColor(font.color()));
                p.drawText(inner.adjusted(kTextIndent, 0, -kTextIndent, 0),
                           static_cast<int>(horizontal(panel->alignment()) | Qt::AlignVCenter | Qt::TextSingleLine),
                           panel->text());
                continue;
            }
            if (!onDrawPanel)
                continue;
            // The handler draws on a canvas set up as the toolkit sets it up for it.
            p.save();
            canvas_.beginPaint(&p);
            canvas_.font().assign(font);
            canvas_.brush().color = clBtnFace;
            canvas_.brush().style = bsSolid;
            canvas_.pen() = TPen();
            QString drawn;
            canvas_.onText = [&drawn](const QString &text) { drawn += text; };
            try {
                onDrawPanel(this, panel, inner);
            } catch (...) {
                canvas_.onText = nullptr;
                canvas_.endPaint();
                p.restore();
                throw;
            }
            canvas_.onText = nullptr;
            panel->drawnText_ = drawn;
            canvas_.endPaint();
            p.restore();
        }
    });
}

void TAdvStatusBar::applyFont()
{
    TWinControl::applyFont();
    update();
}
