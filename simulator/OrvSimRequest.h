// Reading the requests a helper gets: a verb, a URL, an item and an argument
// text, in, a checked request or a reason out. Pure functions of their
// input, so that any text at all can be thrown at them.
//
//   "GET" <log URL>   "NoOfEvents"   ""
//   "GET" <log URL>   "BufSize"      ""
//   "GET" <log URL>   "Log"          "-GTSeqNo <mark> -MaxNoMess <count> -Mode FIFO|LIFO"
//   "SET" <log URL>   "ClearLog"     ""      (that log)
//   "SET" <logs root> "ClearLog"     ""      (every log of the controller)
//   subscription: <logs root> "ChangeCount" ""
//
// Verbs, items, keys and modes are case-sensitive. The keys of "Log" may
// come in any order, each once, separated by white space; <mark> is an
// unsigned decimal number up to 4294967295 and <count> is -1
// (RetrieveOptimal) or a decimal number from 0 to 2147483647. An empty
// argument text may be white space.
#pragma once

#include "OrvEventLog.h"

#include <string>
#include <string_view>

namespace orvsim {

enum class RequestKind { NumberOfEvents, BufferSize, ReadLog, ClearLog, ClearAllLogs };

struct Request {
    RequestKind kind = RequestKind::NumberOfEvents;
    std::wstring item;  // as sent, for matching injected faults
    std::wstring controller;
    std::wstring log;   // empty for ClearAllLogs
    // ReadLog only.
    ULONG mark = 0;
    LONG maxCount = 0;
    OrvEventLogRetrievalMode mode = EventLogRetrievalMode_FIFO;
};

// S_OK, or E_INVALIDARG with the reason in *why.
HRESULT ParseRequest(std::wstring_view verb, std::wstring_view url, std::wstring_view item,
                     std::wstring_view args, Request* request, std::wstring* why);

// The arguments of a subscription; *controller receives the controller of
// the logs root.
HRESULT ParseSubscription(std::wstring_view url, std::wstring_view item, std::wstring_view args,
                          std::wstring* controller, std::wstring* why);

}  // namespace orvsim
