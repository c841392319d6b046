/*
 * Turns four environment variables into the settings for new logs and a fault plan. The lookup is
 * passed in as a function, so ReadSettings works alike on the process's environment and on any
 * other source of names and values. Values are gathered in a local copy and handed over only once
 * all have passed, so a caller gets either the whole set or the defaults.
 */
#include "simulator/OrvSimSettings.h"

#include "simulator/OrvSimFaultPlan.h"
#include "simulator/OrvSimGenerator.h"
#include "simulator/OrvSimHistory.h"
#include "simulator/OrvSimLog.h"
#include "simulator/OrvSimText.h"

#include <cstdlib>

namespace orvsim {

Settings DefaultSettings() {
    return Settings{NewLogSettings{kHistoryEvents, kDefaultCapacity, 0}, {}};
}

bool ProcessEnvironment(const wchar_t* name, std::wstring* value) {
#ifdef _WIN32
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return false;
    std::wstring text(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, &text[0], size);
    // The first call counts the terminating null and this one does not: "300" gives size 4, then
    // length 3. A length of size or more means that the value grew between the calls. A variable
    // set to nothing gives 0 and counts as not set.
    if (length == 0 || length >= size) return false;
    text.resize(length);
    *value = std::move(text);
    return true;
#else
    // The names are ASCII, and so is every valid value; any other byte
    // stays a character of its own that the parsers refuse.
    const std::string narrow(name, name + std::char_traits<wchar_t>::length(name));
    const char* text = std::getenv(narrow.c_str());
    if (!text) return false;
    value->clear();
    for (const char* c = text; *c; ++c) value->push_back(static_cast<unsigned char>(*c));
    return true;
#endif
}

namespace {

HRESULT Refuse(std::wstring* why, const wchar_t* name, std::wstring_view value,
               const wchar_t* wanted) {
    *why = std::wstring(L"OrvControllerSim: ") + name + L" " + Quoted(value) + L" is not " + wanted;
    return E_INVALIDARG;
}

}  // namespace

HRESULT ReadSettings(const EnvironmentLookup& lookup, Settings* settings, std::wstring* why) {
    *settings = DefaultSettings();
    Settings read = DefaultSettings();
    std::wstring value;
    ULONGLONG number = 0;
    if (lookup(L"ORVSIM_HISTORY", &value) && !value.empty()) {
        if (!ReadUnsigned(value, 0xFFFFFFFFull, &number)) {
            return Refuse(why, L"ORVSIM_HISTORY", value,
                          L"a number of events from 0 to 4294967295");
        }
        read.newLogs.historyEvents = static_cast<ULONG>(number);
    }
    if (lookup(L"ORVSIM_CAPACITY", &value) && !value.empty()) {
        // ReadUnsigned checks only the upper bound, so 0 is refused here; a history or a rate may
        // be 0.
        if (!ReadUnsigned(value, kMaxCapacity, &number) || number == 0) {
            return Refuse(why, L"ORVSIM_CAPACITY", value, L"a buffer size from 1 to 1000000");
        }
        read.newLogs.capacity = static_cast<ULONG>(number);
    }
    if (lookup(L"ORVSIM_GENERATE", &value) && !value.empty()) {
        if (!ReadUnsigned(value, kMaxGeneratorRate, &number)) {
            return Refuse(why, L"ORVSIM_GENERATE", value,
                          L"a number of events per second from 0 to 10000");
        }
        read.newLogs.generatedPerSecond = static_cast<ULONG>(number);
    }
    // An empty plan is not skipped like an empty number but goes to the parser.
    if (lookup(L"ORVSIM_FAULTS", &value)) {
        const HRESULT hr = ParseFaultPlan(value, &read.faults, why);
        if (FAILED(hr)) return hr;
    }
    *settings = std::move(read);
    return S_OK;
}

}  // namespace orvsim
