/* The simulator's own control interface, for tests and tools: it feeds the
 * simulated controllers with events and faults. Every object of the
 * simulator that a client can hold (the helper factory and each helper)
 * answers QueryInterface for it, and all of them steer the same simulated
 * controllers. A client creates the simulator under CLSID_OrvConnection
 * (OrvConnection.h) and asks it for IID_IOrvSimControl, which
 * OrvSimControl_i.c defines. The interface is declared for C++; its id and
 * the fault kinds for C too. */
#ifndef IORVSIMCONTROL_H
#define IORVSIMCONTROL_H

#include "OrvEventLog.h"

#ifdef __cplusplus
extern "C" {
#endif
extern const IID IID_IOrvSimControl;
#ifdef __cplusplus
}
#endif

// What an injected fault does to the requests it matches.
typedef enum OrvSimFaultKind {
    // The helper method itself returns the fault's HRESULT; the fault's text
    // becomes the helper's error text (IOrvBase::GetLastErrorInfo).
    OrvSimFault_MethodFails = 0,
    // The method succeeds; the reply carries the fault's HRESULT and, when
    // the fault has a text, that text as VT_BSTR data (no text: VT_EMPTY).
    OrvSimFault_ReplyFails = 1,
    // The method succeeds with reply hr S_OK and the fault's text as the
    // VT_BSTR reply, in place of the real one.
    OrvSimFault_MalformedReply = 2
} OrvSimFaultKind;

#ifdef __cplusplus

// URLs name a log ("/<controller>/EVENTLOGS/<log>") or, where a method says
// so, a controller through any of its URLs. Controllers and logs are created
// on first use, a new log with its default history.
struct IOrvSimControl : public IUnknown {
    // Appends one event. args holds cArgs values: VT_R4 (a float argument),
    // VT_I4 (a long argument) or VT_BSTR (a string argument). The event's
    // sequence number is returned through pSequenceNumber (may be null).
    virtual HRESULT STDMETHODCALLTYPE PostEvent(BSTR logUrl, OrvElogType type, ULONG domain,
                                                ULONG number, ULONG timeStamp, ULONG cArgs,
                                                VARIANT* args, ULONG* pSequenceNumber) = 0;
    // Changes the log's buffer size; the oldest events beyond it drop out.
    virtual HRESULT STDMETHODCALLTYPE SetCapacity(BSTR logUrl, ULONG capacity) = 0;
    // The number of events held, the buffer size, the sequence number of the
    // oldest event held (0 when empty) and the one the next event gets. Each
    // out-pointer may be null.
    virtual HRESULT STDMETHODCALLTYPE GetLogState(BSTR logUrl, ULONG* pCount, ULONG* pCapacity,
                                                  ULONG* pOldestSequence,
                                                  ULONG* pNextSequence) = 0;
    // Makes the next count requests (0: every request until ClearFaults) for
    // item on the controller that url names fail as kind says. A null or
    // empty url matches every controller. item is a request's item
    // ("NoOfEvents", "BufSize", "ClearLog", "Log", "ChangeCount") or the
    // name of a method that has none ("ExecuteUnsubscribe", "CreateHelper").
    // text may be null.
    virtual HRESULT STDMETHODCALLTYPE InjectFault(BSTR url, BSTR item, OrvSimFaultKind kind,
                                                  HRESULT hr, BSTR text, ULONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearFaults() = 0;
    // Asynchronous answers become ready this many milliseconds after their
    // request (0 by default); a request's time-out counts against it.
    virtual HRESULT STDMETHODCALLTYPE SetAsyncDelay(ULONG milliseconds) = 0;
    // Posts eventsPerSecond generated events into the log until stopped;
    // starting it again on the same log changes the rate.
    virtual HRESULT STDMETHODCALLTYPE StartGenerator(BSTR logUrl, ULONG eventsPerSecond) = 0;
    // Stops the log's generator; a null or empty logUrl stops every one.
    virtual HRESULT STDMETHODCALLTYPE StopGenerator(BSTR logUrl) = 0;
    // For tests that check that something did not happen: S_OK once the
    // simulator has nothing under way that a client could see, S_FALSE when
    // that is not so within timeoutMs. Under way are a running generator;
    // an asynchronous answer or time-out still owed, a late answer still to
    // be dropped, a callback still running; news owed to a sink (also news
    // that its poll time holds back), a sink still running. Never S_OK from
    // inside a callback or sink of this simulator, which is under way.
    virtual HRESULT STDMETHODCALLTYPE WaitUntilIdle(ULONG timeoutMs) = 0;
};

#endif /* __cplusplus */

#endif /* IORVSIMCONTROL_H */
