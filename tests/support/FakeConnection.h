// A scripted stand-in for the controller connection component. While a
// FakeConnection lives, it is the class registered under CLSID_OrvConnection:
// the accessor creates it, gets its helper, and every call the helper gets is
// recorded and answered as the test scripted.
#pragma once

#include "connection/OrvConnection.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvtest {

enum class ReplyKind { Empty, Bstr, I4 };

struct FakeReply {
    HRESULT methodHr = S_OK;  // returned by the helper method itself
    HRESULT replyHr = S_OK;   // put into OrvOutParams::hr
    ReplyKind kind = ReplyKind::Empty;
    std::wstring text;        // the VT_BSTR reply text
    LONG i4 = 0;              // the VT_I4 reply value
    bool writeCookie = false; // ExecuteSubscribe writes cookieValue
    ULONG cookieValue = 0;

    static FakeReply Text(std::wstring text, HRESULT replyHr = S_OK) {
        FakeReply r;
        r.kind = ReplyKind::Bstr;
        r.text = std::move(text);
        r.replyHr = replyHr;
        return r;
    }
    static FakeReply MethodFails(HRESULT hr) {
        FakeReply r;
        r.methodHr = hr;
        return r;
    }
};

struct RecordedCall {
    std::string method;  // "Execute", "ExecuteSubscribe" or "ExecuteUnsubscribe"
    OrvInParams* rip = nullptr;
    std::wstring verb, url, item, args;
    bool verbNull = false, urlNull = false, itemNull = false, argsNull = false;
    // The URL string itself, valid only while the call runs: a hook reads
    // it to prove the caller still holds it.
    BSTR urlSent = nullptr;
    OrvEventParams* pRep = nullptr;
    ULONG* cookie = nullptr;
    ULONG dw = 0;
    DWORD threadId = 0;
};

class FakeConnection {
public:
    FakeConnection();
    FakeConnection(const FakeConnection&) = delete;
    FakeConnection& operator=(const FakeConnection&) = delete;
    ~FakeConnection();

    // Scripting.
    void FailCreation(HRESULT hr);  // the component cannot be created
    void ScriptCreateHelper(HRESULT methodHr, HRESULT replyHr);
    void ScriptHelperErrorInfo(bool offersBase, std::wstring text);
    // The answer to requests for item (Execute) or to the subscription
    // methods ("ExecuteSubscribe", "ExecuteUnsubscribe"); an empty key is the
    // answer to everything else.
    void ScriptReply(const std::wstring& key, FakeReply reply);
    // Runs inside CreateHelper after the call is recorded, before it is
    // answered.
    void OnCreateHelper(std::function<void()> hook);
    // Runs inside Execute after the call is recorded, before it is answered.
    void OnExecute(std::function<void(const RecordedCall&)> hook);

    // What happened.
    std::vector<RecordedCall> Calls() const;
    int CreateHelperCalls() const;
    std::wstring LastCreateHelperUrl() const;
    // Helper factories and helpers handed out and not yet released.
    long LiveObjects() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    DWORD cookie_ = 0;
};

}  // namespace orvtest
