// What the user is told when a call to the component fails: the failure
// as the commands keep it, and the words it is printed in.
#pragma once

#include "OrvEventLog.h"

#include <string>
#include <utility>

namespace orvlog {

// What went wrong in the last failed call: the operation that failed, its
// HRESULT and the error text that came with it; the outside connection
// component's own words when the component's text leaves them out; and
// what the user can do about it.
struct Failure {
    Failure() = default;
    Failure(std::string failedOperation, HRESULT result, std::wstring errorText,
            std::wstring componentReason = {}, std::string whatToDo = {})
        : operation(std::move(failedOperation)),
          hr(result),
          text(std::move(errorText)),
          reason(std::move(componentReason)),
          advice(std::move(whatToDo)) {}

    std::string operation;
    HRESULT hr = S_OK;
    std::wstring text;
    std::wstring reason;
    std::string advice;
};

// "orvlog: GetNumberOfEvents failed with 0x80004005: <text> (at <where>)"
std::string FailureMessage(const Failure& failure);
// The same without "orvlog: ", for a message that says what failed first.
std::string FailureText(const Failure& failure);

// A component error text taken apart: what went wrong, and where the
// component found it ("OrvEventLogImpl.cpp[<line>]", several separated by
// "; " when a failure passed through more than one check; empty when it
// says not).
struct ErrorText {
    std::string message;
    std::string location;
};
ErrorText SplitLocation(const std::string& text);

}  // namespace orvlog
