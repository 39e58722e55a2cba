// SPDX-License-Identifier: MIT
#include "platform/ui/TDBGridInplaceEdit.h"

#include "platform/core/Dispatch.h"
#include "platform/ui/InputRouter.h"
#include "platform/ui/TDBGrid.h"

#include <QKeyEvent>

// Sorts the keys typed in the cell editor between the grid and the text. Tab is caught in event
// and sent down the same path as the other keys; keyPressEvent then gives navigation keys and
// Enter to the grid, and lets a key that changes text through only when the grid's canEditModify
// agrees. An edit by the user marks the data link modified while it is editing.
TDBGridInplaceEdit::TDBGridInplaceEdit(TDBGrid *grid) : QLineEdit(grid), TWinControl(grid, this), grid_(grid)
{
    initColor(clWindow);
    TControl::applyColor();
    setFrame(false);
    setTextMargins(GridTextInset - 1, 0, 0, 0);
    // Text comes in through the keys, or a paste that goes through the same key events.
    setContextMenuPolicy(Qt::NoContextMenu);
    // A drop would insert text without passing the canEditModify check in keyPressEvent.
    setAcceptDrops(false);
    setFocusPolicy(Qt::ClickFocus);
    setParentFont(false);
    hide();
    // QLineEdit emits textEdited for user edits but not for setText, so loading text through
    // setCaption does not mark the record modified.
    QObject::connect(this, &QLineEdit::textEdited, this, [this] {
        if (grid_->dataLink_.editing())
            grid_->dataLink_.setModified();
    });
}

TDBGridInplaceEdit::~TDBGridInplaceEdit()
{
    destroyComponents();
}

TControl *TDBGridInplaceEdit::keyTarget()
{
    return grid_;
}

QString TDBGridInplaceEdit::caption() const
{
    return QLineEdit::text();
}

void TDBGridInplaceEdit::setCaption(const QString &caption)
{
    QLineEdit::setText(caption);
}

bool TDBGridInplaceEdit::atLeftSide() const
{
    const int len = static_cast<int>(QLineEdit::text().size());
    // A full selection counts as both ends, a partial one as neither; empty text is at both ends.
    if (!hasSelectedText())
        return cursorPosition() == 0;
    return selectionStart() == 0 && selectionLength() == len;
}

bool TDBGridInplaceEdit::atRightSide() const
{
    const int len = static_cast<int>(QLineEdit::text().size());
    if (!hasSelectedText())
        return cursorPosition() == len;
    return selectionStart() == 0 && selectionLength() == len;
}

bool TDBGridInplaceEdit::passesToGrid(quint16 key, TShiftState shift) const
{
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
        return true;
    case VK_LEFT:
    case VK_HOME:
        // With "abc" and the caret at 1, Left stays in the text; at 0 it goes to the grid. Shift
        // without Ctrl stays here to extend the selection.
        return shift.contains(ssCtrl) || (!shift.contains(ssShift) && atLeftSide());
    case VK_RIGHT:
    case VK_END:
        return shift.contains(ssCtrl) || (!shift.contains(ssShift) && atRightSide());
    case VK_DELETE:
        return shift.contains(ssCtrl);
    case VK_TAB:
        return !shift.contains(ssAlt) && grid_->options().testFlag(dgTabs);
    default:
        return false;
    }
}

bool TDBGridInplaceEdit::event(QEvent *event)
{
    // QWidget's event handling would use Tab to move the focus before keyPressEvent saw it.
    if (grid_->takesTab(event)) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QLineEdit::event(event);
}

void TDBGridInplaceEdit::keyPressEvent(QKeyEvent *event)
{
    dispatch::guarded([&] {
        event->accept();
        const quint16 vk = virtualKeyFromQt(event->key(), event->modifiers());
        const TShiftState shift = shiftStateFromQt(event->modifiers());
        // A key that arrives while the editor is hidden is the grid's.
        if (!isVisible()) {
            quint16 k = vk;
            grid_->gridKeyDown(k, shift);
            // gridKeyDown zeroes a key it used, so its character must not follow.
            if (k != 0) {
                QChar ch = keyCharFromQt(*event);
                if (!ch.isNull())
                    grid_->gridKeyPress(ch);
            }
            return;
        }
        if (vk == VK_F2)
            return;
        if (passesToGrid(vk, shift)) {
            quint16 k = vk;
            grid_->gridKeyDown(k, shift);
            return;
        }
        if (vk == VK_RETURN) {
            QChar ch(0x0D);
            grid_->gridKeyPress(ch);
            return;
        }
        const QString t = event->text();
        // Keys that only move the caret or select skip the canEditModify check.
        const bool changes = (!t.isEmpty() && t.at(0).isPrint()) || event->key() == Qt::Key_Backspace
                             || event->key() == Qt::Key_Delete || event->matches(QKeySequence::Paste)
                             || event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo)
                             || event->matches(QKeySequence::Redo);
        if (changes && !grid_->canEditModify())
            return;
        if (event->matches(QKeySequence::Paste)) {
            InputRouter::instance().paste(*this, QClipboard::Clipboard);
            return;
        }
        // Undoes the accept above, so QLineEdit decides whether the key travels on to the parent
        // widget.
        event->ignore();
        QLineEdit::keyPressEvent(event);
    });
}

void TDBGridInplaceEdit::mouseReleaseEvent(QMouseEvent *event)
{
    dispatch::guarded([&] {
        // QLineEdit gets the release only when the router did not handle it.
        if (!InputRouter::instance().pasteSelection(*this, *event, [this] { return grid_->canEditModify(); }))
            QLineEdit::mouseReleaseEvent(event);
    });
}
