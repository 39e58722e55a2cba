// SPDX-License-Identifier: MIT
#pragma once

#include "platform/db/DataLink.h"
#include "platform/ui/TControl.h"

#include <QLineEdit>

class TDataSource;
class TField;

// The frame of the edit-like controls: none, or the single (sunken with ctl3D) border.
enum TBorderStyle { bsNone, bsSingle };

// A one-line edit bound to a field. Unfocused it shows the field's display text (the display
// format applied), focused the text to edit. Typing puts the data set into edit; the text is
// written into the field when the focus leaves (if it was changed) and when the record is
// saved. A write that fails keeps the focus, selects the text and reports the error once.
class TDBEdit : public QLineEdit, public TWinControl {
public:
    explicit TDBEdit(TComponent *owner = nullptr);
    ~TDBEdit() override;
    DURF_CLASS_NAME(TDBEdit)
    DURF_CONTROL

    TDataSource *dataSource() const { return dataLink_.dataSource(); }
    void setDataSource(TDataSource *source);
    const QString &dataField() const { return dataLink_.fieldName(); }
    void setDataField(const QString &name);
    TField *field() const { return dataLink_.field(); }

    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on);
    TBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TBorderStyle style);
    bool ctl3D() const { return ctl3D_; }
    void setCtl3D(bool on);
    // Whether the whole text is selected when the focus arrives by keyboard.
    bool autoSelect() const { return autoSelect_; }
    void setAutoSelect(bool on) { autoSelect_ = on; }
    // The user changed the text since it was last shown from the field.
    bool modified() const { return dataLink_.modified(); }

    // The text shown; setting it changes only the display, not the field.
    QString caption() const override;
    void setCaption(const QString &caption) override;

    void doEnter() override;
    void doExit() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void applyColor() override;

private:
    void dataChange();
    void updateData();
    void setFocused(bool on);
    void showText(const QString &text);
    bool editsAllowed();

    TFieldDataLink dataLink_;
    TBorderStyle borderStyle_ = bsSingle;
    bool readOnly_ = false;
    bool ctl3D_ = true;
    bool autoSelect_ = true;
    bool focused_ = false;
    bool refocusing_ = false;
};
