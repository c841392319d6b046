#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/OrvAllocationFaults.h"
#include "platform/native/AllocationAccounting.h"
#include "platform/native/OrvBstrVariant.h"

namespace {

// Block layout: [magic][byte length][characters...][NUL character].
// The magic lets SysFreeString refuse a pointer that is not a BSTR (a string
// literal, a CoTaskMem block, a BSTR freed already) instead of corrupting
// the heap. The length prefix sits directly before the characters, where
// code that reads ((DWORD*)bstr)[-1] expects it.
constexpr DWORD kLiveMagic = 0x4f525642u;  // "ORVB"
constexpr DWORD kFreedMagic = 0x64656164u;
struct BstrHeader {
  DWORD magic;
  DWORD byteLength;
};
static_assert(sizeof(BstrHeader) % alignof(WCHAR) == 0, "characters stay aligned");

// Windows refuses lengths that do not fit a signed 32-bit byte count.
constexpr size_t kMaxByteLength = 0x7fffffffu - sizeof(BstrHeader) - 2 * sizeof(WCHAR);

BstrHeader* HeaderOf(BSTR bstr) { return reinterpret_cast<BstrHeader*>(bstr) - 1; }

BstrHeader* CheckedHeaderOf(BSTR bstr, const char* caller) {
  BstrHeader* header = HeaderOf(bstr);
  if (header->magic != kLiveMagic) {
    std::fprintf(stderr, "%s: %p is not a live BSTR\n", caller, static_cast<void*>(bstr));
    std::abort();
  }
  return header;
}

// Allocates room for byteLength bytes and a NUL character after them; the
// bytes between the data and the end of the block are zeroed so that an odd
// byte length still ends in a NUL character. The data itself is left
// uninitialised for the caller.
BSTR AllocateBytes(size_t byteLength) {
  if (byteLength > kMaxByteLength) return nullptr;
  if (orv::platform::ConsumeAllocationFault()) return nullptr;
  const size_t rounded = (byteLength + sizeof(WCHAR) - 1) / sizeof(WCHAR) * sizeof(WCHAR);
  const size_t dataBytes = rounded + sizeof(WCHAR);
  auto* header = static_cast<BstrHeader*>(std::malloc(sizeof(BstrHeader) + dataBytes));
  if (header == nullptr) return nullptr;
  header->magic = kLiveMagic;
  header->byteLength = static_cast<DWORD>(byteLength);
  auto* data = reinterpret_cast<unsigned char*>(header + 1);
  std::memset(data + byteLength, 0, dataBytes - byteLength);
  orv::platform::detail::AddLiveBstrs(1);
  return reinterpret_cast<BSTR>(data);
}

size_t CharsToBytes(UINT chars, bool* tooLong) {
  *tooLong = chars > kMaxByteLength / sizeof(WCHAR);
  return static_cast<size_t>(chars) * sizeof(WCHAR);
}

}  // namespace

BSTR WINAPI SysAllocString(const OLECHAR* psz) {
  if (psz == nullptr) return nullptr;
  size_t length = 0;
  while (psz[length] != 0) ++length;
  if (length > kMaxByteLength / sizeof(WCHAR)) return nullptr;
  return SysAllocStringLen(psz, static_cast<UINT>(length));
}

BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  bool tooLong = false;
  const size_t bytes = CharsToBytes(ui, &tooLong);
  if (tooLong) return nullptr;
  BSTR bstr = AllocateBytes(bytes);
  if (bstr != nullptr && strIn != nullptr) std::memcpy(bstr, strIn, bytes);
  return bstr;
}

BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len) {
  BSTR bstr = AllocateBytes(len);
  if (bstr != nullptr && psz != nullptr) std::memcpy(bstr, psz, len);
  return bstr;
}

INT WINAPI SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
  if (pbstr == nullptr) return FALSE;
  bool tooLong = false;
  const size_t bytes = CharsToBytes(len, &tooLong);
  if (tooLong) return FALSE;
  BSTR old = *pbstr;
  if (old != nullptr) CheckedHeaderOf(old, "SysReAllocStringLen");
  // A fresh block is allocated and filled before the old one is freed, so psz
  // may point into *pbstr. Without psz the old characters are kept as far as
  // they reach; the rest is uninitialised.
  BSTR fresh = AllocateBytes(bytes);
  if (fresh == nullptr) return FALSE;
  if (psz != nullptr) {
    std::memcpy(fresh, psz, bytes);
  } else if (old != nullptr) {
    const size_t oldBytes = HeaderOf(old)->byteLength;
    std::memcpy(fresh, old, oldBytes < bytes ? oldBytes : bytes);
  }
  SysFreeString(old);
  *pbstr = fresh;
  return TRUE;
}

INT WINAPI SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
  if (pbstr == nullptr) return FALSE;
  if (*pbstr == nullptr) {
    *pbstr = SysAllocString(psz);
    return TRUE;  // even when psz is NULL or the allocation failed, as Windows does
  }
  if (psz == nullptr) {
    // Windows frees the string and leaves NULL, not an empty string.
    SysFreeString(*pbstr);
    *pbstr = nullptr;
    return TRUE;
  }
  size_t length = 0;
  while (psz[length] != 0) ++length;
  if (length > kMaxByteLength / sizeof(WCHAR)) return FALSE;
  return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(length));
}

void WINAPI SysFreeString(BSTR bstrString) {
  if (bstrString == nullptr) return;
  BstrHeader* header = CheckedHeaderOf(bstrString, "SysFreeString");
  header->magic = kFreedMagic;
  std::free(header);
  orv::platform::detail::AddLiveBstrs(-1);
}

UINT WINAPI SysStringLen(BSTR pbstr) {
  return pbstr == nullptr ? 0 : static_cast<UINT>(HeaderOf(pbstr)->byteLength / sizeof(WCHAR));
}

UINT WINAPI SysStringByteLen(BSTR bstr) {
  return bstr == nullptr ? 0 : HeaderOf(bstr)->byteLength;
}
