/*
 * Turns a batch of records into one two-dimensional SAFEARRAY in two passes. The first finds the
 * largest argument count, which fixes the width; the second fills the cells row by row through the
 * array's locked data. The result is written only when every row succeeded, so a failure leaves
 * the caller's VARIANT as it was.
 */
#include "automation/OrvAutoTable.h"

#include "automation/OrvAutoEventValues.h"

#include <algorithm>

namespace {

HRESULT FillRow(const OrvElogMsg& record, VARIANT* cells, ULONG rows, ULONG row) {
    // The array is column-major: one column's cells lie one after the other.
    auto cell = [&](ULONG column) { return &cells[row + column * rows]; };
    V_VT(cell(0)) = VT_DATE;
    V_DATE(cell(0)) = OrvAutoDateOf(record.eventTime);
    // The cell is tagged only once the string exists; from then on the array owns it, and
    // SafeArrayDestroy frees it.
    BSTR typeName = SysAllocString(OrvAutoTypeNameOf(record.type));
    if (!typeName) return E_OUTOFMEMORY;
    V_VT(cell(1)) = VT_BSTR;
    V_BSTR(cell(1)) = typeName;
    V_VT(cell(2)) = VT_I4;
    V_I4(cell(2)) = static_cast<LONG>(record.sequenceNumber);
    V_VT(cell(3)) = VT_I4;
    V_I4(cell(3)) = static_cast<LONG>(record.id);
    V_VT(cell(4)) = VT_I4;
    V_I4(cell(4)) = static_cast<LONG>(record.number);
    const ULONG arguments = record.arguments ? record.noArgs : 0;
    for (ULONG i = 0; i < arguments; ++i) {
        const HRESULT hr =
            OrvAutoArgumentValue(record.arguments[i], cell(kOrvAutoTableFixedColumns + i));
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

}  // namespace

HRESULT OrvAutoBuildTable(const OrvAutoBatch& batch, VARIANT* table) {
    if (batch.Empty()) return S_OK;
    ULONG widest = 0;
    for (const OrvElogMsg& record : batch) {
        widest = std::max(widest, record.arguments ? record.noArgs : 0);
    }
    const ULONG rows = static_cast<ULONG>(batch.Size());
    // Three records with at most two arguments give 3 rows by 7 columns.
    SAFEARRAYBOUND bounds[2] = {{rows, 1}, {kOrvAutoTableFixedColumns + widest, 1}};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
    if (!array) return E_OUTOFMEMORY;
    VARIANT* cells = nullptr;
    HRESULT hr = SafeArrayAccessData(array, reinterpret_cast<void**>(&cells));
    for (ULONG row = 0; SUCCEEDED(hr) && row < rows; ++row) {
        hr = FillRow(batch[row], cells, rows, row);
    }
    // Must come before SafeArrayDestroy, which refuses an array that is still locked.
    if (cells) SafeArrayUnaccessData(array);
    if (FAILED(hr)) {
        SafeArrayDestroy(array);
        return hr;
    }
    V_VT(table) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(table) = array;
    return S_OK;
}
