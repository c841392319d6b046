// orv_bench_heap: the peak heap of one UnpackEnumEvents call against the
// memory that the records it makes occupy, for replies of 10, 1,000 and
// 100,000 records, each the first batch of an accessor of its own, so that
// the call makes every block. The records' memory is what the call leaves
// allocated once the enumerator object itself is taken off: the record
// array, the argument blocks and the strings, as the heap holds them. The
// peak is held to it less the enumerator object too, whose fixed size says
// nothing of the records (in a reply of 10 it is a tenth of them). A copy of
// the whole reply, or an allocation per character, would show as a peak
// well above it. What the accessor keeps for its next batch once the
// enumerator is gone is shown beside it; all of it must be gone with the
// accessor.
#include "bench/BenchHeapCounter.h"
#include "bench/BenchReplies.h"
#include "enum/OrvElogArgumentKind.h"
#include "enum/OrvEventEnum.h"
#include "eventlog/COrvEventLog.h"
#include "framework/CComObject.h"
#include "OrvHolders.h"

#include <cstdio>
#include <string>

namespace {

constexpr double kTarget = 1.1;
const std::size_t kSizes[] = {10, 1000, 100000};

// The bytes the records ask for, without the allocator's overhead: the
// array with its spare slot, the argument blocks and the BSTRs (length
// prefix, characters, terminator).
unsigned long long PayloadBytes(const OrvElogMsg* records, std::size_t count) {
    unsigned long long bytes = (count + 1) * sizeof(OrvElogMsg);
    for (std::size_t i = 0; i < count; ++i) {
        const OrvElogMsg& r = records[i];
        if (!r.arguments) continue;
        bytes += r.noArgs * sizeof(OrvElogArgument);
        for (ULONG a = 0; a < r.noArgs; ++a) {
            const BSTR text = r.arguments[a].theArg.argStr;
            if (OrvArgumentKind(r.arguments[a]) != ElogStr || !text) continue;
            bytes += sizeof(DWORD) + (SysStringLen(text) + 1) * sizeof(OLECHAR);
        }
    }
    return bytes;
}

// The heap that one accessor takes, before its first batch.
long long AccessorBytes() {
    orvbench::heap::StartCounting();
    long long bytes = 0;
    {
        CComObject<COrvEventLog>* object = nullptr;
        OrvComPtr<IOrvEventLog> accessor;
        if (SUCCEEDED(CComObject<COrvEventLog>::CreateInstance(&object))) {
            object->QueryInterface(IID_IOrvEventLog, accessor.put_void());
            bytes = orvbench::heap::Now().live;
        }
    }
    orvbench::heap::StopCounting();
    return bytes;
}

// The heap that one enumerator object takes, without records.
long long EnumeratorObjectBytes() {
    orvbench::heap::StartCounting();
    CComObject<OrvEventEnum>* enumerator = nullptr;
    if (FAILED(OrvCreateEventEnum(&enumerator))) return 0;
    const long long bytes = orvbench::heap::Now().live;
    delete enumerator;
    orvbench::heap::StopCounting();
    return bytes;
}

}  // namespace

int main() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 3;
    int notMet = 0;
    {
        const long long enumeratorBytes = EnumeratorObjectBytes();
        const long long accessorBytes = AccessorBytes();

        std::printf("Peak heap of UnpackEnumEvents against the records' own memory\n");
        std::printf("  %9s %12s %12s %12s %12s %12s %12s %7s  %s\n", "records", "reply bytes",
                    "payload", "records", "peak", "kept", "left after", "ratio", "target");
        for (std::size_t n : kSizes) {
            const std::wstring text = orvbench::BenchReply(n);
            OrvVariant reply;
            reply.get()->vt = VT_BSTR;
            reply.get()->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
            OrvRetrievalParams params = {};
            // The accessor is made before the counting starts, and goes
            // before it ends: its own memory is added back to what is left.
            CComObject<COrvEventLog>* object = nullptr;
            OrvComPtr<IOrvEventLog> accessor;
            if (FAILED(CComObject<COrvEventLog>::CreateInstance(&object))) return 2;
            object->QueryInterface(IID_IOrvEventLog, accessor.put_void());
            orvbench::heap::StartCounting();
            IEnumEvents* raw = nullptr;
            const HRESULT hr = accessor->UnpackEnumEvents(reply.get(), &params, &raw);
            const orvbench::heap::Figures during = orvbench::heap::Now();
            OrvComPtr<IEnumEvents> enumerator = OrvComPtr<IEnumEvents>::Attach(raw);
            if (hr != S_OK) {
                orvbench::heap::StopCounting();
                std::printf("  %9zu UnpackEnumEvents failed: 0x%08lX\n", n,
                            static_cast<unsigned long>(hr));
                ++notMet;
                continue;
            }
            OrvComPtr<IOrvEnumInternal> internal;
            enumerator->QueryInterface(IID_IOrvEnumInternal, internal.put_void());
            ULONG held = 0;
            OrvElogMsg* records = nullptr;
            internal->GetElems(&held, &records);
            internal.reset();
            const unsigned long long payload = PayloadBytes(records, held);
            enumerator.reset();
            const long long kept = orvbench::heap::Now().live;
            accessor.reset();
            const orvbench::heap::Figures after = orvbench::heap::StopCounting();
            const long long left = after.live + accessorBytes;
            const long long own = during.live - enumeratorBytes;
            const double ratio =
                static_cast<double>(during.peak - enumeratorBytes) / static_cast<double>(own);
            // What the accessor keeps is some of what the call made, and
            // nothing of it outlives the accessor.
            const bool met = ratio <= kTarget && kept <= own && left == 0;
            if (!met) ++notMet;
            std::printf("  %9zu %12zu %12llu %12lld %12lld %12lld %12lld %7.3f  at most %.1f: %s\n",
                        n, text.size() * sizeof(OLECHAR), payload, own, during.peak, kept, left,
                        ratio, kTarget, met ? "met" : "NOT MET");
        }
        std::printf("  (records: the heap the call leaves allocated, less the enumerator object of "
                    "%lld bytes;\n   ratio: the peak less the enumerator object, over the records;\n"
                    "   payload: the bytes the records ask for, without the allocator's overhead;\n"
                    "   kept: the heap still allocated once the enumerator is released, which the\n"
                    "   accessor keeps for its next batch; left after: what of it outlives the "
                    "accessor)\n",
                    enumeratorBytes);
    }
    std::printf("\n%s\n", notMet == 0 ? "Peak heap target met." : "Peak heap target NOT met.");
    CoUninitialize();
    return notMet == 0 ? 0 : 1;
}
