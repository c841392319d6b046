#include <cstdio>
#include <cstdlib>

#include "platform/OrvAllocationFaults.h"
#include "platform/native/AllocationAccounting.h"
#include "platform/native/OrvTaskMemory.h"

namespace {

// Each block carries a header so that CoTaskMemFree can refuse a pointer that
// did not come from CoTaskMemAlloc (new'ed memory, a BSTR, a stack buffer);
// on Windows such a mistake corrupts the heap silently. 16 bytes keep the
// payload as aligned as malloc's.
constexpr unsigned kLiveMagic = 0x4f525654u;  // "ORVT"
constexpr unsigned kFreedMagic = 0x64656164u;
struct alignas(16) BlockHeader {
  unsigned magic;
};
static_assert(sizeof(BlockHeader) == 16, "header keeps the payload 16-byte aligned");

BlockHeader* HeaderOf(void* pv) {
  BlockHeader* header = static_cast<BlockHeader*>(pv) - 1;
  if (header->magic != kLiveMagic) {
    std::fprintf(stderr, "CoTaskMemFree/Realloc: %p is not a live task-memory block\n", pv);
    std::abort();
  }
  return header;
}

}  // namespace

LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) {
  if (orv::platform::ConsumeAllocationFault()) return nullptr;
  if (cb > static_cast<SIZE_T>(-1) - sizeof(BlockHeader)) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + cb));
  if (header == nullptr) return nullptr;
  header->magic = kLiveMagic;
  orv::platform::detail::AddLiveTaskMemoryBlocks(1);
  return header + 1;
}

LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
  if (pv == nullptr) return CoTaskMemAlloc(cb);
  if (cb == 0) {
    CoTaskMemFree(pv);
    return nullptr;
  }
  BlockHeader* header = HeaderOf(pv);
  if (orv::platform::ConsumeAllocationFault()) return nullptr;
  if (cb > static_cast<SIZE_T>(-1) - sizeof(BlockHeader)) return nullptr;
  auto* moved = static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + cb));
  if (moved == nullptr) return nullptr;  // the old block stays valid and counted
  return moved + 1;
}

void WINAPI CoTaskMemFree(LPVOID pv) {
  if (pv == nullptr) return;
  BlockHeader* header = HeaderOf(pv);
  header->magic = kFreedMagic;
  std::free(header);
  orv::platform::detail::AddLiveTaskMemoryBlocks(-1);
}
