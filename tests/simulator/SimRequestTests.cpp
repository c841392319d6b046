// Reading requests: what each accepted request means, and the reason given
// for each one that is refused.
#include "simulator/OrvSimRequest.h"
#include "simulator/OrvSimUrl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orvsim::Request;
using orvsim::RequestKind;

// Makes text fit for a narrow trace message: characters from 32 to 126 are kept and any other,
// such as a tab or a NUL, becomes '?'. The length stays the same, so positions in the trace match
// the original.
std::string Narrow(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    return out;
}

// Each row gives the four input texts and then the fields expected from them. The rows cover an
// empty controller name, blank arguments, the ends of the number ranges, and Log keys in another
// order with tabs and line ends between them.
TEST(SimRequest, AcceptedRequests) {
    static const struct {
        const wchar_t *verb, *url, *item, *args;
        RequestKind kind;
        const wchar_t *controller, *log;
        // Zero in the rows for requests other than Log, which carry no mark; Log rows go up to
        // 4294967295, the largest ULONG.
        ULONG mark;
        // For a Log request -1 stands for RetrieveOptimal and any other value is a plain count, 0
        // included.
        LONG maxCount;
        OrvEventLogRetrievalMode mode;
    } cases[] = {
        {L"GET", L"/ctrl1/EVENTLOGS/1", L"NoOfEvents", L"", RequestKind::NumberOfEvents, L"ctrl1",
         L"1", 0, 0, EventLogRetrievalMode_FIFO},
        {L"GET", L"/ctrl1/EVENTLOGS/Main log", L"BufSize", L"  ", RequestKind::BufferSize, L"ctrl1",
         L"Main log", 0, 0, EventLogRetrievalMode_FIFO},
        {L"SET", L"/c/EVENTLOGS/x", L"ClearLog", L"", RequestKind::ClearLog, L"c", L"x", 0, 0,
         EventLogRetrievalMode_FIFO},
        {L"SET", L"/c/EVENTLOGS", L"ClearLog", L"", RequestKind::ClearAllLogs, L"c", L"", 0, 0,
         EventLogRetrievalMode_FIFO},
        {L"SET", L"//EVENTLOGS/1", L"ClearLog", L"", RequestKind::ClearLog, L"", L"1", 0, 0,
         EventLogRetrievalMode_FIFO},
        {L"GET", L"/c/EVENTLOGS/1", L"Log", L"-GTSeqNo 0 -MaxNoMess -1 -Mode FIFO",
         RequestKind::ReadLog, L"c", L"1", 0, -1, EventLogRetrievalMode_FIFO},
        {L"GET", L"/c/EVENTLOGS/1", L"Log", L"-GTSeqNo 4294967295 -MaxNoMess 2147483647 -Mode LIFO",
         RequestKind::ReadLog, L"c", L"1", 4294967295u, 2147483647, EventLogRetrievalMode_LIFO},
        {L"GET", L"/c/EVENTLOGS/1", L"Log", L"\t-Mode LIFO  -MaxNoMess 0\r\n-GTSeqNo 13 ",
         RequestKind::ReadLog, L"c", L"1", 13, 0, EventLogRetrievalMode_LIFO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(std::wstring(c.verb) + L" " + c.url + L" " + c.item + L" " + c.args));
        Request request;
        // A preset text shows that success does not write to the reason at all, not even to empty
        // it.
        std::wstring why = L"untouched";
        ASSERT_EQ(S_OK, orvsim::ParseRequest(c.verb, c.url, c.item, c.args, &request, &why));
        EXPECT_EQ(L"untouched", why);
        EXPECT_EQ(c.kind, request.kind);
        EXPECT_EQ(c.item, request.item);
        EXPECT_EQ(c.controller, request.controller);
        EXPECT_EQ(c.log, request.log);
        EXPECT_EQ(c.mark, request.mark);
        EXPECT_EQ(c.maxCount, request.maxCount);
        EXPECT_EQ(c.mode, request.mode);
    }
}

