// The wrappers and the routing of a module's import address table. A
// module calls an imported function through its slot in that table, so
// changing the slot changes what this one module calls and nothing else:
// the platform's own calls inside ole32 or oleaut32 stay as they are, and a
// BSTR's allocation is counted once, as a call of SysAllocString*.
#include "bench/BenchPlatformHeapTimer.h"

#include <intrin.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace orvbench::platform_heap {

namespace {

// One pair of counters per family, added to by the wrappers from whatever thread makes the call.
// They start at zero as static objects and nothing resets them, so a measurement is the difference
// between two Now() results.
std::atomic<unsigned long long> g_calls[kFamilies];
std::atomic<unsigned long long> g_ticks[kFamilies];

// Reads the counter when made and when gone: around the return value's
// evaluation, that is around the call.
template <Family F>
class Bracket {
public:
    Bracket() : start_(__rdtsc()) {}
    // The counter is read before the two additions, so their cost stays out of this call's ticks.
    // Relaxed order is enough for plain sums, but a reader on another thread may see a call's
    // ticks before its count.
    ~Bracket() {
        const unsigned long long ticks = __rdtsc() - start_;
        g_ticks[F].fetch_add(ticks, std::memory_order_relaxed);
        g_calls[F].fetch_add(1, std::memory_order_relaxed);
    }
    // A copy would have its own destructor and count the same call twice.
    Bracket(const Bracket&) = delete;
    Bracket& operator=(const Bracket&) = delete;

private:
    unsigned long long start_;
};

// One wrapper and the slot of the platform's own function per import.
#define ORV_TIMED(family, convention, result, name, params, args)          \
    using name##Function = result(convention*) params;                     \
    name##Function g_real##name = nullptr;                                 \
    result convention Timed##name params {                                 \
        Bracket<family> bracket;                                           \
        return g_real##name args;                                          \
    }

// Each g_real pointer is null until Route fills it, so a wrapper may run only through a slot that
// Route has changed. Convention and parameters must match the import exactly, because the module
// calls the wrapper as if it were the platform's function. A function added here also needs its
// entry in kImports.
ORV_TIMED(kTaskMemory, WINAPI, LPVOID, CoTaskMemAlloc, (SIZE_T size), (size))
ORV_TIMED(kTaskMemory, WINAPI, LPVOID, CoTaskMemRealloc, (LPVOID p, SIZE_T size), (p, size))
ORV_TIMED(kTaskMemory, WINAPI, void, CoTaskMemFree, (LPVOID p), (p))
ORV_TIMED(kBstr, WINAPI, BSTR, SysAllocString, (const OLECHAR* text), (text))
ORV_TIMED(kBstr, WINAPI, BSTR, SysAllocStringLen, (const OLECHAR* text, UINT length),
          (text, length))
ORV_TIMED(kBstr, WINAPI, BSTR, SysAllocStringByteLen, (LPCSTR text, UINT length), (text, length))
ORV_TIMED(kBstr, WINAPI, INT, SysReAllocString, (BSTR * old, const OLECHAR* text), (old, text))
ORV_TIMED(kBstr, WINAPI, INT, SysReAllocStringLen, (BSTR * old, const OLECHAR* text, UINT length),
          (old, text, length))
ORV_TIMED(kBstr, WINAPI, void, SysFreeString, (BSTR text), (text))
ORV_TIMED(kCRuntime, __cdecl, void*, malloc, (size_t size), (size))
ORV_TIMED(kCRuntime, __cdecl, void*, calloc, (size_t count, size_t size), (count, size))
ORV_TIMED(kCRuntime, __cdecl, void*, realloc, (void* p, size_t size), (p, size))
ORV_TIMED(kCRuntime, __cdecl, void, free, (void* p), (p))
ORV_TIMED(kProcessHeap, WINAPI, LPVOID, HeapAlloc, (HANDLE heap, DWORD flags, SIZE_T size),
          (heap, flags, size))
ORV_TIMED(kProcessHeap, WINAPI, LPVOID, HeapReAlloc,
          (HANDLE heap, DWORD flags, LPVOID p, SIZE_T size), (heap, flags, p, size))
ORV_TIMED(kProcessHeap, WINAPI, BOOL, HeapFree, (HANDLE heap, DWORD flags, LPVOID p),
          (heap, flags, p))

#undef ORV_TIMED

struct Import {
    const char* dll;
    const char* name;
    // Points at the g_real variable, not at the function: Route stores through it although the
    // table is const, and Unroute reads it back. All routed modules share the one variable per
    // import.
    void** real;
    void* timed;
};

