// SPDX-License-Identifier: MIT
#pragma once

// The small shared vocabulary of the data engine.

enum class TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};

// A record pending: a stored row being edited or a new one being inserted.
inline bool isEditingState(TDataSetState s)
{
    return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert;
}


enum class TFieldKind { fkData, fkCalculated };

// What an OnPostError handler asks for: re-raise the error, end silently, or try again.
enum class TDataAction { daFail, daAbort, daRetry };

enum class TFieldType { ftUnknown, ftString, ftInteger, ftAutoInc, ftCurrency };

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// What a data set tells its data sources (and they their links).
enum class TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode
};

// An engine cursor as the Dbi functions take it; a table hands out its own.
using hDBICur = void *;
