// SPDX-License-Identifier: MIT
#include "data/Commit.h"

#include "data/DataModule.h"
#include "platform/db/Dbi.h"

// Each save is followed by DbiSaveChanges, a flush that has nothing left to do here: the post
// or delete was already committed (see Dbi.h).
void PostPendingEdits()
{
    for (TTable *table : {DataModule1->Tbl_Pga_Durfkapitaal, DataModule1->Tbl_Pga_DurfkapitaalAlg, DataModule1->Tbl_Totalen}) {
        if (table->editing()) {
            // A new loss line without description or amount is cancelled in BeforePost, so nothing
            // is written.
            table->post();
            DbiSaveChanges(table->handle());
            table->refresh();
        }
    }
}

void DeleteCurrentRow(TTable *Table)
{
    if (Table->recordCount() < 1)
        return;
    // Deleting a loss line also clears TotalsCurrent through its AfterDelete handler.
    Table->deleteRecord();
    DbiSaveChanges(Table->handle());
    Table->refresh();
}
