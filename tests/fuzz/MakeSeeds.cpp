// Writes the seed inputs that come from the simulator: its real replies to
// the accessor's requests, and the record texts inside them, so that the
// fuzz targets start from what a controller really sends. The hand-written
// seeds (worked examples, requests, URLs, scripts) sit beside them in the
// corpus folders.
//
//   orv_fuzz_seeds <corpus root>      (tests/fuzz/corpus)
//
// Built on request only: cmake --build --preset native-fuzz --target orv_fuzz_seeds
#include "connection/OrvReplyRecord.h"
#include "OrvHolders.h"
#include "simulator/OrvControllerSimRegistration.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Encodes one wchar_t at a time, in one, two or three bytes by its size. U+00E9, for example, is
// below 0x800, so it becomes 0xC3 (0xC0 | 3) followed by 0xA9 (0x80 | 0x29).
std::string Utf8(const std::wstring& text) {
    std::string out;
    for (wchar_t wc : text) {
        const unsigned long c = static_cast<unsigned long>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The target's folder under root must exist already, because fopen creates files but no
// directories. A file of the same name is replaced, so running the tool again refreshes the seeds.
bool Write(const std::string& root, const char* target, const char* name, const std::wstring& text) {
    const std::string path = root + "/" + target + "/" + name;
    // Binary mode keeps a line feed in a reply as the single byte it is; text mode on Windows
    // would turn it into two.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    const std::string bytes = Utf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
    return true;
}

// Sends one request through the helper and returns the reply's string. A failed call and a reply
// that is not a string both come back as an empty text, which is how main notices them.
std::wstring Ask(IOrvHelper* helper, const wchar_t* verb, const wchar_t* url, const wchar_t* item,
                 const wchar_t* args) {
    OrvBstr v = OrvBstr::Copy(verb), u = OrvBstr::Copy(url), i = OrvBstr::Copy(item),
            a = OrvBstr::Copy(args);
    OrvReplyRecord out;
    std::wstring reply;
    // The type is checked before bstrVal is read, since the union holds a string only for VT_BSTR,
    // and a BSTR may also be null.
    if (SUCCEEDED(helper->Execute(nullptr, out.get(), v.get(), u.get(), i.get(), a.get())) &&
        out->data.vt == VT_BSTR && out->data.bstrVal) {
        // The length comes from the BSTR itself, so a NUL character inside the reply would not cut
        // the seed short.
        reply.assign(out->data.bstrVal, SysStringLen(out->data.bstrVal));
    }
    return reply;
}

// The record texts of a "Log" reply: between the header's tab and each
// following tab.
std::vector<std::wstring> RecordTexts(const std::wstring& reply) {
    std::vector<std::wstring> records;
    std::size_t start = reply.find(L'\t');
    if (start == std::wstring::npos) return records;
    ++start;
    // Text after the last tab is no record: "h\ta\tb\t" gives "a" and "b", while "h\ta\tb" gives
    // only "a". Two tabs side by side give an empty record.
    for (std::size_t tab; (tab = reply.find(L'\t', start)) != std::wstring::npos; start = tab + 1) {
        records.push_back(reply.substr(start, tab - start));
    }
    return records;
}

}  // namespace

// Returns 2 for a wrong command line, 1 when COM, the simulator, a request for the log or a write
// fails, and 0 once the seeds are written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus root>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
    int status = 1;
    DWORD cookie = 0;
    if (SUCCEEDED(OrvRegisterControllerSim(&cookie))) {
        OrvComPtr<IOrvHelperFactory> factory;
        OrvComPtr<IOrvHelper> helper;
        OrvBstr url = OrvBstr::Copy(L"/c1/EVENTLOGS/1");
        OrvReplyRecord out;
        if (SUCCEEDED(CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_ALL,
                                       IID_IOrvHelperFactory, factory.put_void())) &&
            SUCCEEDED(factory->CreateHelper(nullptr, out.get(), url.get(), IID_IOrvHelper,
                                            helper.put_void()))) {
            const wchar_t* log = L"/c1/EVENTLOGS/1";
            const std::wstring fifo = Ask(helper.get(), L"GET", log, L"Log",
                                          L"-GTSeqNo 0 -MaxNoMess 4 -Mode FIFO");
            const std::wstring lifo = Ask(helper.get(), L"GET", log, L"Log",
                                          L"-GTSeqNo 0 -MaxNoMess 3 -Mode LIFO");
            const std::wstring end = Ask(helper.get(), L"GET", log, L"Log",
                                         L"-GTSeqNo 4294967295 -MaxNoMess 2 -Mode FIFO");
            // The three log replies are checked together before the first write, so a simulator
            // that fails to answer one of them leaves the corpus as it was.
            bool ok = !fifo.empty() && !lifo.empty() && !end.empty();
            ok = ok && Write(root, "orv_fuzz_unpack_enum_events", "sim-fifo-4", fifo);
            ok = ok && Write(root, "orv_fuzz_unpack_enum_events", "sim-lifo-3", lifo);
            ok = ok && Write(root, "orv_fuzz_unpack_enum_events", "sim-past-the-end", end);
            const std::vector<std::wstring> records = RecordTexts(fifo);
            // The names count from 1, and the first failed write ends the loop through ok.
            for (std::size_t i = 0; ok && i < records.size(); ++i) {
                const std::string name = "sim-record-" + std::to_string(i + 1);
                ok = Write(root, "orv_fuzz_parse_elog_msg", name.c_str(), records[i]);
            }
            // After an earlier failure the && also skips the request itself, not just the write.
            ok = ok && Write(root, "orv_fuzz_scalar_unpack", "sim-count",
                             Ask(helper.get(), L"GET", log, L"NoOfEvents", L""));
            ok = ok && Write(root, "orv_fuzz_scalar_unpack", "sim-buffer-size",
                             Ask(helper.get(), L"GET", log, L"BufSize", L""));
            status = ok ? 0 : 1;
        }
        // Both references go before the simulator is revoked and COM is closed. Left to their
        // destructors, they would be released only at the end of this block, after the revocation.
        helper.reset();
        factory.reset();
        OrvRevokeControllerSim(cookie);
    }
    CoUninitialize();
    return status;
}
