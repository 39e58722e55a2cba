// SPDX-License-Identifier: MIT
#include "platform/ui/Accessibility.h"

#include "platform/db/DataSet.h"
#include "platform/ui/Form.h"
#include "platform/ui/TAdvStatusBar.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TToolBar.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <map>
#include <utility>

namespace accessibility {

// ---- text segments ----------------------------------------------------------------------

namespace {

// The line feed is left out on purpose: word and sentence walks swallow trailing blanks with this
// test, and a line feed counted as blank would join the next line to the segment.
bool isBlank(QChar c)
{
    return c.isSpace() && c != QLatin1Char('\n');
}

// The segment that starts at or before `at` (0 <= at < size): walks back to its start and
// forward to its end, one character at a time, so the walk ends within the text.
Segment wordAround(const QString &text, int at)
{
    const int n = static_cast<int>(text.size());
    // In "ab  cd" with at = 3 (the second blank) the first loop steps back to the "b" at 1 and the
    // second to 0; the end then goes from 3 to 4, so the answer is {0, 4}, "ab" with both blanks.
    // Blanks at the very start of the text have no word before them and form a segment of their
    // own.
    int start = at;
    // Blanks belong to the word before them.
    while (start > 0 && isBlank(text.at(start)))
        --start;
    while (start > 0 && !text.at(start - 1).isSpace())
        --start;
    int end = at;
    while (end < n && !text.at(end).isSpace())
        ++end;
    while (end < n && isBlank(text.at(end)))
        ++end;
    // The end has to pass `at`. With an empty segment, a step forward in answer() would ask again
    // at the same offset and never get on.
    if (end == at)
        end = std::min(n, at + 1); // a line feed on its own
    return {start, end};
}

// A line feed belongs to the line it ends. In "ab\ncd" the offsets 0 to 2 all give {0, 3}, and 3
// and 4 give {3, 5}, the last line having no line feed to take along. Only real line feeds count;
// where a widget wraps its text is not known here.
Segment lineAround(const QString &text, int at)
{
    const int n = static_cast<int>(text.size());
    int start = at;
    while (start > 0 && text.at(start - 1) != QLatin1Char('\n'))
        --start;
    int end = at;
    while (end < n && text.at(end) != QLatin1Char('\n'))
        ++end;
    if (end < n)
        ++end; // with its line feed
    return {start, end};
}

// A sentence runs from the end of the one before, or from a line feed, to its own closing mark
// with the blanks after it. In "Ja. Nee." offset 0 gives {0, 4} and offset 4 gives {4, 8}. A line
// without a closing mark ends at its line feed, so a heading is not read together with the text
// below it.
Segment sentenceAround(const QString &text, int at)
{
    const int n = static_cast<int>(text.size());
    // A mark counts only before white space or at the end of the text, so the point in "3.5" does
    // not cut a number in two.
    auto endsSentence = [&](int i) {
        const QChar c = text.at(i);
        return (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?'))
               && (i + 1 == n || text.at(i + 1).isSpace());
    };
    int start = at;
    while (start > 0 && !(endsSentence(start - 1) && text.at(start).isSpace()) && text.at(start - 1) != QLatin1Char('\n'))
        --start;
    // The walk back stops on the blank after the previous sentence. That blank was already given
    // to the previous sentence, so it is skipped here, but never past `at`, which has to stay
    // inside the segment.
    while (start < at && text.at(start).isSpace())
        ++start;
    int end = at;
    while (end < n && !endsSentence(end) && text.at(end) != QLatin1Char('\n'))
        ++end;
    if (end < n)
        ++end;
    while (end < n && isBlank(text.at(end)))
        ++end;
    return {start, std::max(end, start)};
}

} // namespace

// Offsets run from 0 to n inclusive, as a caret can stand after the last character; anything
// outside gives a default Segment, and answer() replaces that with -1 for both ends. Results are
// half open: the character at end is not part of the segment.
Segment segmentAt(const QString &text, int offset, QAccessible::TextBoundaryType boundary)
{
    const int n = static_cast<int>(text.size());
    if (offset < 0 || offset > n)
        return {};
    if (boundary == QAccessible::NoBoundary)
        return {0, n};
    // At the end of the text there is no character left, so this is the one boundary that gives an
    // empty segment there instead of the last one.
    if (boundary == QAccessible::CharBoundary)
        return offset == n ? Segment{n, n} : Segment{offset, offset + 1};
    // Has to come before the next step, which would turn offset 0 of an empty text into -1 and let
    // the walks read outside the string.
    if (n == 0)
        return {0, 0};
    // The walks need a real character to stand on. A caret at the end counts as standing on the
    // last one: in "ab" offset 2 gives the word {0, 2}.
    const int at = offset == n ? n - 1 : offset;
    switch (boundary) {
    case QAccessible::WordBoundary: return wordAround(text, at);
    case QAccessible::SentenceBoundary: return sentenceAround(text, at);
    // Lines and paragraphs share this case, as both end at a line feed here.
    default: return lineAround(text, at);
    }
}

namespace {

// A text interface over a string the widget shows, answered from that string alone.
class TextAnswers : public QAccessibleTextInterface {
public:
    // Every answer below asks for this again and keeps no copy, so a change of the widget's text
    // needs no notice. Offsets from an earlier call may no longer fit, which is why each method
    // checks its range anew.
    virtual QString wholeText() const = 0;

