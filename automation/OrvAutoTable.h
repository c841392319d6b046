// ReadTable's result: the events of a batch as one 2-D array of VARIANTs,
// rows by columns, both counted from 1 as in the arrays that Excel's
// Range.Value hands out, so that Range.Resize(rows, columns).Value = table
// fills a sheet in one assignment. The columns are Time (Date), TypeName,
// Sequence, Domain, Number, then one per argument up to the batch's largest
// argument count; a missing argument is Empty.
#pragma once

#include "automation/OrvAutoLog.h"
#include "platform/OrvPlatform.h"

// The number of columns before the arguments.
constexpr ULONG kOrvAutoTableFixedColumns = 5;

// Builds the table of a batch into *table, which must be empty; with no
// records it stays Empty.
HRESULT OrvAutoBuildTable(const OrvAutoBatch& batch, VARIANT* table);