#define ORV_IMPORT(dll, name) \
    {dll, #name, reinterpret_cast<void**>(&g_real##name), reinterpret_cast<void*>(&Timed##name)}

const Import kImports[] = {
    ORV_IMPORT("ole32.dll", CoTaskMemAlloc),       ORV_IMPORT("ole32.dll", CoTaskMemRealloc),
    ORV_IMPORT("ole32.dll", CoTaskMemFree),        ORV_IMPORT("oleaut32.dll", SysAllocString),
    ORV_IMPORT("oleaut32.dll", SysAllocStringLen), ORV_IMPORT("oleaut32.dll", SysAllocStringByteLen),
    ORV_IMPORT("oleaut32.dll", SysReAllocString),  ORV_IMPORT("oleaut32.dll", SysReAllocStringLen),
    ORV_IMPORT("oleaut32.dll", SysFreeString),     ORV_IMPORT("msvcrt.dll", malloc),
    ORV_IMPORT("msvcrt.dll", calloc),              ORV_IMPORT("msvcrt.dll", realloc),
    ORV_IMPORT("msvcrt.dll", free),                ORV_IMPORT("kernel32.dll", HeapAlloc),
    ORV_IMPORT("kernel32.dll", HeapReAlloc),       ORV_IMPORT("kernel32.dll", HeapFree),
};

#undef ORV_IMPORT

// The page of the import table may be read-only, so it is made writable for the one store and then
// gets its former protection back.
void WriteSlot(IMAGE_THUNK_DATA* slot, void* function) {
    DWORD old = 0;
    if (!VirtualProtect(&slot->u1.Function, sizeof(slot->u1.Function), PAGE_READWRITE, &old)) {
        std::abort();  // a benchmark that cannot route its imports measures nothing
    }
    slot->u1.Function = reinterpret_cast<ULONG_PTR>(function);
    // VirtualProtect fails without somewhere to store the previous protection, hence &old again;
    // the value to restore has already been passed by then.
    VirtualProtect(&slot->u1.Function, sizeof(slot->u1.Function), old, &old);
}

// Calls use(import, slot) for every slot of the module that imports one of
// kImports by name.
template <class Use>
int ForEachSlot(HMODULE module, Use use) {
    BYTE* const base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // The header offsets are relative to the load address, which is what an HMODULE holds. The
    // module is loaded in this process, so its headers have this build's bitness.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return 0;
    int found = 0;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         d->Name != 0; ++d) {
        // The names are in the lookup table; the address table beside it
        // holds what the loader bound.
        if (d->OriginalFirstThunk == 0) continue;
        const char* dll = reinterpret_cast<const char*>(base + d->Name);
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        // Both tables run in parallel, so they must advance together: the third name belongs to
        // the third slot.
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal holds a number here instead of the offset of a name, and
            // following it would read an unrelated address.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            for (const Import& import : kImports) {
                // DLL names are compared without case, since an import table may say KERNEL32.dll;
                // exported function names are case-sensitive.
                if (_stricmp(dll, import.dll) == 0 &&
                    std::strcmp(reinterpret_cast<const char*>(byName->Name), import.name) == 0) {
                    use(import, slots);
                    // Counts the match whether or not use changes the slot, so routing a module
                    // twice returns the same number both times.
                    ++found;
                }
            }
        }
    }
    return found;
}

}  // namespace

const char* FamilyName(Family family) {
    switch (family) {
        case kTaskMemory: return "task memory (CoTaskMem*)";
        case kBstr: return "BSTRs (SysAllocString*, SysFreeString)";
        case kCRuntime: return "C runtime (malloc, free; operator new)";
        case kProcessHeap: return "process heap (HeapAlloc, HeapFree)";
        default: return "?";
    }
}

int Route(HMODULE module) {
    return ForEachSlot(module, [](const Import& import, IMAGE_THUNK_DATA* slot) {
        // A slot that already holds the wrapper is left alone. Saving it as the real function
        // would make the wrapper call itself without end.
        if (slot->u1.Function == reinterpret_cast<ULONG_PTR>(import.timed)) return;
        *import.real = reinterpret_cast<void*>(slot->u1.Function);
        // The real pointer has to be stored first, because another thread may call through the
        // slot as soon as it changes.
        WriteSlot(slot, import.timed);
    });
}

void Unroute(HMODULE module) {
    ForEachSlot(module, [](const Import& import, IMAGE_THUNK_DATA* slot) {
        // Only slots holding a wrapper are restored, so the saved pointer has been set by Route.
        // It is kept afterwards, and a call still inside a wrapper can finish.
        if (slot->u1.Function == reinterpret_cast<ULONG_PTR>(import.timed)) {
            WriteSlot(slot, *import.real);
        }
    });
}

// Each counter is loaded on its own, so the figures are not one consistent snapshot while other
// threads are allocating.
Figures Now() {
    Figures figures;
    for (int f = 0; f < kFamilies; ++f) {
        figures.calls[f] = g_calls[f].load(std::memory_order_relaxed);
        figures.ticks[f] = g_ticks[f].load(std::memory_order_relaxed);
    }
    return figures;
}

// Accumulates over repeated spans: with 100 calls earlier and 130 later, 30 are added to what
// *into already holds.
void AddSpan(Figures* into, const Figures& earlier, const Figures& later) {
    for (int f = 0; f < kFamilies; ++f) {
        into->calls[f] += later.calls[f] - earlier.calls[f];
        into->ticks[f] += later.ticks[f] - earlier.ticks[f];
    }
}

// The same counter the wrappers read, so a span measured with it can be set against the ticks in
// Figures.
unsigned long long Ticks() { return __rdtsc(); }

// Averages 1,048,576 pairs of reads; a sum of 26,214,400 ticks would give 25.0. At that figure,
// 1,000 timed calls contain about 25,000 ticks of bracket.
double TicksOfAnEmptyBracket() {
    constexpr int kReads = 1 << 20;
    unsigned long long sum = 0;
    for (int i = 0; i < kReads; ++i) {
        const unsigned long long start = __rdtsc();
        sum += __rdtsc() - start;
    }
    return static_cast<double>(sum) / kReads;
}

}  // namespace orvbench::platform_heap
