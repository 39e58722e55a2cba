// SPDX-License-Identifier: MIT
#include "data/Commit.h"

#include "data/DataModule.h"
#include "platform/db/Dbi.h"

namespace {

bool pending(const TDataSet *dataSet)
{
    return dataSet->state() == TDataSetState::dsEdit || dataSet->state() == TDataSetState::dsInsert;
}

} // namespace

void PostPendingEdits()
{
    for (TTable *table : {DataModule1->Tbl_Pga_Durfkapitaal, DataModule1->Tbl_Pga_DurfkapitaalAlg, DataModule1->Tbl_Totalen}) {
        if (pending(table)) {
            table->post();
            DbiSaveChanges(table->handle());
            table->refresh();
        }
    }
}
