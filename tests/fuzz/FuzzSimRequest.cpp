// The simulator's request reader on any request: a verb, a URL, an item and
// an argument text, one per line of the input (the last field keeps the
// rest), read both as a request and as a subscription.
//
// A request is accepted or refused with E_INVALIDARG and a reason, nothing
// else. A reason is one short line that a hostile request cannot blow up or
// fill with control characters. An accepted request names what was sent:
// its kind follows from the verb and item, its URL is rebuilt exactly from
// the controller and log it names, and a "Log" request reads back the same
// from the argument text the accessor would send for it.
#include "simulator/OrvSimRequest.h"
#include "simulator/OrvSimUrl.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"

#include <string>

namespace {

// Three quoted pieces of at most 64 characters and the fixed wording.
constexpr std::size_t kMaxReasonChars = 600;

void CheckReason(const std::wstring& why, const std::wstring& request) {
    ORV_FUZZ_CHECK(why.compare(0, 18, L"OrvControllerSim: ") == 0, L"reason " + why + L" for " + request);
    ORV_FUZZ_CHECK(why.size() <= kMaxReasonChars, L"a long reason for " + request);
    for (wchar_t c : why) {
        ORV_FUZZ_CHECK(c >= 0x20 && c != 0x7F, L"a control character in the reason for " + request);
    }
}

orvsim::RequestKind ExpectedKind(const std::wstring& verb, const std::wstring& item, bool root) {
    if (verb == L"SET") return root ? orvsim::RequestKind::ClearAllLogs : orvsim::RequestKind::ClearLog;
    if (item == L"NoOfEvents") return orvsim::RequestKind::NumberOfEvents;
    if (item == L"BufSize") return orvsim::RequestKind::BufferSize;
    return orvsim::RequestKind::ReadLog;
}

std::wstring LogArguments(const orvsim::Request& r) {
    return L"-GTSeqNo " + std::to_wstring(r.mark) + L" -MaxNoMess " + std::to_wstring(r.maxCount) +
           (r.mode == EventLogRetrievalMode_FIFO ? L" -Mode FIFO" : L" -Mode LIFO");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring input = orvfuzz::WideFromBytes(data, size);
    const auto fields = orvfuzz::SplitFields(input, L'\n', 4);
    const std::wstring verb = fields[0];
    const std::wstring url = fields.size() > 1 ? fields[1] : L"";
    const std::wstring item = fields.size() > 2 ? fields[2] : L"";
    const std::wstring args = fields.size() > 3 ? fields[3] : L"";

    orvsim::Request request;
    std::wstring why;
    const HRESULT hr = orvsim::ParseRequest(verb, url, item, args, &request, &why);
    if (hr == S_OK) {
        ORV_FUZZ_CHECK(verb == L"GET" || verb == L"SET", L"accepted the verb " + verb);
        ORV_FUZZ_CHECK(request.item == item, L"the item was not kept: " + input);
        const bool root = request.log.empty();
        ORV_FUZZ_CHECK(request.kind == ExpectedKind(verb, item, root), L"wrong kind for " + input);
        ORV_FUZZ_CHECK(url == (root ? orvsim::LogsRootUrl(request.controller)
                                    : orvsim::LogUrl(request.controller, request.log)),
                       L"the URL does not name what was read from it: " + input);
        if (request.kind == orvsim::RequestKind::ReadLog) {
            ORV_FUZZ_CHECK(request.maxCount >= -1, L"a count below -1 from " + input);
            orvsim::Request again;
            std::wstring whyAgain;
            ORV_FUZZ_CHECK(orvsim::ParseRequest(verb, url, item, LogArguments(request), &again,
                                                &whyAgain) == S_OK,
                           L"the accessor's own form refused: " + LogArguments(request));
            ORV_FUZZ_CHECK(again.mark == request.mark && again.maxCount == request.maxCount &&
                               again.mode == request.mode,
                           L"the accessor's form reads differently: " + input);
        }
    } else {
        ORV_FUZZ_CHECK(hr == E_INVALIDARG, L"undocumented HRESULT for " + input);
        CheckReason(why, input);
    }

    // The same URL, item and arguments as a subscription.
    std::wstring controller = L"untouched";
    why.clear();
    const HRESULT subscribed = orvsim::ParseSubscription(url, item, args, &controller, &why);
    if (subscribed == S_OK) {
        ORV_FUZZ_CHECK(item == L"ChangeCount", L"subscribed to " + item);
        ORV_FUZZ_CHECK(url == orvsim::LogsRootUrl(controller),
                       L"a subscription URL that is not the logs root of its controller: " + url);
    } else {
        ORV_FUZZ_CHECK(subscribed == E_INVALIDARG, L"undocumented HRESULT for " + input);
        ORV_FUZZ_CHECK(controller == L"untouched", L"a refused subscription wrote the controller");
        CheckReason(why, input);
    }
    return 0;
}
