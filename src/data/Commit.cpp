// SPDX-License-Identifier: MIT
#include "data/Commit.h"

#include "data/DataModule.h"
#include "platform/db/Dbi.h"

bool Editing(const TDataSet *DataSet)
{
    return DataSet->state() == TDataSetState::dsEdit || DataSet->state() == TDataSetState::dsInsert;
}

void PostPendingEdits()
{
    for (TTable *table : {DataModule1->Tbl_Pga_Durfkapitaal, DataModule1->Tbl_Pga_DurfkapitaalAlg, DataModule1->Tbl_Totalen}) {
        if (Editing(table)) {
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
    Table->deleteRecord();
    DbiSaveChanges(Table->handle());
    Table->refresh();
}
