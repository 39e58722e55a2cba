// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/TControl.h"

#include <QPlainTextEdit>
#include <QStringList>

class TMemo;

// The lines of a memo. They are the memo's own text; what it shows follows once control
// returns to the event loop, so a burst of changes (a hint rewritten by every painted grid
// cell) costs one layout of the edit, or none when the text ends as it was.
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

    // The text as the lines have it ("\n" between lines), whether shown yet or not.
    const QString &plainText() const { return plain_; }
    void setPlainTextLater(const QString &plain);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void applyColor() override;
    void applyFont() override;

private:
    void showPlainText();

    TMemoLines lines_{this};
    QString plain_;
    bool showPending_ = false;
    bool showing_ = false;
};