    int characterCount() const override { return static_cast<int>(wholeText().size()); }

    QString text(int startOffset, int endOffset) const override
    {
        const QString t = wholeText();
        const int n = static_cast<int>(t.size());
        // The end is settled first because it is the upper limit of the clamp for the start. In
        // "abcd" the range (3, -1) gives "d", and (5, 2) becomes (2, 2), an empty text rather than
        // a negative length.
        if (endOffset < 0 || endOffset > n)
            endOffset = n;
        startOffset = std::clamp(startOffset, 0, endOffset);
        return t.mid(startOffset, endOffset - startOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        return answer(caretOr(offset), boundary, 0, startOffset, endOffset);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override
    {
        return answer(caretOr(offset), boundary, -1, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override
    {
        return answer(caretOr(offset), boundary, 1, startOffset, endOffset);
    }

    // One run of plain text over the whole of it.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const int n = characterCount();
        if (offset < 0 || offset > n) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        *startOffset = 0;
        *endOffset = n;
        return QString();
    }

    void scrollToSubstring(int, int) override {}

private:
    // -2 stands for the caret.
    int caretOr(int offset) const { return offset == -2 ? cursorPosition() : offset; }

    // The segment at the offset, or the one before or after it.
    QString answer(int offset, QAccessible::TextBoundaryType boundary, int step, int *startOffset, int *endOffset) const
    {
        // One copy of the text serves the whole answer, so the segment and the characters cut out
        // by it belong together.
        const QString t = wholeText();
        const int n = static_cast<int>(t.size());
        Segment s = segmentAt(t, offset, boundary);
        // The neighbour is found by asking again just outside the present segment. In "een twee"
        // offset 5 lies in the word {4, 8}: a step back asks at 3 and gets "een " as {0, 4}. A
        // step forward from there asks at 4. At either end of the text the answer is an empty
        // segment at that end.
        if (offset >= 0 && offset <= n && step != 0 && boundary != QAccessible::NoBoundary) {
            if (step < 0)
                s = s.start > 0 ? segmentAt(t, s.start - 1, boundary) : Segment{0, 0};
            else
                s = s.end < n ? segmentAt(t, s.end, boundary) : Segment{n, n};
        } else if (step != 0 && boundary == QAccessible::NoBoundary) {
            // The whole text has no neighbours, so what is before it or after it is empty.
            s = step < 0 ? Segment{0, 0} : Segment{n, n};
        }
        // Decided last, so that it overrules whatever was worked out above: a bad offset gives -1
        // for both ends and no text.
        if (offset < 0 || offset > n) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        *startOffset = s.start;
        *endOffset = s.end;
        return t.mid(s.start, s.end - s.start);
    }
};

// Where the reader is told the focus is: the focus widget, or the control the keys last went
// to when its enter handler handed the keyboard focus on (the overview's values hand it to the
// page control): that control is what the clerk reached, so it is the one told as focused.
QWidget *readerFocus()
{
    // The result is null when no widget of the application has the focus. In a window that is not
    // a TForm, or in a form where nothing was handed on, it is simply the focus widget.
    QWidget *focus = QApplication::focusWidget();
    auto *form = focus ? dynamic_cast<TForm *>(focus->window()) : nullptr;
    const TControl *from = form ? form->handedFrom() : nullptr;
    return from ? from->widget() : focus;
}

// A widget read as its text, with a text interface of its own and no children.
class TextWidgetAccessible : public QAccessibleWidget, public TextAnswers {
public:
    using QAccessibleWidget::QAccessibleWidget;

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast is needed because the result travels as a void pointer: the text interface is a
        // second base with an address of its own, and a bare `this` would be read as the wrong
        // object.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    // This overload hides the one that takes two offsets, so the using declaration below brings
    // that one back; a subclass that overrides this has to repeat it.
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? wholeText() : QAccessibleWidget::text(t);
    }
    using TextAnswers::text;
    // Viewports, scroll bars and other inner widgets are kept from the reader. The three child
    // methods have to agree, or a reader would find a child it cannot place.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
};

// ---- the line edits: TDBEdit and the grid's cell editor -----------------------------------

class LineEditAccessible : public TextWidgetAccessible {
public:
    explicit LineEditAccessible(QLineEdit *edit) : TextWidgetAccessible(edit, QAccessible::EditableText) {}

    // The cast holds because the constructor takes nothing but a QLineEdit.
    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }
    QString wholeText() const override { return edit()->text(); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The edit also counts as focused when it handed the keyboard focus on and another widget
        // holds it. PagesAccessible drops its own focus in that case, so the two are not told as
        // focused together.
        s.focused = s.focused || readerFocus() == edit();
        s.editable = !edit()->isReadOnly();
        s.readOnly = edit()->isReadOnly();
        s.selectableText = true;
        s.multiLine = false;
        return s;
    }

    void selection(int index, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // There is at most one selection, number 0. Any other index, or no selected text, leaves
        // both ends at 0.
        if (index == 0 && edit()->hasSelectedText()) {
            *startOffset = static_cast<int>(edit()->selectionStart());
            *endOffset = *startOffset + static_cast<int>(edit()->selectionLength());
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { edit()->deselect(); }
    // With five characters a call for 3 to 9 becomes 3 to 5 and selects two. The end is clamped to
    // the start from below, because QLineEdit takes a length and a negative one would select
    // backwards. A line edit holds one selection, so the index is ignored and addSelection()
    // replaces what was selected.
    void setSelection(int, int startOffset, int endOffset) override
    {
        const int n = characterCount();
        startOffset = std::clamp(startOffset, 0, n);
        endOffset = std::clamp(endOffset, startOffset, n);
        edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(std::clamp(position, 0, characterCount())); }

    QRect characterRect(int offset) const override
    {
        const QString t = wholeText();
        if (offset < 0 || offset >= t.size())
            return QRect();
        // Measured in the edit's font from the start of its text (short values never scroll).
        QLineEdit *e = edit();
        const QFontMetrics fm(e->font());
        const QPoint at = e->mapToGlobal(QPoint(0, 0));
        // The advance of all characters before the offset gives the left edge. The box is as high
        // as the font and centred in the edit: in an edit 20 high with a font of 14 it begins 3
        // below the top.
        const int x = at.x() + e->textMargins().left() + 2 + fm.horizontalAdvance(t.left(offset));
        return QRect(x, at.y() + (e->height() - fm.height()) / 2, fm.horizontalAdvance(t.at(offset)), fm.height());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
};

// ---- the memo: text to read, not a place to type ------------------------------------------

class MemoAccessible : public TextWidgetAccessible {
public:
    explicit MemoAccessible(TMemo *memo) : TextWidgetAccessible(memo, QAccessible::StaticText) {}

    TMemo *memo() const { return static_cast<TMemo *>(widget()); }
    QString wholeText() const override { return memo()->plainText(); }

    QString text(QAccessible::Text t) const override
    {
        // The description is trimmed for reading aloud. The value, answered by the base class, is
        // not, as the offsets of the text interface count from the untrimmed text.
        return t == QAccessible::Description ? wholeText().trimmed() : TextWidgetAccessible::text(t);
    }
    using TextAnswers::text;

    QAccessible::State state() const override
    {
        // Starts from the plain widget's state and not from readerFocus(), since a memo is never
        // told as focused.
        QAccessible::State s = QAccessibleWidget::state();
        // The focus never stays here: a click hands it straight back.
        s.focusable = false;
        s.focused = false;
        s.editable = false;
        s.readOnly = true;
        s.multiLine = true;
        return s;
    }

    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    // The memo tells no caret of its own, so a reader that asks at the caret (-2) gets the first
    // segment of the text.
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset >= characterCount())
            return QRect();
        QTextCursor c(memo()->document());
        // A document counts one character more than its text, for the end of the last block, so
        // count - 1 is the last place a cursor can take. The limit keeps the cursor valid should
        // the plain text be longer than the document.
        c.setPosition(std::min(offset, memo()->document()->characterCount() - 1));
        // This is the place of the caret before the character, in the viewport's coordinates, so
        // it has to be mapped by the viewport and not by the memo, whose frame would shift it.
        const QRect r = memo()->cursorRect(c);
        return QRect(memo()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return memo()->cursorForPosition(memo()->viewport()->mapFromGlobal(point)).position();
    }
};

// ---- texts that are painted, not widgets: status panels, the toolbar's banner -------------

// A text of a widget with no widget of its own, made and owned by the widget's interface.
class PaintedText : public QAccessibleInterface {
public:
    PaintedText(QWidget *owner, std::function<QString()> name, std::function<QString()> description,
                std::function<QRect()> place)
        : owner_(owner), name_(std::move(name)), description_(std::move(description)), place_(std::move(place))
    {}

    // The widget can go while a reader still holds this interface. The QPointer is null from then
    // on, and the methods that need the widget check it first.
    bool isValid() const override { return owner_ != nullptr; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(owner_.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        // The functions passed in use the widget without a check of their own, so they must not be
        // called once it is gone.
        if (!owner_)
            return QString();
        if (t == QAccessible::Name)
            return name_();
        // The description may be left out, as the toolbar does; calling an empty std::function
        // would throw.
        if (t == QAccessible::Description && description_)
            return description_();
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!owner_)
            return QRect();
        // The place is asked for at each call, in the owner's coordinates, so moved or resized
        // panels are followed.
        const QRect r = place_();
        return QRect(owner_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !owner_ || !owner_->isVisible();
        return s;
    }

private:
    QPointer<QWidget> owner_;
    std::function<QString()> name_;
    std::function<QString()> description_;
    std::function<QRect()> place_;
};

// An interface with painted texts before its child widgets. The texts are made on first
// asking and stay until the interface goes.
class WithPaintedTexts : public QAccessibleWidget {
public:
    WithPaintedTexts(QWidget *w, QAccessible::Role role) : QAccessibleWidget(w, role) {}
    ~WithPaintedTexts() override
    {
        // Registering handed the texts to Qt's table of interfaces, which knows them by id and has
        // no widget to tie them to. Unless they are removed here they would outlive the widget
        // they describe.
        for (const auto &[index, id] : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }

    // May change during the life of the interface, so it is asked anew at each call and not kept.
    virtual int paintedCount() const = 0;
    // Returns a new object; child() registers it at once and from then on Qt's table owns it.
    virtual PaintedText *makePainted(int index) const = 0;

    int childCount() const override { return paintedCount() + QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        const int n = paintedCount();
        if (index < 0)
            return nullptr;
        // Painted texts take the first indexes and child widgets follow. With three panels,
        // child(3) is the first child widget, and indexOfChild() adds the same three on the way
        // back.
        if (index >= n)
            return QAccessibleWidget::child(index - n);
        auto it = ids_.find(index);
        if (it == ids_.end())
            it = ids_.emplace(index, QAccessible::registerAccessibleInterface(makePainted(index))).first;
        return QAccessible::accessibleInterface(it->second);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A text made while there were more panels stays in the map. It is still recognised here,
        // but past the present count it has no place and gives -1.
        for (const auto &[index, id] : ids_)
            if (QAccessible::accessibleInterface(id) == child)
                return index < paintedCount() ? index : -1;
        const int i = QAccessibleWidget::indexOfChild(child);
        return i < 0 ? -1 : i + paintedCount();
    }

private:
    mutable std::map<int, QAccessible::Id> ids_;
};

// Tells each panel as a text of its own, or the one simple text while the bar is in simple mode.
// The text made for index 0 serves both modes, since it looks at the mode whenever it is read.
class StatusBarAccessible : public WithPaintedTexts {
public:
    explicit StatusBarAccessible(TAdvStatusBar *bar) : WithPaintedTexts(bar, QAccessible::StatusBar) {}
    TAdvStatusBar *bar() const { return static_cast<TAdvStatusBar *>(widget()); }

    int paintedCount() const override { return bar()->simplePanel() ? 1 : bar()->panels()->count(); }
    PaintedText *makePainted(int index) const override
    {
        QPointer<TAdvStatusBar> bar = this->bar();
        // The panel is looked up by index at each reading and no pointer to it is kept, so a panel
        // that was removed gives an empty text.
        auto panel = [bar, index]() -> TStatusPanel * {
            return bar && index < bar->panels()->count() ? bar->panels()->items(index) : nullptr;
        };
        return new PaintedText(
            bar,
            [bar, panel] {
                if (bar->simplePanel())
                    return bar->simpleText().trimmed();
                TStatusPanel *p = panel();
                return p ? p->shownText().trimmed() : QString();
            },
            [bar, panel] {
                // An owner-drawn panel's own text says something of its own (the current column).
                TStatusPanel *p = panel();
                // Nothing is told when it would only repeat the name: in simple mode, for a plain
                // text panel, or when the panel's text is also what it shows.
                if (!p || bar->simplePanel() || p->style() == psText || p->text() == p->shownText())
                    return QString();
                return p->text().trimmed();
            },
            [bar, index] { return bar->panelRect(index); });
    }
    // The panels' texts together, so a reader that reads the bar whole hears them all.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description) {
            QStringList parts;
            // Empty texts are skipped so that no stray commas are read: panels with "Klaar", ""
            // and "3" give "Klaar, 3".
            for (int i = 0; i < paintedCount(); ++i)
                if (QAccessibleInterface *c = child(i)) {
                    for (const QString &s : {c->text(QAccessible::Name), c->text(QAccessible::Description)})
                        if (!s.isEmpty())
                            parts << s;
                }
            return parts.join(QStringLiteral(", "));
        }
        return WithPaintedTexts::text(t);
    }
};

// The banner is one painted text at index 0 that covers the whole bar, and child widgets follow
// from index 1. The bar repeats the text as its own description for a reader that does not go into
// its children.
class ToolBarAccessible : public WithPaintedTexts {
public:
    explicit ToolBarAccessible(TToolBar *bar) : WithPaintedTexts(bar, QAccessible::ToolBar) {}
    TToolBar *bar() const { return static_cast<TToolBar *>(widget()); }
    int paintedCount() const override { return 1; }
    PaintedText *makePainted(int) const override
    {
        QPointer<TToolBar> bar = this->bar();
        return new PaintedText(
            bar, [bar] { return bar->shownTexts().join(QLatin1Char(' ')).trimmed(); }, nullptr,
            [bar] { return bar->rect(); });
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return bar()->shownTexts().join(QLatin1Char(' ')).trimmed();
        return WithPaintedTexts::text(t);
    }
};

// ---- roles --------------------------------------------------------------------------------

class ProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressAccessible(TProgressBar *bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}
    TProgressBar *bar() const { return static_cast<TProgressBar *>(widget()); }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        // The bare position, not a percentage: 40 in a range of 0 to 200 reads "40". The range
        // comes from the value interface, through which a reader can look but not change anything.
        if (t == QAccessible::Value)
            return QString::number(bar()->position());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return bar()->position(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return bar()->max(); }
    QVariant minimumValue() const override { return bar()->min(); }
    QVariant minimumStepSize() const override { return bar()->step(); }
};

// The page control holds its pages as tabs. While it holds the keyboard focus for a control
// that handed it on, that control is told as focused instead.
class PagesAccessible : public QAccessibleWidget {
public:
    explicit PagesAccessible(TPageControl *pages) : QAccessibleWidget(pages, QAccessible::PageTabList) {}
    TPageControl *pages() const { return static_cast<TPageControl *>(widget()); }

    // Only the pages are children, including those whose tab is hidden, which PageAccessible marks
    // as invisible. Other widgets inside the page control are not told.
    int childCount() const override { return pages()->pageCount(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= pages()->pageCount())
            return nullptr;
        return QAccessible::queryAccessibleInterface(pages()->pages(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < pages()->pageCount(); ++i)
            if (child && child->object() == pages()->pages(i))
                return i;
        return -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // When an edit has handed the focus here, the widget itself reports focus but
        // readerFocus() names the edit, so this becomes false and the edit's own state becomes
        // true.
        s.focused = s.focused && readerFocus() == pages();
        return s;
    }
};

// A page stands for its tab as well as for its contents: the name is the tab's caption, and the
// state says whether the tab can be seen and whether it is the active one.
class PageAccessible : public QAccessibleWidget {
public:
    explicit PageAccessible(TTabSheet *sheet) : QAccessibleWidget(sheet, QAccessible::PageTab) {}
    TTabSheet *sheet() const { return static_cast<TTabSheet *>(widget()); }
    QAccessibleInterface *parent() const override
    {
        // PagesAccessible gives this page as its direct child, so the way up has to lead straight
        // back to it, whatever widgets lie between them. A sheet without a page control keeps its
        // ordinary parent.
        return sheet()->pageControl() ? QAccessible::queryAccessibleInterface(sheet()->pageControl())
                                      : QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return sheet()->caption().trimmed();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const TPageControl *pages = sheet()->pageControl();
        s.selectable = true;
        s.selected = pages && pages->activePage() == sheet();
        // Taken from the tab and not from the sheet: a page that is hidden behind the active one
        // can still be chosen.
        s.invisible = !sheet()->tabVisible();
        return s;
    }
};

// The window's name says whose return is open.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(TForm *form) : QAccessibleWidget(form, QAccessible::Dialog) {}
    QString text(QAccessible::Text t) const override
    {
        auto *form = static_cast<TForm *>(widget());
        if (t == QAccessible::Name && !form->titleDetail().isEmpty())
            return form->windowTitle() + QStringLiteral(" \u2013 ") + form->titleDetail();
        return QAccessibleWidget::text(t);
    }
};

// ---- the grid -----------------------------------------------------------------------------

class GridAccessible;

// A header or a data cell, by its place on screen: the text is read when asked for.
class GridCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // Row and column are places on screen and never change. After scrolling the same object reads
    // another record, so it must not be taken as standing for one.
    GridCell(TDBGrid *grid, int row, int column) : grid_(grid), row_(row), column_(column) {}

    bool isHeader() const { return row_ < 0; }
    bool isValid() const override
    {
        // When the grid shows fewer rows or columns the cell is not deleted but turns invalid, and
        // it is valid again once its place is back. The methods that read the grid by place depend
        // on this check.
        return grid_ && column_ < grid_->columns().count() && (isHeader() || row_ < grid_->shownRowCount());
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // A header gets no table cell interface, so its row of -1 does not reach a reader as a row
        // number.
        if (t == QAccessible::TableCellInterface && !isHeader())
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    QString title() const
    {
        return grid_ && column_ < grid_->columns().count() ? grid_->columns().items(column_)->title().caption()
                                                           : QString();
    }
    bool isCurrent() const
    {
        return grid_ && !isHeader() && row_ == grid_->currentShownRow() && column_ == grid_->selectedIndex();
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        if (isHeader())
            return t == QAccessible::Name ? title() : QString();
        if (t == QAccessible::Name || t == QAccessible::Value)
            return grid_->shownCellText(row_, column_);
        if (t == QAccessible::Description) {
            // Only the row being worked on can be the new one, so the mark for a new row is added
            // to the column title in that row alone.
            const bool fresh = row_ == grid_->currentShownRow() && grid_->currentRowIsNew();
            return fresh ? title() + QStringLiteral(", nieuwe regel") : title();
        }
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // The grid counts its title row as 0 and its data rows by their full number, while row_
        // counts from the first row on screen. With topRow() at 5, the cell with row_ 2 asks for
        // grid row 7.
        const QRect r = grid_->cellRect(column_, isHeader() ? 0 : row_ + grid_->topRow());
        return QRect(grid_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return isHeader() ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.readOnly = isHeader() || grid_->readOnly();
        if (isHeader())
            return s;
        s.focusable = true;
        s.selectable = true;
        s.selected = isCurrent();
        s.active = isCurrent();
        // The current cell stays selected when the keyboard is elsewhere, but it is focused only
        // while the grid itself is.
        s.focused = isCurrent() && grid_->focused();
        return s;
    }

    // The table cell's own interface.
    bool isSelected() const override { return isCurrent(); }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    QPointer<TDBGrid> grid_;
    int row_;
    int column_;
};

// The rows on screen as a table: the column titles first (the header row), then the cells
// row by row, then the cell editor once there is one.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(TDBGrid *grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~GridAccessible() override
    {
        // As with the painted texts, the cells are owned by Qt's table of interfaces and have to
        // be taken out by hand.
        for (const auto &[place, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
    }
    TDBGrid *grid() const { return static_cast<TDBGrid *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // row -1 is the header row.
    QAccessibleInterface *cell(int row, int column) const
    {
        if (column < 0 || column >= columnCount() || row < -1 || row >= rowCount())
            return nullptr;
        // A cell is made when first asked for and kept for its place, so a reader gets the same
        // object each time. This also gives it the id that events need. Rows that leave the screen
        // keep their entries for when they return.
        auto it = cells_.find({row, column});
        if (it == cells_.end())
            it = cells_.emplace(std::pair{row, column},
                                QAccessible::registerAccessibleInterface(new GridCell(grid(), row, column)))
                     .first;
        return QAccessible::accessibleInterface(it->second);
    }
    QAccessibleInterface *editor() const
    {
        QWidget *e = grid()->inplaceEditor();
        return e ? QAccessible::queryAccessibleInterface(e) : nullptr;
    }

    // The editor comes last, so that its arrival does not shift the index of any cell.
    int childCount() const override { return columnCount() * (rowCount() + 1) + (editor() ? 1 : 0); }
    QAccessibleInterface *child(int index) const override
    {
        const int n = columnCount();
        if (index < 0 || n == 0)
            return nullptr;
        // With three columns and two rows, 0 to 2 are the titles, 3 to 8 the cells and 9 is the
        // editor. Index 7 gives row 7 / 3 - 1 = 1 and column 7 % 3 = 1. indexOfChild() reverses
        // it: (1 + 1) * 3 + 1 = 7.
        if (index < n * (rowCount() + 1))
            return cell(index / n - 1, index % n);
        return index == n * (rowCount() + 1) ? editor() : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child == editor())
            return columnCount() * (rowCount() + 1);
        for (const auto &[place, id] : cells_)
            if (QAccessible::accessibleInterface(id) == child) {
                const auto [row, column] = place;
                // A cell kept from a time with more rows or columns has no index now; the formula
                // would give it that of another child.
                return row < rowCount() && column < columnCount() ? (row + 1) * columnCount() + column : -1;
            }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface *c = child(i); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        if (grid()->editorFocused())
            return editor();
        return currentCell();
    }
    QAccessibleInterface *currentCell() const
    {
        const int row = grid()->currentShownRow();
        // Without a current row on screen there is no current cell, and the selection methods
        // below then report nothing as selected.
        return row >= 0 ? cell(row, grid()->selectedIndex()) : nullptr;
    }

    // The table interface.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    // Row -1 is refused here, since in the table interface rows are data rows only. Titles are
    // reached through columnDescription() or as children.
    QAccessibleInterface *cellAt(int row, int column) const override { return row < 0 ? nullptr : cell(row, column); }
    QString columnDescription(int column) const override
    {
        QAccessibleInterface *h = cell(-1, column);
        return h ? h->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int) const override { return QString(); }
    int columnCount() const override { return grid()->columns().count(); }
    int rowCount() const override { return grid()->shownRowCount(); }
    int selectedCellCount() const override { return currentCell() ? 1 : 0; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return currentCell() ? 1 : 0; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QAccessibleInterface *c = currentCell();
        return c ? QList<QAccessibleInterface *>{c} : QList<QAccessibleInterface *>{};
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        const int row = grid()->currentShownRow();
        return row >= 0 ? QList<int>{row} : QList<int>{};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return row >= 0 && row == grid()->currentShownRow(); }
    // The selection follows the grid's current cell and cannot be set through this interface, so
    // these calls report failure.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing to adjust: cells are kept by place and read their text when asked, so rows that come
    // or go leave no stored contents out of date.
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

    // What was last told, to tell only changes.
    int toldRows = -1;
    // 0 is also what gridChanged() uses when there is no active data set. The -1 for the rows
    // above means that nothing was told yet, so the first call only notes the number of rows.
    int toldRecord = 0;
    int toldColumn = -1;
    bool toldNew = false;

private:
    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
};

// Defined down here because the cast needs the complete GridAccessible. The header is the table's
// own cell object, so it is the same one a reader finds among the children.
QList<QAccessibleInterface *> GridCell::columnHeaderCells() const
{
    auto *table = dynamic_cast<GridAccessible *>(parent());
    QAccessibleInterface *h = table ? table->cell(-1, column_) : nullptr;
    return h ? QList<QAccessibleInterface *>{h} : QList<QAccessibleInterface *>{};
}

// ---- menu items: named without the shortcut that stands beside them -----------------------

// The menu or bar that shows the action.
QWidget *shownIn(QAction *action)
{
    // An action can be attached to several objects, such as a button beside a menu. The first menu
    // or menu bar in the list is taken as its place.
    for (QObject *o : action->associatedObjects())
        if (qobject_cast<QMenu *>(o) || qobject_cast<QMenuBar *>(o))
            return static_cast<QWidget *>(o);
    return nullptr;
}

// A form's menus show an item's shortcut after a tab in its text (Qt is left no key to match):
// the name is the caption without it, the shortcut is the accelerator, the mnemonic too.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuItemAccessible(QAction *action) : action_(action) {}

    QWidget *owner() const { return action_ ? shownIn(action_) : nullptr; }
    QAction *activeIn(QWidget *w) const
    {
        if (auto *m = qobject_cast<QMenu *>(w))
            return m->activeAction();
        if (auto *b = qobject_cast<QMenuBar *>(w))
            return b->activeAction();
        return nullptr;
    }
    QString caption() const { return action_ ? action_->text().section(QLatin1Char('\t'), 0, 0) : QString(); }

    bool isValid() const override { return action_ && owner(); }
    QObject *object() const override { return action_; }
    QWindow *window() const override { return owner() ? owner()->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(owner()); }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && action_ && action_->menu() ? QAccessible::queryAccessibleInterface(action_->menu()) : nullptr;
    }
    int childCount() const override { return action_ && action_->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && action_ && action_->menu() && child->object() == action_->menu() ? 0 : -1;
    }
    QString text(QAccessible::Text t) const override
    {
        if (!action_)
            return QString();
        QString c = caption();
        if (t == QAccessible::Name) {
            // "&Open" becomes "Open". A doubled sign stands for a real one, so two steps are
            // needed: "&&&Uit" first loses the single sign before the U, leaving "&&Uit", and then
            // becomes "&Uit".
            c.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            return c.replace(QStringLiteral("&&"), QStringLiteral("&"));
        }
        if (t == QAccessible::Accelerator) {
            const QString keys = action_->text().section(QLatin1Char('\t'), 1);
            // The text after the tab comes first: "&Open\tCtrl+O" gives "Ctrl+O", while "&Open"
            // alone gives "Alt+O". A caption with neither gives an empty text.
            if (!keys.isEmpty())
                return keys;
            const qsizetype amp = c.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
            return amp >= 0 ? QStringLiteral("Alt+") + c.at(amp + 1).toUpper() : QString();
        }
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        QWidget *w = owner();
        QRect r;
        if (auto *m = qobject_cast<QMenu *>(w))
            r = m->actionGeometry(action_);
        else if (auto *b = qobject_cast<QMenuBar *>(w))
            r = b->actionGeometry(action_);
        // An action that the menu or bar does not show leaves the rectangle invalid, and an empty
        // one is told instead of a corner of the menu.
        return w && r.isValid() ? QRect(w->mapToGlobal(r.topLeft()), r.size()) : QRect();
    }
    QAccessible::Role role() const override
    {
        return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        QWidget *w = owner();
        if (!action_ || !w)
            return s;
        s.invisible = !w->isVisible() || !action_->isVisible();
        s.focusable = true;
        // Menu items have no keyboard focus of their own; the highlighted one is what the user has
        // reached.
        s.focused = activeIn(w) == action_;
        s.disabled = !action_->isEnabled() || action_->isSeparator();
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        s.hasPopup = action_->menu() != nullptr;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        if (!action_ || action_->isSeparator())
            return {};
        // An item with a submenu opens it and is not pressed, so one action is offered and it
        // depends on the submenu.
        return {action_->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (!action_ || !action_->isEnabled())
            return;
        if (name == pressAction()) {
            action_->trigger();
        } else if (name == showMenuAction() && action_->menu()) {
            // In a menu bar the bar has to open the menu itself, so that it knows which item is
            // active. Elsewhere the submenu is popped up at the top right corner of its item.
            if (auto *b = qobject_cast<QMenuBar *>(owner()))
                b->setActiveAction(action_);
            else
                action_->menu()->popup(rect().topRight());
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QAction> action_;
};

// Qt asks this for an object that has no interface yet and owns what is returned; null leaves the
// object to Qt's other factories. The class name is not used, the casts decide. They also accept
// derived classes, so a type that derives from another one in this list has to be tested before
// it.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *action = qobject_cast<QAction *>(object)) {
        // Only menus that belong to a TForm are renamed; the walk goes up the parents from the
        // menu that shows the action. An action in no menu, or under no form, is left to Qt.
        for (QWidget *w = shownIn(action); w; w = w->parentWidget())
            if (dynamic_cast<TForm *>(w))
                return new MenuItemAccessible(action);
        return nullptr;
    }
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    if (auto *grid = dynamic_cast<TDBGrid *>(w))
        return new GridAccessible(grid);
    if (auto *edit = dynamic_cast<TDBEdit *>(w))
        return new LineEditAccessible(edit);
    if (auto *edit = dynamic_cast<TDBGridInplaceEdit *>(w))
        return new LineEditAccessible(edit);
    if (auto *memo = dynamic_cast<TMemo *>(w))
        return new MemoAccessible(memo);
    if (auto *bar = dynamic_cast<TAdvStatusBar *>(w))
        return new StatusBarAccessible(bar);
    if (auto *bar = dynamic_cast<TToolBar *>(w))
        return new ToolBarAccessible(bar);
    if (auto *bar = dynamic_cast<TProgressBar *>(w))
        return new ProgressAccessible(bar);
    if (auto *pages = dynamic_cast<TPageControl *>(w))
        return new PagesAccessible(pages);
    if (auto *sheet = dynamic_cast<TTabSheet *>(w))
        return new PageAccessible(sheet);
    if (dynamic_cast<TPanel *>(w))
        return new QAccessibleWidget(w, QAccessible::Pane);
    if (auto *form = dynamic_cast<TForm *>(w))
        return new FormAccessible(form);
    return nullptr;
}

// Takes an interface and not an object, because cells have no QObject; the event then finds them
// by the id they were registered with. The event is used up during the call, so it can live on the
// stack.
void send(QAccessibleInterface *iface, QAccessible::Event type)
{
    if (!iface)
        return;
    QAccessibleEvent event(iface, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

// Has to run before a reader first asks about a widget: Qt keeps the interface it made for an
// object, so one made earlier would stay the plain one. Later calls do nothing.
void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

// Compares the grid with what was last told and sends only the difference, so it can be called
// after any change. focusArrived forces the current cell to be told even if it is the same as
// before. Rows are told whether or not the grid has the focus, the current cell only when it has.
void gridChanged(TDBGrid *grid, bool focusArrived)
{
    if (!QAccessible::isActive())
        return;
    auto *table = dynamic_cast<GridAccessible *>(QAccessible::queryAccessibleInterface(grid));
    if (!table)
        return;
    const int rows = table->rowCount();
    if (table->toldRows >= 0 && rows != table->toldRows) {
        // Rows came or went at the end of what is on screen.
        const bool more = rows > table->toldRows;
        QAccessibleTableModelChangeEvent change(grid, more ? QAccessibleTableModelChangeEvent::RowsInserted
                                                           : QAccessibleTableModelChangeEvent::RowsRemoved);
        // Rows are taken to change at the lower end only. Going from 5 to 8 tells rows 5 to 7 as
        // inserted and then each of their cells as created; going from 8 to 5 tells rows 5 to 7 as
        // removed.
        change.setFirstRow(std::min(rows, table->toldRows));
        change.setLastRow(std::max(rows, table->toldRows) - 1);
        QAccessible::updateAccessibility(&change);
        // New cells are told as new children; cells that went have no place left to be told from.
        for (int r = table->toldRows; more && r < rows; ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                send(table->cell(r, c), QAccessible::ObjectCreated);
    }
    table->toldRows = rows;

    TDataSet *ds = grid->dataLink()->dataSet();
    // The record's number is compared, not the row on screen: when the grid scrolls, the current
    // row can stay in the same place while the record in it changes.
    const int record = ds && grid->dataLink()->active() ? ds->displayNumber() : 0;
    const bool fresh = grid->currentRowIsNew();
    const bool moved = record != table->toldRecord || grid->selectedIndex() != table->toldColumn || fresh != table->toldNew;
    // Leaves before the record and column are noted, so a move made while the grid had no focus
    // still counts as news at the next call with focus.
    if (!grid->focused() || !(moved || focusArrived))
        return;
    table->toldRecord = record;
    table->toldColumn = grid->selectedIndex();
    table->toldNew = fresh;
    QAccessibleInterface *current = table->currentCell();
    if (!current)
        return;
    // The move is told twice: the grid names its active child by index, then the cell itself
    // reports the focus. The index comes from indexOfChild(), so the cell has to be one that
    // cell() made, as currentCell() ensures.
    QAccessibleEvent active(grid, QAccessible::ActiveDescendantChanged);
    active.setChild(table->indexOfChild(current));
    QAccessible::updateAccessibility(&active);
    send(current, QAccessible::Focus);
}

void announceFocusLater()
{
    if (!QAccessible::isActive())
        return;
    QPointer<QWidget> was = QApplication::focusWidget();
    // Waits until the present event is done, because an enter handler may still hand the focus on
    // and readerFocus() would answer too early.
    QTimer::singleShot(0, qApp, [was] {
        // If the focus has moved or the widget is gone by now, this announcement is out of date
        // and is dropped.
        if (!was || QApplication::focusWidget() != was)
            return;
        QWidget *now = readerFocus();
        send(QAccessible::queryAccessibleInterface(now), QAccessible::Focus);
        // For a grid the focus on the whole table says too little, so its current cell is told
        // after it, with the flag set because the cell need not have changed since the last visit.
        if (auto *grid = dynamic_cast<TDBGrid *>(now))
            gridChanged(grid, true);
    });
}

} // namespace accessibility
