// The registration-script parser on any script text, in both modes.
//
// Parsing is all or nothing: a refused script appends no operation and says
// where it was refused; an accepted one yields only the operations of its
// mode. A replacement's text never changes how a script reads, so two
// replacements that read the same wherever they stand (the digits 1 and 2:
// inside a name, a text or a number, next to any other characters) must
// give the same verdict and the same number of operations; and both modes
// give the same verdict. Each input is parsed twice, as one such pair.
#include "framework/OrvRegistrationScript.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzSample.h"

#include <string>
#include <vector>

namespace {

struct Outcome {
    HRESULT hr = E_UNEXPECTED;
    std::size_t operations = 0;
};

OrvRegistryOperation Sentinel() {
    OrvRegistryOperation op;
    op.action = OrvRegistryAction::DeleteValue;
    op.key = L"sentinel";
    op.valueName = L"kept";
    return op;
}

bool AllowedIn(OrvRegistrationMode mode, OrvRegistryAction action) {
    if (mode == OrvRegistrationMode::Register) {
        return action == OrvRegistryAction::DeleteTree || action == OrvRegistryAction::CreateKey ||
               action == OrvRegistryAction::SetValue;
    }
    return action == OrvRegistryAction::DeleteTree || action == OrvRegistryAction::DeleteValue;
}

Outcome Parse(const std::wstring& script, const wchar_t* module, OrvRegistrationMode mode) {
    const OrvScriptReplacement replacements[] = {{L"MODULE", module}, {L"APPID", L""}};
    std::vector<OrvRegistryOperation> operations{Sentinel()};
    OrvScriptFault fault;
    Outcome outcome;
    outcome.hr = OrvParseRegistrationScript(script, replacements, 2, mode, &operations, &fault);
    const std::wstring where = L"script " + script;
    ORV_FUZZ_CHECK(!operations.empty() && operations.front() == Sentinel(),
                   L"an operation already there was changed: " + where);
    if (outcome.hr == S_OK) {
        ORV_FUZZ_CHECK(fault.line == 0, L"an accepted script has a fault line: " + where);
        for (std::size_t i = 1; i < operations.size(); ++i) {
            ORV_FUZZ_CHECK(AllowedIn(mode, operations[i].action),
                           L"an operation of the other mode: " + where);
            ORV_FUZZ_CHECK(!operations[i].key.empty(), L"an operation without a key: " + where);
        }
        outcome.operations = operations.size() - 1;
        return outcome;
    }
    ORV_FUZZ_CHECK(outcome.hr == ORV_E_REGISTRATION_SCRIPT || outcome.hr == E_OUTOFMEMORY,
                   L"undocumented HRESULT " + std::to_wstring(outcome.hr) + L": " + where);
    ORV_FUZZ_CHECK(operations.size() == 1, L"a refused script appended operations: " + where);
    if (outcome.hr == ORV_E_REGISTRATION_SCRIPT) {
        ORV_FUZZ_CHECK(fault.line >= 1 && fault.column >= 1 && fault.reason && *fault.reason,
                       L"a refusal without its place and reason: " + where);
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring script = orvfuzz::WideFromBytes(data, size);
    // A module path with every character that would break a script if it
    // were read as script.
    const wchar_t* const hostile = L"C:\\Orv '}{ %%\\Event''Log.dll";
    constexpr OrvRegistrationMode kRegister = OrvRegistrationMode::Register;
    constexpr OrvRegistrationMode kUnregister = OrvRegistrationMode::Unregister;
    // Two parses per input, of one of the pairs that must agree, chosen by
    // the input: each parse checks its own outcome, and the pair checks
    // that neither the replacement's text nor the mode changes the verdict.
    const std::uint64_t seed = orvfuzz::InputSeed(data, size);
    switch (seed % 4) {
        case 0:
        case 1: {
            const OrvRegistrationMode mode = seed % 4 == 0 ? kRegister : kUnregister;
            const Outcome one = Parse(script, L"1", mode);
            const Outcome two = Parse(script, L"2", mode);
            ORV_FUZZ_CHECK(one.hr == two.hr && one.operations == two.operations,
                           L"the replacement's text changed how the script reads: " + script);
            break;
        }
        case 2: {
            const Outcome registering = Parse(script, hostile, kRegister);
            const Outcome removing = Parse(script, hostile, kUnregister);
            ORV_FUZZ_CHECK(registering.hr == removing.hr, L"the modes disagree on " + script);
            break;
        }
        default: {
            const Outcome registering = Parse(script, L"1", kRegister);
            const Outcome removing = Parse(script, L"2", kUnregister);
            ORV_FUZZ_CHECK(registering.hr == removing.hr, L"the modes disagree on " + script);
            break;
        }
    }
    return 0;
}
