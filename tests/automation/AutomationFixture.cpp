/*
 * Gives each late-bound test a reader and a simulator log of its own, with helpers that turn
 * results into values to compare. SetUp derives the log's URL from the test's name and leaves the
 * reader unopened, so a test calls OpenReader before it reads. Events are posted through the
 * control interface, not through the reader under test.
 */
#include "AutomationFixture.h"

#include "connection/OrvConnection.h"

#include <vector>

namespace autotest {

void ReaderTest::SetUp() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    // Parameterized and typed tests have slashes in their names, which would end the controller
    // part of the URL too early.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    url = L"/auto_" + std::wstring(name.begin(), name.end()) + L"/EVENTLOGS/1";
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IOrvSimControl, control.put_void()));
    reader = NewReader();
    ASSERT_TRUE(reader);
}

void ReaderTest::TearDown() {
    reader.reset();
    // TearDown runs even when an assertion in SetUp failed, so control may be null.
    if (control) control->StopGenerator(nullptr);
    control.reset();
}

OrvComPtr<IDispatch> ReaderTest::NewReader() {
    CLSID clsid = {};
    EXPECT_EQ(S_OK, CLSIDFromProgID(L"OrvEventLog.Reader", &clsid));
    OrvComPtr<IDispatch> created;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                     created.put_void()));
    return created;
}

// Returns a second reference to the fixture's own reader, so a caller may ignore the result. A
// failed Open marks the test as failed but does not stop it.
OrvComPtr<IDispatch> ReaderTest::OpenReader() {
    const Outcome opened = Call(reader.get(), L"Open", {url.c_str()});
    EXPECT_EQ(S_OK, opened.hr) << testing::PrintToString(opened.description);
    return reader;
}

ULONG ReaderTest::Post(ULONG number, std::initializer_list<Arg> arguments) {
    std::vector<VARIANT> values;
    for (const Arg& arg : arguments) values.push_back(arg.Value());
    OrvBstr log = OrvBstr::Copy(url.c_str());
    ULONG sequence = 0;
    EXPECT_EQ(S_OK, control->PostEvent(log.get(), ElogWarning, 7, number, 1000000000,
                                       static_cast<ULONG>(values.size()),
                                       values.empty() ? nullptr : values.data(), &sequence));
    return sequence;
}

ULONG ReaderTest::Post(const std::wstring& logUrl, ULONG number) {
    OrvBstr log = OrvBstr::Copy(logUrl.c_str());
    ULONG sequence = 0;
    EXPECT_EQ(S_OK, control->PostEvent(log.get(), ElogError, 1, number, 1000000000, 0, nullptr,
                                       &sequence));
    return sequence;
}

void ReaderTest::SetCapacity(ULONG capacity) {
    OrvBstr log = OrvBstr::Copy(url.c_str());
    ASSERT_EQ(S_OK, control->SetCapacity(log.get(), capacity));
}

// Takes the thread's error object, so call it before anything else sets or takes one. Its ASSERT
// ends this function only, not the calling test.
void ExpectRaised(const Outcome& outcome, HRESULT hr, const std::wstring& description) {
    EXPECT_EQ(DISP_E_EXCEPTION, outcome.hr);
    EXPECT_EQ(hr, outcome.scode);
    EXPECT_EQ(L"OrvEventLog.Reader", outcome.source);
    EXPECT_EQ(description, outcome.description);
    // The thread's error object says the same.
    const ErrorObject error = TakeErrorObject();
    ASSERT_TRUE(error.present);
    EXPECT_EQ(L"OrvEventLog.Reader", error.source);
    EXPECT_EQ(description, error.description);
}

ErrorObject TakeErrorObject() {
    ErrorObject error;
    OrvComPtr<IErrorInfo> info;
    // Without an error object GetErrorInfo returns S_FALSE, which is a success code, so the test
    // is for S_OK itself.
    if (GetErrorInfo(0, info.put()) != S_OK || !info) return error;
    error.present = true;
    OrvBstr source;
    OrvBstr text;
    info->GetSource(source.put());
    info->GetDescription(text.put());
    info->GetGUID(&error.guid);
    // A null BSTR means an empty text, but a wstring cannot be assigned from a null pointer.
    error.source = source.get() ? source.get() : L"";
    error.description = text.get() ? text.get() : L"";
    return error;
}

std::vector<LONG> SequencesOf(IDispatch* events) {
    std::vector<LONG> numbers;
    for (const auto& event : Enumerate(events)) {
        numbers.push_back(Get(event.get(), L"Sequence").Long());
    }
    return numbers;
}

std::vector<LONG> Range(LONG first, LONG last) {
    std::vector<LONG> numbers;
    // Range(3, 1) gives 3, 2, 1, and equal bounds give one number, so the result is never empty. n
    // steps one past last, which must therefore not be the outermost LONG in that direction.
    for (LONG n = first; first <= last ? n <= last : n >= last; first <= last ? ++n : --n) {
        numbers.push_back(n);
    }
    return numbers;
}

}  // namespace autotest
