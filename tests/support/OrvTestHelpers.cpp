/*
 * Creates accessors for tests and reads and checks their error texts. ErrorTextOf fetches the
 * text, and its optional result can go straight into IsLocatedError, which walks it from left to
 * right and requires the message, then one source location per entry in colons, then the end.
 */
#include "tests/support/OrvTestHelpers.h"

#include "tests/support/COrvEventLogProbe.h"

namespace orvtest {

OrvComPtr<IOrvEventLog> NewAccessor() {
    OrvComPtr<IOrvEventLog> accessor;
    // The result can be ignored: the one reference goes into accessor, which stays null if
    // creation fails.
    COrvEventLogProbe::Create(&accessor);
    return accessor;
}

std::optional<std::wstring> ErrorTextOf(IUnknown* accessor) {
    OrvComPtr<IOrvHelperBase> base;
    if (FAILED(accessor->QueryInterface(IID_IOrvHelperBase, base.put_void()))) {
        ADD_FAILURE() << "no IOrvHelperBase";
        return std::nullopt;
    }
    OrvBstr text;
    EXPECT_EQ(S_OK, base->GetLastErrorInfo(text.put()));
    // Null text gives nullopt without a test failure, unlike the missing interface above.
    if (!text) return std::nullopt;
    return std::wstring(text.get(), text.Length());
}

std::string Narrow(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    return out;
}

::testing::AssertionResult IsLocatedError(const std::optional<std::wstring>& text,
                                          const std::wstring& message,
                                          const std::vector<bool>& colons,
                                          std::vector<int>* lines) {
    if (!text) return ::testing::AssertionFailure() << "error text is null";
    const std::wstring& t = *text;
    auto fail = [&](const char* why) {
        return ::testing::AssertionFailure()
               << why << " in \"" << Narrow(t) << "\" (expected message \"" << Narrow(message)
               << "\" and " << colons.size() << " location suffix(es))";
    };
    if (t.compare(0, message.size(), message) != 0) return fail("message differs");
    // The position moves only past characters that matched, so it never exceeds the length and
    // compare cannot throw.
    size_t at = message.size();
    const std::wstring file = L"OrvEventLogImpl.cpp[";
    // With message "M" and colons {false, true}, "MOrvEventLogImpl.cpp[12];
    // :OrvEventLogImpl.cpp[34]; " passes and appends 12 and 34 to lines.
    for (bool colon : colons) {
        if (colon) {
            if (at >= t.size() || t[at] != L':') return fail("missing colon");
            ++at;
        }
        if (t.compare(at, file.size(), file) != 0) return fail("missing file name");
        at += file.size();
        int line = 0;
        size_t digits = 0;
        while (at < t.size() && t[at] >= L'0' && t[at] <= L'9') {
            line = line * 10 + (t[at] - L'0');
            ++at;
            ++digits;
        }
        if (digits == 0 || line <= 0) return fail("missing line");
        if (t.compare(at, 3, L"]; ") != 0) return fail("missing \"]; \"");
        at += 3;
        // Appended without clearing, so lines found before a later mismatch remain.
        if (lines) lines->push_back(line);
    }
    if (at != t.size()) return fail("trailing characters");
    return ::testing::AssertionSuccess();
}

}  // namespace orvtest
