// Public C++ declarations of the OrvEventLog component: the records,
// enumerations and interfaces that cross its boundary, and the GUID symbols.
// The type library compiled from OrvEventLog.idl states the same contract;
// a test under Wine compares the two field by field and slot by slot.
#pragma once

#include "platform/OrvPlatform.h"

extern "C" {
extern const GUID LIBID_ORVEVENTLOGLib;
extern const CLSID CLSID_OrvEventLog;
extern const IID IID_IOrvEventLog;
extern const IID IID_IOrvSubscribe;
extern const IID IID_IOrvHelperBase;
extern const IID IID_IEnumEvents;
extern const IID IID_IOrvEnumInternal;
}

// Every enumeration is a 32-bit value that may hold any number a client
// passes, so each has a fixed underlying type.
enum OrvCallType : LONG { Async = 0, Sync = 1 };

enum OrvElogType : LONG {
    ElogTypeAll = 0,
    ElogStateChange = 1,
    ElogWarning = 2,
    ElogError = 3,
    ElogNoType = 4
};

enum OrvElogParamType : LONG { ElogFloat = 0, ElogLong = 1, ElogStr = 2, ElogNoParamType = 3 };

enum OrvEventLogRetrievalMode : LONG { EventLogRetrievalMode_FIFO = 0, EventLogRetrievalMode_LIFO = 1 };

enum OrvContainData : LONG { data = 0, NoData = 1, BinaryData = 2 };

enum OrvEventLogSubscriptions : LONG { NewEventAllLogs = 0 };

// Per-call options. A null pointer in place of the record means a
// synchronous call without callback.
struct OrvInParams {
    GUID* riid;           // interface id of pCallback
    IUnknown* pCallback;  // asynchronous result and failure receiver, or null
    OrvCallType callType;
    ULONG timeOut;
    ULONG userDef;        // handed back with the result
    ULONG reserved;
    ULONG cid;
};

struct OrvRetrievalCursor {
    ULONG cursor[4];
};

// The whole state of a batched retrieval; the client passes it back for the
// next batch.
struct OrvRetrievalParams {
    ULONG mark;           // sequence number of the last event received
    OrvRetrievalCursor cursor;
    LONG noOfElts;        // events wanted (-1: as many as fit) / delivered
    LONG bLast;           // non-zero once the last batch has been delivered
};

union OrvElogArgumentUnion {
    float argFloat;
    LONG argLong;
    BSTR argStr;
};

struct OrvElogArgument {
    OrvElogParamType msgDef;  // which member of theArg is valid
    OrvElogArgumentUnion theArg;
};

struct OrvElogMsg {
    OrvElogType type;
    ULONG id;                 // the event's domain
    ULONG number;
    ULONG noArgs;
    FILETIME eventTime;       // 100 ns units since 1601-01-01, UTC
    ULONG sequenceNumber;
    OrvElogArgument* arguments;  // task memory; string arguments are BSTRs
};

struct OrvEventParams {
    GUID* riid;               // interface id of pSink
    IUnknown* pSink;
    ULONG subscriptionType;   // an OrvEventLogSubscriptions value
    ULONG pollTime;
    ULONG userDef;
    OrvContainData containData;
};

struct IEnumEvents : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE RemNext(ULONG cElems, OrvElogMsg* prgElems,
                                              ULONG* pcFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG cElems) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumEvents** ppenum) = 0;
    virtual HRESULT STDMETHODCALLTYPE Sort(int mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE Filter(int mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnFilter() = 0;
};

struct IOrvEventLog : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Init(BSTR url) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnumEvents(OrvInParams* rip, OrvRetrievalParams* pRetPar,
                                                    IEnumEvents** ppenum) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnpackEnumEvents(VARIANT* pData, OrvRetrievalParams* pRetPar,
                                                       IEnumEvents** ppenum) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNumberOfEvents(OrvInParams* rip, LONG* pNoOfEvents) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnpackNumberOfEvents(VARIANT* data, LONG* pNoOfEvents) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearLog(OrvInParams* rip) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnpackSequenceNumber(VARIANT* pData, ULONG* pSeqNr) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearAllLogs(OrvInParams* pRip) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLogBufferSize(OrvInParams* rip, LONG* pNoOfEvents) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnumEvents2(OrvInParams* rip, OrvEventLogRetrievalMode mode,
                                                     OrvRetrievalParams* pRetPar,
                                                     IEnumEvents** ppenum) = 0;
};

struct IOrvSubscribe : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Subscribe(OrvInParams* prin, OrvEventParams* pRep,
                                                ULONG* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unsubscribe(OrvInParams* prin, ULONG dw) = 0;
};

struct IOrvHelperBase : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetLastErrorInfo(BSTR* pErrorText) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetLastErrorInfo(VARIANT* pData) = 0;
};

// In-process readers get the enumerator's records in place, without copies.
// Not part of the type library.
struct IOrvEnumInternal : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetElems(ULONG* pcElems, OrvElogMsg** pprgElems) = 0;
};
