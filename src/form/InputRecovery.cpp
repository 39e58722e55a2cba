// SPDX-License-Identifier: MIT
#include "form/InputRecovery.h"

#include "form/Hoofd.h"
#include "form/KeyFilter.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/TApplication.h"
#include "startup/Config.h"

#include <typeinfo>

namespace {

constexpr TColor RecoveredColor = clRed;
constexpr TColor HighlightBackground = SuiteBlue;
constexpr TColor HighlightText = clWhite;
constexpr TColor PlainBackground = clWhite;
constexpr TColor PlainText = clBlack;

// Compared as a name, not a type: the cell editor is the grid's private class.
const QString CellEditorClassName = QStringLiteral("TDBGridInplaceEdit");

TDBEdit *asDataEdit(TComponent *Sender)
{
    auto *edit = dynamic_cast<TDBEdit *>(Sender);
    if (!edit)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return edit;
}

// Exactly this class: a descendant is a different error and takes a different road.
template <class E>
bool isExactly(const Exception &error)
{
    return typeid(error) == typeid(E);
}

} // namespace

bool HandleInputException(const Exception &E, TForm *Form)
{
    bool handled = false;
    TControl *active = Form ? Form->activeControl() : nullptr;
    if (active) {
        if (isExactly<EDBEditError>(E) || isExactly<EConvertError>(E)) {
            if (active->className() == CellEditorClassName)
                handled = RecoverCellEditor(Form);
            if (dynamic_cast<TDBEdit *>(active))
                handled = RecoverDataEdit(Form);
        }
        // A failure of the database itself (a locked table, say) is no bad input: wiping the
        // user's figure for it would lose data, so it is shown and nothing is touched.
        if (typeid(*active) == typeid(TDBGrid) && !dynamic_cast<const EDBEngineError *>(&E))
            handled = RecoverGrid(Form);
    }
    // A plain Exception is nobody's input error: whatever was repaired, the user sees it.
    if (isExactly<Exception>(E))
        handled = false;
    return handled;
}

bool RecoverCellEditor(TForm *Form)
{
    TControl *editor = Form->activeControl();
    editor->setText(QString());
    editor->setColor(RecoveredColor);
    return true;
}

bool RecoverDataEdit(TForm *Form)
{
    auto *edit = static_cast<TDBEdit *>(Form->activeControl());
    TField *field = edit->field();
    // An edit whose table is closed has no field to wipe; that is an error of its own.
    if (!field)
        throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(edit->name(), edit->dataField()));
    field->clear();
    // Only the background: a highlighted edit keeps its white text on the red.
    edit->setColor(RecoveredColor);
    return true;
}

bool RecoverGrid(TForm *Form)
{
    try {
        auto *grid = static_cast<TDBGrid *>(Form->activeControl());
        TControl *editor = grid->inplaceEditor();
        if (!editor)
            return false; // nothing typed yet, so nothing to wipe; the error is shown
        TField *field = grid->selectedField();
        if (!field)
            return false;
        editor->setText(QString());
        field->clear();
        editor->setColor(RecoveredColor);
        return true;
    } catch (...) {
        // The grid stays as it is and the error that brought us here is shown instead.
        return false;
    }
}

void HighlightEditOn(TComponent *Sender)
{
    TDBEdit *edit = asDataEdit(Sender);
    edit->setColor(HighlightBackground);
    edit->font().setColor(HighlightText);
}

void HighlightEditOff(TComponent *Sender)
{
    TDBEdit *edit = asDataEdit(Sender);
    edit->setColor(PlainBackground);
    edit->font().setColor(PlainText);
}

void TFrm_Hoofd::AppExceptionHook(TComponent *Sender, Exception &E)
{
    Q_UNUSED(Sender);
    bool handled = false;
    try {
        handled = HandleInputException(E, Frm_Hoofd);
    } catch (...) {
        // The repair itself failed (say, the edit's table was no longer editing): the
        // user is told about the input that started it, once.
        handled = false;
    }
    if (!handled)
        Application->showException(E);
}

void TFrm_Hoofd::DBEdit4Enter(TComponent *Sender)
{
    HighlightEditOn(Sender);
}

void TFrm_Hoofd::DBEdit4Exit(TComponent *Sender)
{
    HighlightEditOff(Sender);
}

void TFrm_Hoofd::DBEdit4KeyPress(TComponent *Sender, QChar &Key)
{
    Q_UNUSED(Sender);
    FilterKey(Key, PercentKeys);
}
