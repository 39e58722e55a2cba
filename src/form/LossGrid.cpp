// SPDX-License-Identifier: MIT
#include "form/LossGrid.h"

#include "data/Commit.h"
#include "data/DataModule.h"
#include "form/Hoofd.h"
#include "form/KeyFilter.h"
#include "form/Launchers.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/Messages.h"

namespace {

// Current row while the lines are browsed, and its focused cell.
constexpr TColor BrowseRowColor = 0x00A87200;
constexpr TColor BrowseFocusColor = 0x008A5E00;
// Current row while a line is being edited or added, and its focused cell.
constexpr TColor EditRowColor = clSilver;
constexpr TColor EditFocusColor = clGray;
constexpr TColor OtherRowColor = clWhite;
constexpr TColor CurrentRowText = clWhite;
constexpr TColor NegativeAmountText = clRed;
// The cell editor after every key: the user sees at once where the typing goes.
constexpr TColor TypingColor = clYellow;

constexpr int DescriptionColumn = 0;
constexpr int AmountColumn = 1;

constexpr char16_t DecimalComma = u',';
// A keypad's full stop: not the thousands point here, or "2750.50" would store 275.050.
constexpr char16_t FullStop = u'.';
constexpr char16_t Backspace = 8;
const QString WholeEurosOnly = QStringLiteral("Bedragen worden in hele euro's ingevoerd; centen worden niet overgenomen.");

// Keys that move the caret or end the edit: what is typed after them is no longer the cents
// of a refused comma.
bool leavesTheTyping(quint16 key)
{
    switch (key) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    case VK_DELETE:
        return true;
    default:
        return false;
    }
}

QString columnHint(int column)
{
    switch (column) {
    case DescriptionColumn:
        return QStringLiteral("Omschrijving");
    case AmountColumn:
        return QStringLiteral("Bedrag");
    default:
        return QString();
    }
}

} // namespace

RefusedCents::Place RefusedCents::placeOf(const TDBGrid &grid)
{
    Place place;
    place.editing = grid.editorMode();
    place.row = grid.row();
    place.column = grid.selectedIndex();
    if (TDBGridInplaceEdit *editor = grid.inplaceEditor()) {
        place.editor = editor;
        place.text = editor->text();
        place.cursor = editor->cursorPosition();
        place.selectionStart = editor->selectionStart();
    }
    return place;
}

void RefusedCents::start(const TDBGrid &grid)
{
    typed_ = 1;
    place_ = placeOf(grid);
}

bool RefusedCents::swallow(QChar &Key, const TDBGrid &grid)
{
    if (typed_ == 0)
        return false;
    if (placeOf(grid) != place_) {
        stop();
        return false;
    }
    if (Key.unicode() == Backspace)
        --typed_;
    else if (Key.unicode() >= 0x20)
        ++typed_;
    Key = QChar(0);
    return true;
}

void TFrm_Hoofd::DBGrid_DurfkapitaalDrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol,
                                                   TColumn *Column, TGridDrawState State)
{
    Q_UNUSED(Sender);
    TDBGrid *grid = DBGrid_Durfkapitaal;
    TCanvas *canvas = grid->canvas();

    Memo_Durf->lines().clear();
    TField *amount = grid->fields(AmountColumn);
    if (amount && amount->asCurrency() < Currency() && Column->field()
        && Column->field()->fieldName() == QStringLiteral("BEDRAG"))
        canvas->font().setColor(NegativeAmountText);
    const QString hint = columnHint(grid->selectedIndex());
    if (!hint.isEmpty())
        Memo_Durf->lines().add(hint);

    const bool changing = DataModule1->Tbl_Pga_Durfkapitaal->editing();
    const TColor rowColor = changing ? EditRowColor : BrowseRowColor;
    const TColor focusColor = changing ? EditFocusColor : BrowseFocusColor;

    // Row 0 is the title row, so the grid's row is one ahead of the record on screen.
    if (grid->dataLink()->activeRecord() == grid->row() - 1) {
        canvas->brush().setColor(rowColor);
        canvas->font().setColor(CurrentRowText);
        if (State.testFlag(gdFocused))
            canvas->brush().setColor(focusColor);
    } else {
        canvas->brush().setColor(OtherRowColor);
    }
    grid->defaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TFrm_Hoofd::DBGrid_DurfkapitaalEnter(TComponent *Sender)
{
    Q_UNUSED(Sender);
    DataModule1->Tbl_Pga_Durfkapitaal->last();
}

void TFrm_Hoofd::DBGrid_DurfkapitaalExit(TComponent *Sender)
{
    Q_UNUSED(Sender);
    amountCents_.stop();
    DBGrid_Durfkapitaal->repaint();
    DataModule1->Tbl_Pga_Durfkapitaal->refresh();
}

void TFrm_Hoofd::DBGrid_DurfkapitaalKeyDown(TComponent *Sender, quint16 &Key, TShiftState Shift)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Shift);
    TDBGrid *grid = DBGrid_Durfkapitaal;
    if (TControl *editor = grid->inplaceEditor())
        editor->setColor(TypingColor);
    if (leavesTheTyping(Key))
        amountCents_.stop();
    if (Key == VK_RETURN) {
        if (grid->selectedIndex() == grid->fieldCount() - 1)
            DataModule1->Tbl_Pga_Durfkapitaal->append();
        else
            grid->setSelectedIndex(grid->selectedIndex() + 1);
    }
}

void TFrm_Hoofd::DBGrid_DurfkapitaalKeyPress(TComponent *Sender, QChar &Key)
{
    Q_UNUSED(Sender);
    const int column = DBGrid_Durfkapitaal->selectedIndex();
    if (column == DescriptionColumn || column == AmountColumn)
        StatusBar_Durfkapitaal->panels()->items(1)->setText(columnHint(column));
    if (column != AmountColumn)
        return;
    if (amountCents_.swallow(Key, *DBGrid_Durfkapitaal))
        return;
    if (Key == DecimalComma || Key == FullStop) {
        // Dropping the comma alone would glue the cents to the euros; the user is told, and
        // what follows the comma stays out of the cell.
        Key = QChar(0);
        MessageDlg(WholeEurosOnly, mtWarning, {mbOK}, 0);
        amountCents_.start(*DBGrid_Durfkapitaal);
        return;
    }
    FilterKey(Key, AmountKeys);
}

void TFrm_Hoofd::FormKeyDown(TComponent *Sender, quint16 &Key, TShiftState Shift)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Shift);
    if (Key == VK_F1)
        ShowHelpFile();
    // Posted, not done here: the focused control handles the same key first.
    if (Key == VK_RETURN)
        PostMessage(handle(), WM_NEXTDLGCTL, 0, 0);
    if (Key == VK_UP)
        PostMessage(handle(), WM_NEXTDLGCTL, 1, 0);
    if (Key == VK_NEXT)
        PageControl1->selectNextPage(true);
    if (Key == VK_PRIOR)
        PageControl1->selectNextPage(false);
    if (Key == VK_DELETE && PageControl1->activePageIndex() == LossPage) {
        if (MessageDlg(QStringLiteral("Regel verwijderen ?"), mtConfirmation, {mbOK, mbCancel}, 0) != mrOk)
            return;
        DBGrid_Durfkapitaal->setFocus();
        DeleteCurrentRow(DataModule1->Tbl_Pga_Durfkapitaal);
    }
}

void TFrm_Hoofd::Memo_DurfEnter(TComponent *Sender)
{
    Q_UNUSED(Sender);
    // The memo only names the column; the typing belongs in the grid.
    DBGrid_Durfkapitaal->setFocus();
}
