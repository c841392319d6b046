#include "platform/native/OrvBstrVariant.h"

namespace {

// The types a VARIANT may carry, with Windows' rules: the base types up to
// VT_UINT (15 is unused), VT_RECORD and VT_CLSID; VT_BYREF and VT_ARRAY only
// on a real value type; never VT_VECTOR or VT_RESERVED.
HRESULT ValidateType(VARTYPE vt) {
  const unsigned extra = vt & ~static_cast<unsigned>(VT_TYPEMASK);
  const unsigned base = vt & static_cast<unsigned>(VT_TYPEMASK);
  if (extra & (VT_VECTOR | VT_RESERVED)) return DISP_E_BADVARTYPE;
  const bool knownBase = base < VT_VOID || base == VT_RECORD || base == VT_CLSID;
  if (!knownBase || base == 15) return DISP_E_BADVARTYPE;
  if ((extra & (VT_BYREF | VT_ARRAY)) && base <= VT_NULL) return DISP_E_BADVARTYPE;
  return S_OK;
}

// What the native build cannot own: there is no SAFEARRAY or IRecordInfo
// here, so such a variant was not built by our code. (A VT_ARRAY with a NULL
// array is fine: Windows' SafeArrayDestroy(NULL) succeeds too.)
bool Unsupported(const VARIANTARG* v) {
  if (v->vt & VT_BYREF) return false;
  if (v->vt & VT_ARRAY) return v->parray != nullptr;
  return v->vt == VT_RECORD;
}

}  // namespace

void WINAPI VariantInit(VARIANTARG* pvarg) { pvarg->vt = VT_EMPTY; }

HRESULT WINAPI VariantClear(VARIANTARG* pvarg) {
  const HRESULT hr = ValidateType(pvarg->vt);
  if (FAILED(hr)) return hr;
  if (Unsupported(pvarg)) return DISP_E_BADVARTYPE;
  if (!(pvarg->vt & VT_BYREF)) {
    switch (pvarg->vt) {
      case VT_BSTR:
        SysFreeString(pvarg->bstrVal);
        break;
      case VT_UNKNOWN:
      case VT_DISPATCH:
        // Every IDispatch is an IUnknown at the same address; the union
        // member lets us release it without IDispatch's declaration.
        if (pvarg->punkVal != nullptr) pvarg->punkVal->Release();
        break;
      default:
        break;
    }
  }
  pvarg->vt = VT_EMPTY;
  return S_OK;
}

HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  if ((pvargSrc->vt & VT_TYPEMASK) == VT_CLSID || FAILED(ValidateType(pvargSrc->vt)))
    return DISP_E_BADVARTYPE;
  if (Unsupported(pvargSrc)) return DISP_E_BADVARTYPE;
  if (pvargSrc == pvargDest) return S_OK;
  HRESULT hr = VariantClear(pvargDest);
  if (FAILED(hr)) return hr;
  *pvargDest = *pvargSrc;
  if (pvargSrc->vt & VT_BYREF) return S_OK;  // the referenced data is shared
  switch (pvargSrc->vt) {
    case VT_BSTR:
      // Byte-exact copy, so odd byte lengths and embedded NULs survive. A
      // NULL source becomes an empty string, as on Windows.
      pvargDest->bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(pvargSrc->bstrVal),
                                                 SysStringByteLen(pvargSrc->bstrVal));
      if (pvargDest->bstrVal == nullptr) hr = E_OUTOFMEMORY;
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (pvargDest->punkVal != nullptr) pvargDest->punkVal->AddRef();
      break;
    default:
      break;
  }
  return hr;
}
