// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TControl.h"

#include <QAbstractButton>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QStringList>

// A picture that cannot be read.
DURF_DECLARE_EXCEPTION(EInvalidGraphic, Exception)

enum TEdgeBorder { ebLeft = 1, ebTop = 2, ebRight = 4, ebBottom = 8 };
using TEdgeBorders = int; // a set of TEdgeBorder
enum TEdgeStyle { esNone, esRaised, esLowered };

// A bar of buttons along the top of a form. Its canvas draws straight onto the bar, as
// the program's own drawing on the toolkit's bar did: what is drawn stays on top of the
// bar's own painting through every paint the window system asks for, and is wiped by
// the program's repaint() and by a change of the bar's size. Canvas coordinates are
// those of the client area, inside the edges.
class TToolBar : public QFrame, public TWinControl {
public:
    explicit TToolBar(TComponent *owner = nullptr);
    ~TToolBar() override;
    DURF_CLASS_NAME(TToolBar)
    DURF_CONTROL

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    int buttonHeight() const { return buttonHeight_; }
    void setButtonHeight(int height);
    bool flat() const { return flat_; }
    void setFlat(bool on);
    TEdgeBorders edgeBorders() const { return edgeBorders_; }
    void setEdgeBorders(TEdgeBorders borders);
    TEdgeStyle edgeInner() const { return edgeInner_; }
    void setEdgeInner(TEdgeStyle style);
    TEdgeStyle edgeOuter() const { return edgeOuter_; }
    void setEdgeOuter(TEdgeStyle style);

    TCanvas *canvas() { return &canvas_; }
    // Repaints the bar at once and wipes whatever the canvas drew on it.
    void repaint() override;
    // What the canvas has drawn and still shows (transparent where nothing is).
    const QImage &overlay() const { return overlay_; }
    // The texts the canvas has drawn and still shows, in the order drawn.
    const QStringList &shownTexts() const { return shownTexts_; }

    QWidget *clientWidget() const override { return client_; }
    void setBounds(int left, int top, int width, int height) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void applyColor() override;
    void boundsChanged() override;

private:
    int edgeWidth(TEdgeBorder side) const;
    int autoHeight() const;
    void layoutClient();
    void ensureOverlay();

    QWidget *client_;
    TCanvas canvas_;
    QImage overlay_;
    QStringList shownTexts_;
    bool autoSize_ = false;
    bool flat_ = false;
    int buttonHeight_ = 22;
    TEdgeBorders edgeBorders_ = ebTop;
    TEdgeStyle edgeInner_ = esRaised;
    TEdgeStyle edgeOuter_ = esLowered;
};

// A picture button that never takes the focus: clicking it leaves the focus where it
// was. The colour of the glyph's bottom-left pixel is drawn transparent.
class TSpeedButton : public QAbstractButton, public TControl {
public:
    explicit TSpeedButton(TComponent *owner = nullptr);
    ~TSpeedButton() override;
    DURF_CLASS_NAME(TSpeedButton)
    DURF_CONTROL
    // Raises onClick, as a click with the mouse does.
    using TControl::click;

    const QImage &glyph() const { return glyph_; }
    void setGlyph(const QImage &image);
    void setGlyph(const QPixmap &pixmap) { setGlyph(pixmap.toImage()); }
    // From a file or a resource path (":/..."); raises EInvalidGraphic when it cannot
    // be read.
    void loadGlyph(const QString &fileName);
    // The glyph as drawn: the bottom-left pixel's colour made transparent.
    const QImage &drawnGlyph() const { return drawnGlyph_; }

    bool flat() const { return flat_; }
    void setFlat(bool on);

    void setCaption(const QString &caption) override;
    // On a toolbar a button is as high as the toolbar's buttons, whatever height it is given
    // (the sizer scales every control, but the toolbar keeps its button height).
    void setBounds(int left, int top, int width, int height) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QImage glyph_;
    QImage drawnGlyph_;
    bool flat_ = false;
    bool hot_ = false;
};
