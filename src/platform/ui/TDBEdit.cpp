// SPDX-License-Identifier: MIT
#include "platform/ui/TDBEdit.h"

#include "platform/core/Dispatch.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/InputRouter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

namespace {
// Keys whose own handling would change the text: they need the record in edit first.
bool changesText(const QKeyEvent *e)
{
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo)
        || e->matches(QKeySequence::Redo) || e->matches(QKeySequence::DeleteEndOfLine)
        || e->matches(QKeySequence::DeleteStartOfWord) || e->matches(QKeySequence::DeleteEndOfWord))
        return true;
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        return true;
    const QString t = e->text();
    return !t.isEmpty() && t.at(0).isPrint();
}
} // namespace

TDBEdit::TDBEdit(TComponent *owner) : QLineEdit(nullptr), TWinControl(owner, this, FontTiming::WhenShown)
{
    initColor(clWindow);
    TDBEdit::applyColor();
    setTabStop(true);
    setAcceptDrops(false);
    // Edits reach the text through the keys only, so every change passes the key events
    // and the record is in edit before the text changes.
    setContextMenuPolicy(Qt::NoContextMenu);
    dataLink_.onDataChange = [this] { dataChange(); };
    dataLink_.onActiveChange = [this] { dataChange(); };
    dataLink_.onEditingChange = [this] { dataChange(); };
    dataLink_.onUpdateData = [this] { updateData(); };
    QObject::connect(this, &QLineEdit::textEdited, this, [this] {
        if (dataLink_.editing())
            dataLink_.setModified();
    });
}

TDBEdit::~TDBEdit()
{
    destroyComponents();
    dataLink_.onDataChange = nullptr;
    dataLink_.onActiveChange = nullptr;
    dataLink_.onEditingChange = nullptr;
    dataLink_.onUpdateData = nullptr;
}

void TDBEdit::setDataSource(TDataSource *source)
{
    dataLink_.setDataSource(source);
    dataChange();
}

void TDBEdit::setDataField(const QString &name)
{
    dataLink_.setFieldName(name);
}

void TDBEdit::setReadOnly(bool on)
{
    readOnly_ = on;
    dataLink_.setReadOnly(on);
    dataChange();
}

void TDBEdit::setBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    setFrame(style != bsNone);
}

void TDBEdit::setCtl3D(bool on)
{
    ctl3D_ = on;
    update();
}

void TDBEdit::applyColor()
{
    TControl::applyColor();
    // A frameless edit shows the colour through its window background as well.
    setAutoFillBackground(true);
}

void TDBEdit::showEvent(QShowEvent *event)
{
    showPendingFont();
    QLineEdit::showEvent(event);
}

void TDBEdit::paintEvent(QPaintEvent *event)
{
    // A picture taken of an edit never shown comes without a show event.
    showPendingFont();
    QLineEdit::paintEvent(event);
}

QString TDBEdit::caption() const
{
    return QLineEdit::text();
}

void TDBEdit::setCaption(const QString &caption)
{
    showText(caption);
}

void TDBEdit::showText(const QString &text)
{
    if (QLineEdit::text() != text)
        QLineEdit::setText(text);
}

bool TDBEdit::editsAllowed()
{
    TField *f = dataLink_.field();
    if (!f || readOnly_ || f->readOnly() || f->calculated())
        return false;
    return dataLink_.edit();
}

void TDBEdit::dataChange()
{
    TField *f = dataLink_.field();
    const bool writable = f && !readOnly_ && !f->readOnly() && !f->calculated() && dataLink_.active();
    // The line itself never takes typing that could not reach the field.
    if (QLineEdit::isReadOnly() != (!writable && f))
        QLineEdit::setReadOnly(!writable && f);
    if (!f) {
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (dataLink_.active() || !dataField().isEmpty())
            showText(QString());
        return;
    }
    const bool editText = focused_ && writable;
    auto *stringField = dynamic_cast<TStringField *>(f);
    // Setting the limit sets the text anew and loses the selection: only when it changes.
    const int limit = editText && stringField ? stringField->size() : 32767;
    if (maxLength() != limit)
        setMaxLength(limit);
    // While focused the text is edited from its start; unfocused it stands as the field
    // would have it stand.
    Qt::Alignment h = Qt::AlignLeft;
    if (!focused_) {
        if (f->alignment() == TAlignment::taRightJustify)
            h = Qt::AlignRight;
        else if (f->alignment() == TAlignment::taCenter)
            h = Qt::AlignHCenter;
    }
    setAlignment(h | Qt::AlignVCenter);
    showText(editText ? f->text() : f->displayText());
}

void TDBEdit::updateData()
{
    if (TField *f = dataLink_.field())
        f->setAsString(QLineEdit::text());
}

void TDBEdit::setFocused(bool on)
{
    if (focused_ == on)
        return;
    focused_ = on;
    dataLink_.reset();
}

void TDBEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    dispatch::guarded([&] {
        const bool wasFocused = focused_;
        setFocused(true);
        if (!wasFocused && autoSelect_ && event->reason() != Qt::MouseFocusReason)
            selectAll();
        else if (!autoSelect_)
            deselect();
    });
}

void TDBEdit::doEnter()
{
    // Coming back after a value that did not store is no new entry.
    if (refocusing_)
        return;
    setFocused(true);
    TWinControl::doEnter();
}

void TDBEdit::doExit()
{
    try {
        dataLink_.updateRecord();
    } catch (...) {
        // The value did not store: the user stays here to put it right. Taking the focus
        // back must not count as entering again.
        refocusing_ = true;
        QLineEdit::setFocus(Qt::OtherFocusReason);
        refocusing_ = false;
        selectAll();
        dispatch::handleCurrent();
        return;
    }
    setFocused(false);
    TWinControl::doExit();
}

void TDBEdit::keyPressEvent(QKeyEvent *event)
{
    dispatch::guarded([&] {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            dataLink_.reset();
            selectAll();
            event->accept();
            return;
        }
        if (changesText(event) && !dataLink_.editing() && !editsAllowed()) {
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            InputRouter::instance().paste(*this, QClipboard::Clipboard);
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    });
}

void TDBEdit::mouseReleaseEvent(QMouseEvent *event)
{
    dispatch::guarded([&] {
        if (!InputRouter::instance().pasteSelection(*this, *event, [this] { return dataLink_.editing() || editsAllowed(); }))
            QLineEdit::mouseReleaseEvent(event);
    });
}
