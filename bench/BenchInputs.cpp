/*
 * Builds benchmark inputs on first request and caches them by record count in one static map.
 * InputFor makes a reply text, has an accessor unpack it, and checks the record count and the mark
 * against the records before deriving the read sum and the layout. A failed check ends the process
 * with status 2, so callers need no error path.
 */
#include "bench/BenchInputs.h"

#include "bench/BenchReplies.h"
#include "framework/CComObject.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace orvbench {

namespace {

[[noreturn]] void Fail(const char* what, std::size_t n) {
    std::fprintf(stderr, "bench input of %zu records: %s\n", n, what);
    std::exit(2);
}

std::map<std::size_t, std::unique_ptr<BenchInput>>& Inputs() {
    static std::map<std::size_t, std::unique_ptr<BenchInput>> inputs;
    return inputs;
}

}  // namespace

BenchInput& InputFor(std::size_t n) {
    // Creates an empty slot for a new size, filled only after the checks pass. Map references
    // survive later insertions, so inputs handed out earlier stay valid.
    std::unique_ptr<BenchInput>& slot = Inputs()[n];
    if (slot) return *slot;

    auto input = std::make_unique<BenchInput>();
    input->records = n;
    const std::wstring text = BenchReply(n);
    input->replyChars = text.size();
    VARIANT* reply = input->reply.get();
    reply->vt = VT_BSTR;
    reply->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!reply->bstrVal) Fail("no memory for the reply", n);

    CComObject<COrvEventLog>* object = nullptr;
    if (FAILED(CComObject<COrvEventLog>::CreateInstance(&object))) Fail("no accessor", n);
    object->QueryInterface(IID_IOrvEventLog, input->accessor.put_void());

    OrvRetrievalParams params = {};
    if (input->accessor->UnpackEnumEvents(reply, &params, input->enumerator.put()) != S_OK ||
        params.noOfElts != static_cast<LONG>(n)) {
        Fail("UnpackEnumEvents refused the reply", n);
    }
    input->enumerator->QueryInterface(IID_IOrvEnumInternal, input->internal.put_void());
    ULONG held = 0;
    OrvElogMsg* records = nullptr;
    input->internal->GetElems(&held, &records);
    if (held != n) Fail("the enumerator holds another number of records", n);
    input->held = records;
    input->lastSequenceNumber = params.mark;
    // Testing n first keeps records[n - 1] from being evaluated for an empty reply.
    if (n > 0 && params.mark != records[n - 1].sequenceNumber) Fail("the mark is not the last", n);
    input->readSum = ReadFloor(records, n);
    input->layout = LayoutOf(reply->bstrVal, records, n);
    slot = std::move(input);
    return *slot;
}

// References from InputFor dangle after this.
void ReleaseInputs() { Inputs().clear(); }

}  // namespace orvbench
