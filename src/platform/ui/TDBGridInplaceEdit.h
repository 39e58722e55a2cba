// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/TControl.h"

#include <QLineEdit>

class TDBGrid;

// The grid's cell editor: a plain edit over the current cell, made on the first edit and
// kept from then on. Its keys are the grid's: key events are raised with the grid as Sender
// and the navigation keys go to the grid.
class TDBGridInplaceEdit : public QLineEdit, public TWinControl {
public:
    explicit TDBGridInplaceEdit(TDBGrid *grid);
    ~TDBGridInplaceEdit() override;
    DURF_CLASS_NAME(TDBGridInplaceEdit)
    DURF_CONTROL

    TDBGrid *grid() const { return grid_; }
    TControl *keyTarget() override;
    QString caption() const override;
    void setCaption(const QString &caption) override;
    void clear() { setCaption(QString()); }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class TDBGrid;
    // Whether the grid handles this key rather than the edit: rows, pages, Escape, Tab,
    // Ctrl combinations, and the arrows once the caret stands at that end of the text.
    bool passesToGrid(quint16 key, TShiftState shift) const;
    bool atLeftSide() const;
    bool atRightSide() const;

    TDBGrid *grid_;
};