// The rows pin the exact wording. Those with more than one fault also pin which is reported first:
// "-GTSeqNo 1 -GTSeqNo 2" is refused for the repeated key, although "-MaxNoMess" and "-Mode" are
// missing too. The last row shows long input quoted as its first 64 characters followed by "...".
TEST(SimRequest, RefusedRequestsSayWhy) {
    const std::wstring log = L"/c1/EVENTLOGS/1";
    // Shared ending of each bad URL message in this table. The log name may be absent, which means
    // the logs root, but it may not be empty: "/c1/EVENTLOGS/" is refused.
    const std::wstring urlRule = L"; expected /<controller>/EVENTLOGS/<log> or /<controller>/EVENTLOGS";
    static const std::wstring args = L"-GTSeqNo 0 -MaxNoMess -1 -Mode FIFO";
    const struct {
        // The reason is written without the "OrvControllerSim: " prefix, which the loop puts in
        // front before comparing.
        std::wstring verb, url, item, args, why;
    } cases[] = {
        {L"PUT", log, L"NoOfEvents", L"", L"unknown verb \"PUT\"; the verbs are GET and SET"},
        {L"get", log, L"NoOfEvents", L"", L"unknown verb \"get\"; the verbs are GET and SET"},
        {L"", log, L"NoOfEvents", L"", L"unknown verb \"\"; the verbs are GET and SET"},
        {L"GET", log, L"Count", L"",
         L"unknown item \"Count\" for GET; GET asks for NoOfEvents, BufSize or Log"},
        {L"GET", log, L"ClearLog", L"",
         L"unknown item \"ClearLog\" for GET; GET asks for NoOfEvents, BufSize or Log"},
        {L"SET", log, L"Log", L"", L"unknown item \"Log\" for SET; SET knows ClearLog"},
        {L"GET", L"", L"NoOfEvents", L"", L"bad URL \"\"" + urlRule},
        {L"GET", L"c1/EVENTLOGS/1", L"NoOfEvents", L"", L"bad URL \"c1/EVENTLOGS/1\"" + urlRule},
        {L"GET", L"/c1/eventlogs/1", L"NoOfEvents", L"", L"bad URL \"/c1/eventlogs/1\"" + urlRule},
        {L"GET", L"/c1/EVENTLOGSX/1", L"NoOfEvents", L"", L"bad URL \"/c1/EVENTLOGSX/1\"" + urlRule},
        {L"GET", L"/c1/EVENTLOGS/", L"NoOfEvents", L"", L"bad URL \"/c1/EVENTLOGS/\"" + urlRule},
        {L"GET", L"/c1/EVENTLOGS/1/2", L"NoOfEvents", L"", L"bad URL \"/c1/EVENTLOGS/1/2\"" + urlRule},
        {L"GET", L"/c1", L"NoOfEvents", L"", L"bad URL \"/c1\"" + urlRule},
        {L"GET", L"/c1/EVENTLOGS/a\tb", L"NoOfEvents", L"", L"bad URL \"/c1/EVENTLOGS/a?b\"" + urlRule},
        {L"GET", L"/c1/EVENTLOGS", L"NoOfEvents", L"",
         L"NoOfEvents needs the URL of one log, not the logs root \"/c1/EVENTLOGS\""},
        {L"GET", L"/c1/EVENTLOGS", L"Log", args,
         L"Log needs the URL of one log, not the logs root \"/c1/EVENTLOGS\""},
        {L"GET", log, L"NoOfEvents", L"x", L"NoOfEvents takes no arguments, not \"x\""},
        {L"SET", L"/c1/EVENTLOGS", L"ClearLog", L"-All", L"ClearLog takes no arguments, not \"-All\""},
        {L"GET", log, L"Log", L"",
         L"Log arguments \"\": \"-GTSeqNo\" is missing"},
        {L"GET", log, L"Log", L"-GTSeqNo 5 -Mode FIFO",
         L"Log arguments \"-GTSeqNo 5 -Mode FIFO\": \"-MaxNoMess\" is missing"},
        {L"GET", log, L"Log", L"-GTSeqNo 5 -MaxNoMess 3",
         L"Log arguments \"-GTSeqNo 5 -MaxNoMess 3\": \"-Mode\" is missing"},
        {L"GET", log, L"Log", L"-GTSeqNo 5 -MaxNoMess",
         L"Log arguments \"-GTSeqNo 5 -MaxNoMess\": \"-MaxNoMess\" has no value"},
        {L"GET", log, L"Log", L"-GTSeqNo 1 -GTSeqNo 2",
         L"Log arguments \"-GTSeqNo 1 -GTSeqNo 2\": \"-GTSeqNo\" appears twice"},
        {L"GET", log, L"Log", L"-GTSeqNo 1 -Max 2",
         L"Log arguments \"-GTSeqNo 1 -Max 2\": unknown key \"-Max\""},
        {L"GET", log, L"Log", L"-gtseqno 1",
         L"Log arguments \"-gtseqno 1\": unknown key \"-gtseqno\""},
        {L"GET", log, L"Log", L"-GTSeqNo -1 -MaxNoMess 3 -Mode FIFO",
         L"Log arguments \"-GTSeqNo -1 -MaxNoMess 3 -Mode FIFO\": \"-GTSeqNo\" needs a sequence "
         L"number from 0 to 4294967295, not \"-1\""},
        {L"GET", log, L"Log", L"-GTSeqNo 4294967296 -MaxNoMess 3 -Mode FIFO",
         L"Log arguments \"-GTSeqNo 4294967296 -MaxNoMess 3 -Mode FIFO\": \"-GTSeqNo\" needs a "
         L"sequence number from 0 to 4294967295, not \"4294967296\""},
        {L"GET", log, L"Log", L"-GTSeqNo 12a -MaxNoMess 3 -Mode FIFO",
         L"Log arguments \"-GTSeqNo 12a -MaxNoMess 3 -Mode FIFO\": \"-GTSeqNo\" needs a sequence "
         L"number from 0 to 4294967295, not \"12a\""},
        {L"GET", log, L"Log", L"-GTSeqNo 0 -MaxNoMess -2 -Mode FIFO",
         L"Log arguments \"-GTSeqNo 0 -MaxNoMess -2 -Mode FIFO\": \"-MaxNoMess\" needs -1 "
         L"(RetrieveOptimal) or a count from 0 to 2147483647, not \"-2\""},
        {L"GET", log, L"Log", L"-GTSeqNo 0 -MaxNoMess 2147483648 -Mode FIFO",
         L"Log arguments \"-GTSeqNo 0 -MaxNoMess 2147483648 -Mode FIFO\": \"-MaxNoMess\" needs -1 "
         L"(RetrieveOptimal) or a count from 0 to 2147483647, not \"2147483648\""},
        {L"GET", log, L"Log", L"-GTSeqNo 0 -MaxNoMess 3 -Mode fifo",
         L"Log arguments \"-GTSeqNo 0 -MaxNoMess 3 -Mode fifo\": \"-Mode\" needs FIFO or LIFO, "
         L"not \"fifo\""},
        {L"GET", log, L"Log", L"-GTSeqNo 0 -MaxNoMess 3 -Mode 2",
         L"Log arguments \"-GTSeqNo 0 -MaxNoMess 3 -Mode 2\": \"-Mode\" needs FIFO or LIFO, "
         L"not \"2\""},
        {L"GET", log, L"Log", std::wstring(100, L'x'),
         L"Log arguments \"" + std::wstring(64, L'x') + L"...\": unknown key \"" +
             std::wstring(64, L'x') + L"...\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.verb + L" " + c.url + L" " + c.item + L" " + c.args));
        Request request;
        // Set before the call so that the check at the end can tell a request left alone from one
        // reset to its defaults. The arguments "-GTSeqNo 5 -Mode FIFO", for example, hold a valid
        // mark, yet 5 must not reach the request when the parse fails.
        request.mark = 77;
        std::wstring why;
        EXPECT_EQ(E_INVALIDARG, orvsim::ParseRequest(c.verb, c.url, c.item, c.args, &request, &why));
        EXPECT_EQ(L"OrvControllerSim: " + c.why, why);
        EXPECT_EQ(77u, request.mark);  // untouched
    }
}

TEST(SimRequest, EmbeddedNulsAreCharactersLikeAnyOther) {
    Request request;
    std::wstring why;
    // The explicit length of 5 keeps the NUL and the X. Built from the literal alone, the string
    // would end at the NUL and read as a valid GET.
    const std::wstring verb(L"GET\0X", 5);
    EXPECT_EQ(E_INVALIDARG,
              orvsim::ParseRequest(verb, L"/c/EVENTLOGS/1", L"NoOfEvents", L"", &request, &why));
    // The NUL comes back as '?' in the quoted verb, so the message itself holds no NUL that would
    // cut it short for a reader of C strings.
    EXPECT_EQ(L"OrvControllerSim: unknown verb \"GET?X\"; the verbs are GET and SET", why);
    const std::wstring args(L"-GTSeqNo 0\0 -MaxNoMess 1 -Mode FIFO", 34);
    EXPECT_EQ(E_INVALIDARG, orvsim::ParseRequest(L"GET", L"/c/EVENTLOGS/1", L"Log", args,
                                                 &request, &why));
}

// Subscriptions use the same URL forms as requests but only on the logs root, which covers all
// logs of a controller; the URL of a single log is well formed and still refused, with its own
// reason.
TEST(SimRequest, Subscriptions) {
    std::wstring controller, why;
    ASSERT_EQ(S_OK, orvsim::ParseSubscription(L"/ctrl1/EVENTLOGS", L"ChangeCount", L"",
                                              &controller, &why));
    EXPECT_EQ(L"ctrl1", controller);

    const struct {
        const wchar_t *url, *item, *args, *why;
    } cases[] = {
        {L"/ctrl1/EVENTLOGS/1", L"ChangeCount", L"",
         L"a ChangeCount subscription is made on the logs root /<controller>/EVENTLOGS, not on "
         L"\"/ctrl1/EVENTLOGS/1\""},
        {L"/ctrl1/EVENTLOGS", L"NewEvents", L"",
         L"unknown subscription item \"NewEvents\"; subscriptions are made for ChangeCount"},
        {L"/ctrl1/EVENTLOGS", L"ChangeCount", L"-Poll 5",
         L"ChangeCount takes no arguments, not \"-Poll 5\""},
        {L"ctrl1", L"ChangeCount", L"",
         L"bad URL \"ctrl1\"; expected /<controller>/EVENTLOGS/<log> or /<controller>/EVENTLOGS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.why));
        // Set again in each round, because the accepted call above has already written "ctrl1" and
        // a row that wrongly stored that same name would otherwise go unnoticed.
        controller = L"untouched";
        EXPECT_EQ(E_INVALIDARG, orvsim::ParseSubscription(c.url, c.item, c.args, &controller, &why));
        EXPECT_EQ(std::wstring(L"OrvControllerSim: ") + c.why, why);
        EXPECT_EQ(L"untouched", controller);
    }
}

TEST(SimRequest, UrlsOfOneControllerAndALongUrl) {
    std::wstring controller, why;
    // ParseControllerOf needs only the first part of the path, so it accepts "/c9" and
    // "/c9/anything", forms that ParseRequest refuses as bad URLs.
    for (const wchar_t* url : {L"/c9", L"/c9/EVENTLOGS", L"/c9/EVENTLOGS/x", L"/c9/anything"}) {
        SCOPED_TRACE(Narrow(url));
        ASSERT_EQ(S_OK, orvsim::ParseControllerOf(url, &controller, &why));
        EXPECT_EQ(L"c9", controller);
    }
    orvsim::ParsedUrl parsed;
    // "/c/EVENTLOGS/" is 13 characters long, so this URL has exactly kMaxUrlChars characters. It
    // must be accepted, and the same URL with one more 'l' refused. A change to the prefix has to
    // change the 13 too.
    const std::wstring longest = L"/c/EVENTLOGS/" + std::wstring(orvsim::kMaxUrlChars - 13, L'l');
    EXPECT_EQ(S_OK, orvsim::ParseUrl(longest, &parsed, &why));
    EXPECT_EQ(E_INVALIDARG, orvsim::ParseUrl(longest + L"l", &parsed, &why));
    // The two builders give the forms that the parser reads, one with the log name and one without
    // it or a trailing slash.
    EXPECT_EQ(L"/c/EVENTLOGS/l", orvsim::LogUrl(L"c", L"l"));
    EXPECT_EQ(L"/c/EVENTLOGS", orvsim::LogsRootUrl(L"c"));
}

}  // namespace
