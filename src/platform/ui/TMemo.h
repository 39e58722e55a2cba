// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/TControl.h"

#include <QPlainTextEdit>
#include <QStringList>

class TMemo;

// The lines of a memo, read and written straight through to what it shows.
class TMemoLines {
public:
    explicit TMemoLines(TMemo *memo) : memo_(memo) {}

    int count() const;
    QString strings(int index) const;
    void clear();
    void add(const QString &line);
    // The lines joined by CR LF, each line ended by one, as the toolkit gives them.
    QString text() const;
    void setText(const QString &text);

private:
    TMemo *memo_;
};

// A multi-line edit. Not read-only and a tab stop unless told otherwise.
class TMemo : public QPlainTextEdit, public TWinControl {
public:
    explicit TMemo(TComponent *owner = nullptr);
    ~TMemo() override;
    DURF_CLASS_NAME(TMemo)
    DURF_CONTROL

    TMemoLines &lines() { return lines_; }
    const TMemoLines &lines() const { return lines_; }
    bool readOnly() const { return isReadOnly(); }
    void setReadOnly(bool on) { QPlainTextEdit::setReadOnly(on); }
    bool wordWrap() const;
    void setWordWrap(bool on);

    QString caption() const override;
    void setCaption(const QString &caption) override;

protected:
    void applyColor() override;
    void applyFont() override;

private:
    TMemoLines lines_{this};
};
