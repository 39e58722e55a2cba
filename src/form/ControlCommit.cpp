// SPDX-License-Identifier: MIT
#include "form/ControlCommit.h"

#include "data/Commit.h"
#include "data/Totals.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dbi.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBGrid.h"

#include <QLineEdit>
#include <typeinfo>

namespace {

// The data source of a control saved on its own; descendants of these classes do their own
// saving and are left alone, hence the exact class.
TDataSource *exactDataControlSource(TControl *control)
{
    if (!control)
        return nullptr;
    const std::type_info &cls = typeid(*control);
    if (cls == typeid(TDBGrid))
        return static_cast<TDBGrid *>(control)->dataSource();
    if (cls == typeid(TDBEdit))
        return static_cast<TDBEdit *>(control)->dataSource();
    return nullptr;
}

} // namespace

void NoEmptyRecord(TControl *Grid)
{
    try {
        bool allEmpty = true;
        if (auto *grid = dynamic_cast<TDBGrid *>(Grid)) {
            grid->repaint();
            for (int i = 0; i < grid->fieldCount(); ++i) {
                if (!grid->fields(i)->asVariant().isNull())
                    allEmpty = false;
            }
            // What is typed into the cell being edited reaches its field only when the cell
            // is left or the line saved; a line whose only content is still in the cell
            // editor is not empty, and dropping it would lose what the user typed.
            if (grid->editorMode() && grid->inplaceEditor() &&
                !static_cast<const QLineEdit *>(grid->inplaceEditor())->text().isEmpty())
                allEmpty = false;
            TDataSource *source = grid->dataSource();
            if (allEmpty && source && source->dataSet())
                source->dataSet()->cancel();
        }
    } catch (const Exception &e) {
        MessageDlg(QStringLiteral("Fout in NoEmptyRecord") + QChar(10) + e.message(), mtWarning, {mbOK}, 0);
        Abort();
    }
}

void SaveActiveControlData(TControl *Control, bool Flush, QString &DataSetName)
{
    const bool recognised = Control && (typeid(*Control) == typeid(TDBGrid) || typeid(*Control) == typeid(TDBEdit));
    if (!recognised)
        return;
    try {
        TDataSource *source = exactDataControlSource(Control);
        TDataSet *dataSet = source ? source->dataSet() : nullptr;
        if (!dataSet)
            return;
        if (!dataSet->editing())
            dataSet->edit();
        if (dataSet->editing()) {
            if (Flush) {
                dataSet->post();
                // A flush with nothing left to do: the post committed (see Dbi.h).
                DbiSaveChanges(dataSet->handle());
            }
            DataSetName = dataSet->name();
            dataSet->refresh();
        }
    } catch (const Exception &e) {
        MessageDlg(QStringLiteral("Fout: ") + QChar(10) + e.message(), mtWarning, {mbOK}, 0);
    }
}

void CommitActiveControl(TControl *Control)
{
    QString name;
    SaveActiveControlData(Control, true, name);
    if (name == QStringLiteral("Tbl_Pga_Durfkapitaal"))
        RecalcTotals();
}
