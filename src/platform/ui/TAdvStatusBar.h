// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TControl.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class TAdvStatusBar;
class TStatusPanels;

// An index outside a list ("List index out of bounds (%d)").
DURF_DECLARE_EXCEPTION(EListError, Exception)

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

// One panel of a status bar. A text panel shows its text; an owner-drawn one is drawn
// by the bar's onDrawPanel, and setting its text only makes it draw again.
class TStatusPanel {
public:
    explicit TStatusPanel(TStatusPanels *collection) : collection_(collection) {}

    int index() const;
    int width() const { return width_; }
    void setWidth(int width);
    TStatusPanelStyle style() const { return style_; }
    void setStyle(TStatusPanelStyle style);
    const QString &text() const { return text_; }
    // What the panel shows: its text, or for an owner-drawn one the texts drawn on it last.
    QString shownText() const { return style_ == psText ? text_ : drawnText_; }
    void setText(const QString &text);
    TAlignment alignment() const { return alignment_; }
    void setAlignment(TAlignment alignment);
    TStatusPanelBevel bevel() const { return bevel_; }
    void setBevel(TStatusPanelBevel bevel);

private:
    void changed();

    friend class TAdvStatusBar;
    TStatusPanels *collection_;
    QString drawnText_;
    int width_ = 50;
    TStatusPanelStyle style_ = psText;
    QString text_;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelBevel bevel_ = pbLowered;
};

class TStatusPanels {
public:
    explicit TStatusPanels(TAdvStatusBar *bar) : bar_(bar) {}

    TAdvStatusBar *statusBar() const { return bar_; }
    int count() const { return static_cast<int>(items_.size()); }
    // Raises EListError for an index outside the panels.
    TStatusPanel *items(int index) const;
    TStatusPanel *add();
    void clear();
    int indexOf(const TStatusPanel *panel) const;

private:
    friend class TStatusPanel;
    TAdvStatusBar *bar_;
    std::vector<std::unique_ptr<TStatusPanel>> items_;
};

using TDrawPanelEvent = std::function<void(TAdvStatusBar *statusBar, TStatusPanel *panel, const QRect &rect)>;

// A status bar that paints its panels itself and may hold child controls (a progress
// bar over a panel). Panels stand side by side from the left, each as wide as its
// width, the last reaching to the right end of the bar. For each owner-drawn panel the
// bar raises onDrawPanel with the rectangle inside the panel's bevel and canvas()
// prepared with the bar's font and a solid button-face brush.
class TAdvStatusBar : public QWidget, public TWinControl {
public:
    explicit TAdvStatusBar(TComponent *owner = nullptr);
    ~TAdvStatusBar() override;
    DURF_CLASS_NAME(TAdvStatusBar)
    DURF_CONTROL

    TStatusPanels *panels() { return &panels_; }
    const TStatusPanels *panels() const { return &panels_; }
    // The rectangle onDrawPanel gets for that panel.
    QRect panelRect(int index) const;

    bool simplePanel() const { return simplePanel_; }
    void setSimplePanel(bool on);
    const QString &simpleText() const { return simpleText_; }
    void setSimpleText(const QString &text);
    // With the system font on, the bar paints with the desktop's font instead of its own.
    bool useSystemFont() const { return useSystemFont_; }
    void setUseSystemFont(bool on)
    {
        useSystemFont_ = on;
        update();
    }

    // Usable only inside onDrawPanel.
    TCanvas *canvas() { return &canvas_; }

    TDrawPanelEvent onDrawPanel;

    // Redraws the panel at once or later (text and width changes).
    void invalidatePanel(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void applyFont() override;

private:
    friend class TStatusPanel;
    QRect panelOuterRect(int index) const;
    TFont paintFont() const;

    TStatusPanels panels_{this};
    TCanvas canvas_;
    bool simplePanel_ = false;
    bool useSystemFont_ = true;
    QString simpleText_;
};
