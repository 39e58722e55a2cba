// SPDX-License-Identifier: MIT
#include "platform/ui/TMemo.h"

#include "platform/core/Exceptions.h"

#include <QPalette>

namespace {

// The memo's lines as the toolkit counts them: an empty last line (after a final line
// break) is not a line of its own.
QStringList splitLines(const QString &plain)
{
    QStringList lines = plain.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

int TMemoLines::count() const
{
    return static_cast<int>(splitLines(memo_->plainText()).size());
}

QString TMemoLines::strings(int index) const
{
    const QStringList lines = splitLines(memo_->plainText());
    if (index < 0 || index >= lines.size())
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return lines.at(index);
}

void TMemoLines::clear()
{
    memo_->setPlainTextLater(QString());
}

void TMemoLines::add(const QString &line)
{
    // Every added line ends with its line break, so that an empty line added last is a
    // line of its own.
    QString plain = memo_->plainText();
    if (!plain.isEmpty() && !plain.endsWith(QLatin1Char('\n')))
        plain += QLatin1Char('\n');
    memo_->setPlainTextLater(plain + line + QLatin1Char('\n'));
}

QString TMemoLines::text() const
{
    QString result;
    for (const QString &line : splitLines(memo_->plainText()))
        result += line + QStringLiteral("\r\n");
    return result;
}

void TMemoLines::setText(const QString &text)
{
    memo_->setCaption(text);
}

TMemo::TMemo(TComponent *owner) : QPlainTextEdit(nullptr), TWinControl(owner, this, FontTiming::WhenShown)
{
    // Tab moves the focus on; the memo takes no tab characters.
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    setTabStop(true);
    initColor(clWindow);
    applyColor();
    // What the user types is the memo's text as well.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            plain_ = toPlainText();
    });
}

void TMemo::setPlainTextLater(const QString &plain)
{
    if (plain == plain_)
        return;
    plain_ = plain;
    if (showPending_)
        return;
    showPending_ = true;
    QMetaObject::invokeMethod(this, [this] { showPlainText(); }, Qt::QueuedConnection);
}

void TMemo::showPlainText()
{
    showPending_ = false;
    if (toPlainText() == plain_)
        return;
    showing_ = true;
    setPlainText(plain_);
    showing_ = false;
}

TMemo::~TMemo()
{
    destroyComponents();
}

bool TMemo::wordWrap() const
{
    return lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TMemo::setWordWrap(bool on)
{
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

QString TMemo::caption() const
{
    return QString(plain_).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void TMemo::setCaption(const QString &caption)
{
    QString plain = caption;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    plain_ = plain;
    showPlainText();
}

void TMemo::showEvent(QShowEvent *event)
{
    showPendingFont();
    QPlainTextEdit::showEvent(event);
}

void TMemo::paintEvent(QPaintEvent *event)
{
    // A picture taken of a memo never shown comes without a show event.
    showPendingFont();
    QPlainTextEdit::paintEvent(event);
}

void TMemo::applyColor()
{
    TWinControl::applyColor();
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Base, toQColor(color()));
    viewport()->setPalette(p);
}

void TMemo::applyFont()
{
    TWinControl::applyFont();
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Text, toQColor(TControl::font().color()));
    viewport()->setPalette(p);
}
