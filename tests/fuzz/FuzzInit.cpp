// Init on any URL, then on a second one, against a scripted connection.
//
// The input is the first URL, and optionally a newline and the second URL;
// an empty input stands for a null URL. A small reference of the URL rule
// and of the same-controller rule decides what each Init must return, with
// which error text, whether the connection is asked for a helper, and which
// URL and logs root the requests that follow must send byte for byte.
#include "tests/fuzz/FuzzAccessor.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/reliability/RecordChecks.h"
#include "tests/support/FakeConnection.h"

#include <optional>
#include <string>

namespace {

// The whole string counts: a NUL inside it breaks the rule.
bool IsEventLogUrl(const std::wstring& url) {
    if (url.find(L'\0') != std::wstring::npos) return false;
    if (url.empty() || url.front() != L'/' || url.back() == L'/') return false;
    std::size_t slashes = 0;
    for (wchar_t c : url) slashes += c == L'/';
    if (slashes != 3) return false;
    const std::size_t second = url.find(L'/', 1);
    const std::size_t third = url.find(L'/', second + 1);
    return url.compare(second + 1, third - second - 1, L"EVENTLOGS") == 0;
}

std::wstring ControllerOf(const std::wstring& url) { return url.substr(0, url.find(L'/', 1)); }

std::wstring LogsRootOf(const std::wstring& url) {
    const std::size_t second = url.find(L'/', 1);
    return url.substr(0, url.find(L'/', second + 1));
}

// The requests of a bound accessor send the bound URL and its logs root.
void CheckRequests(orvtest::FakeConnection& connection, IOrvEventLog* accessor,
                   const std::wstring& bound) {
    const std::size_t before = connection.Calls().size();
    LONG count = 0;
    ORV_FUZZ_CHECK(accessor->GetNumberOfEvents(nullptr, &count) == S_OK && count == 1, bound);
    ORV_FUZZ_CHECK(accessor->ClearAllLogs(nullptr) == S_OK, bound);
    const auto calls = connection.Calls();
    ORV_FUZZ_CHECK(calls.size() == before + 2, bound);
    ORV_FUZZ_CHECK(calls[before].url == bound, L"sent " + calls[before].url + L" bound to " + bound);
    ORV_FUZZ_CHECK(calls[before + 1].url == LogsRootOf(bound),
                   L"sent the logs root " + calls[before + 1].url + L" bound to " + bound);
}

void CheckRefused(IOrvEventLog* accessor, HRESULT hr, const wchar_t* message,
                  const std::wstring& url) {
    ORV_FUZZ_CHECK(hr == E_INVALIDARG, L"Init accepted " + url);
    const std::wstring error = orvcheck::ErrorTextOf(accessor);
    ORV_FUZZ_CHECK(orvcheck::IsLocatedErrorText(error, message, 1), error + L" after Init " + url);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvfuzz::JoinApartment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring input = orvfuzz::WideFromBytes(data, size);
    const auto fields = orvfuzz::SplitFields(input, L'\n', 2);
    const orvcheck::LiveBlocks blocksBefore = orvcheck::LiveBlocks::Now();
    {
        orvtest::FakeConnection connection;
        connection.ScriptReply(L"", orvtest::FakeReply::Text(L"-NoOfEvents 1"));
        orvfuzz::FuzzAccessor accessor = orvfuzz::NewAccessor();
        IOrvEventLog* a = accessor.eventLog.get();
        std::optional<std::wstring> bound;

        // First Init: the URL rule alone decides; a null URL is refused.
        {
            OrvBstr url(size == 0 ? nullptr : orvfuzz::AllocBstr(fields[0]));
            const std::wstring& seen = fields[0];
            const HRESULT hr = a->Init(url.get());
            if (size != 0 && IsEventLogUrl(seen)) {
                ORV_FUZZ_CHECK(hr == S_OK, L"Init refused " + seen);
                ORV_FUZZ_CHECK(connection.CreateHelperCalls() == 1, seen);
                ORV_FUZZ_CHECK(connection.LastCreateHelperUrl() == fields[0],
                               L"the helper was asked for another URL than " + seen);
                bool errorIsNull = false;
                orvcheck::ErrorTextOf(a, &errorIsNull);
                ORV_FUZZ_CHECK(errorIsNull, L"a successful Init wrote the error text");
                bound = seen;
                CheckRequests(connection, a, *bound);
            } else {
                CheckRefused(a, hr, L"OrvEventLog::Init - Bad Url", seen);
                ORV_FUZZ_CHECK(connection.CreateHelperCalls() == 0, L"connected for " + seen);
            }
        }

        // Second Init: a first binding, a move within the controller, or a
        // refusal that keeps the binding.
        if (fields.size() == 2) {
            OrvBstr url(orvfuzz::AllocBstr(fields[1]));
            const std::wstring& seen = fields[1];
            const int helpersBefore = connection.CreateHelperCalls();
            const HRESULT hr = a->Init(url.get());
            if (!IsEventLogUrl(seen)) {
                CheckRefused(a, hr, L"OrvEventLog::Init - Bad Url", seen);
            } else if (!bound) {
                ORV_FUZZ_CHECK(hr == S_OK, L"Init refused " + seen);
                bound = seen;
            } else if (ControllerOf(seen) == ControllerOf(*bound)) {
                ORV_FUZZ_CHECK(hr == S_OK, L"Init refused a move to " + seen);
                bound = seen;
            } else {
                CheckRefused(a, hr, L"OrvEventLog::Init - Can't reinit to different controller", seen);
            }
            ORV_FUZZ_CHECK(connection.CreateHelperCalls() == helpersBefore + (hr == S_OK && helpersBefore == 0),
                           L"a bound accessor connected again for " + seen);
            if (bound) CheckRequests(connection, a, *bound);
        }
        accessor = {};
        ORV_FUZZ_CHECK(connection.LiveObjects() == 0, L"the accessor kept a helper after its release");
    }
    ORV_FUZZ_CHECK(orvcheck::LiveBlocks::Now() == blocksBefore,
                   L"strings or task memory left allocated after " + input);
    return 0;
}
