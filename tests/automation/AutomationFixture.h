// A fixture for the late-bound tests: a reader created through its program
// id as a script creates it, a log of the simulator of the test's own, and
// the simulator's control interface to post events into it. The test runs
// in a single-threaded apartment, as scripts and Office do.
#pragma once

#include "LateBound.h"
#include "OrvEventLog.h"
#include "OrvHolders.h"
#include "simulator/IOrvSimControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace autotest {

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new reader, through the program id.
    static OrvComPtr<IDispatch> NewReader();
    // The reader opened on the test's log.
    OrvComPtr<IDispatch> OpenReader();
    // Posts one warning with the given arguments (VT_R4, VT_I4, VT_BSTR) and
    // returns its sequence number.
    ULONG Post(ULONG number, std::initializer_list<Arg> arguments = {});
    ULONG Post(const std::wstring& url, ULONG number);
    void SetCapacity(ULONG capacity);

    // /auto_<test name>/EVENTLOGS/1: a fresh log with the default history
    // of 300 events, numbered 1 to 300.
    std::wstring url;
    OrvComPtr<IOrvSimControl> control;
    OrvComPtr<IDispatch> reader;
};

// The error that a failed Invoke reported, checked as a script sees it.
void ExpectRaised(const Outcome& outcome, HRESULT hr, const std::wstring& description);

// What the thread's error object says. Reading it takes it: a second call
// finds none (present false) until the next failure sets one.
struct ErrorObject {
    bool present = false;
    std::wstring source;
    std::wstring description;
    GUID guid = {};
};
ErrorObject TakeErrorObject();

// The sequence numbers of a batch, walked with For Each (DISPID_NEWENUM).
std::vector<LONG> SequencesOf(IDispatch* events);
// first, first+1, ... last, or counting down when last is below first.
std::vector<LONG> Range(LONG first, LONG last);

}  // namespace autotest
