// How a failure site of the accessor states its failure: once, with the
// HRESULT it returns and the message it leaves, at the line it stands on.
// Every site lies in the accessor's implementation file, whose name and line
// the error text carries; the macros are for COrvEventLog's own members.
#pragma once

// Records the message (a wide printf-style format and its arguments) with
// this location and yields hr.
#define ORV_REPORT(hr, ...) ReportError((hr), __FILE__, __LINE__, __VA_ARGS__)

// Returns hr with the message recorded here.
#define ORV_RETURN_HR_MSG(hr, ...) return ORV_REPORT(hr, __VA_ARGS__)
#define ORV_RETURN_HR_MSG_IF(hr, condition, ...)          \
    do {                                                  \
        if (condition) ORV_RETURN_HR_MSG(hr, __VA_ARGS__); \
    } while (0)

// The same, and handed to the callback that the in-params rip name.
#define ORV_RETURN_NOTIFIED_MSG(rip, hr, ...) return NotifyCallback((rip), ORV_REPORT(hr, __VA_ARGS__))
#define ORV_RETURN_NOTIFIED_MSG_IF(rip, hr, condition, ...)          \
    do {                                                             \
        if (condition) ORV_RETURN_NOTIFIED_MSG(rip, hr, __VA_ARGS__); \
    } while (0)

// A call on the helper failed with hr: its own text and this location become
// the error text, and hr goes to the callback and back to the caller.
#define ORV_RETURN_HELPER_FAILURE(rip, hr)          \
    do {                                            \
        const HRESULT orv_helper_hr_ = (hr);        \
        ReportHelperError(__FILE__, __LINE__);      \
        return NotifyCallback((rip), orv_helper_hr_); \
    } while (0)

// A step below has recorded its own failure hr: this location is appended.
#define ORV_RETURN_WITH_LOCATION(hr)             \
    do {                                         \
        const HRESULT orv_located_hr_ = (hr);    \
        AppendErrorLocation(__FILE__, __LINE__); \
        return orv_located_hr_;                  \
    } while (0)

// The controller's verdict in a synchronous reply, its text recorded here
// when it is a failure.
#define ORV_CONTROLLER_RESULT(reply) CheckControllerError((reply), __FILE__, __LINE__)
