/* OrvEventLog: the client header.
 *
 * Everything that crosses the component's boundary: its records,
 * enumerations and interfaces, the reply record that asynchronous results
 * and notifications arrive in, the client's result callback and
 * subscription sink, and the GUID symbols. It needs nothing but the Windows
 * SDK headers and works from C (C89 or later) and C++ (C++98 or later; from
 * C++11 on, and with MSVC, every enumeration has a fixed underlying type).
 * C clients define COBJMACROS for the IOrvEventLog_Init(p, url) style of
 * call. The GUIDs are defined in OrvEventLog_i.c (compile it into the
 * client) or in the GUID library. In C++, __uuidof and IID_PPV_ARGS know the
 * component's interfaces, with mingw-w64 and with MSVC.
 *
 * The enumerators have the contract's short names (data, Sync, Async, ...):
 * a C unit with a name of its own among them includes this header in a unit
 * of its own.
 *
 * OrvEventLog.idl states the same contract for the type library; a test
 * compares the registered type library with these declarations field by
 * field and slot by slot.
 */
#ifndef ORVEVENTLOG_H
#define ORVEVENTLOG_H

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#ifdef __cplusplus
extern "C" {
#endif

extern const GUID LIBID_ORVEVENTLOGLib;
extern const CLSID CLSID_OrvEventLog;
extern const IID IID_IOrvEventLog;
extern const IID IID_IOrvSubscribe;
extern const IID IID_IOrvHelperBase;
extern const IID IID_IEnumEvents;
extern const IID IID_IOrvEnumInternal;
/* The ids of the callback and the sink belong to the controller connection
 * component that the component was built for. */
extern const IID IID_IOrvEventCallback;
extern const IID IID_IOrvEventSink;

#ifdef __cplusplus
}
#endif

/* Every enumeration is a 32-bit value that may hold any number a client
 * passes; in C++11 and later (and with MSVC, which has them in every mode)
 * each has a fixed underlying type, so that such a value is well defined.
 * C++98 has no such types and gets the enumerations of C. */
#if defined(__cplusplus) && (__cplusplus >= 201103L || defined(_MSC_VER))
#define ORV_ENUM(name) enum name : LONG
#define ORV_ENUM_END(name)
#else
#define ORV_ENUM(name) typedef enum name
#define ORV_ENUM_END(name) name
#endif

ORV_ENUM(OrvCallType) { Async = 0, Sync = 1 } ORV_ENUM_END(OrvCallType);

ORV_ENUM(OrvElogType) {
    ElogTypeAll = 0,
    ElogStateChange = 1,
    ElogWarning = 2,
    ElogError = 3,
    ElogNoType = 4
} ORV_ENUM_END(OrvElogType);

ORV_ENUM(OrvElogParamType) {
    ElogFloat = 0,
    ElogLong = 1,
    ElogStr = 2,
    ElogNoParamType = 3
} ORV_ENUM_END(OrvElogParamType);

ORV_ENUM(OrvEventLogRetrievalMode) {
    EventLogRetrievalMode_FIFO = 0,
    EventLogRetrievalMode_LIFO = 1
} ORV_ENUM_END(OrvEventLogRetrievalMode);

ORV_ENUM(OrvContainData) { data = 0, NoData = 1, BinaryData = 2 } ORV_ENUM_END(OrvContainData);

ORV_ENUM(OrvEventLogSubscriptions) { NewEventAllLogs = 0 } ORV_ENUM_END(OrvEventLogSubscriptions);

#undef ORV_ENUM
#undef ORV_ENUM_END

/* Per-call options. A null pointer in place of the record means a
 * synchronous call without callback. */
typedef struct OrvInParams {
    GUID* riid;           /* interface id of pCallback */
    IUnknown* pCallback;  /* asynchronous result and failure receiver, or null */
    OrvCallType callType;
    ULONG timeOut;
    ULONG userDef;        /* handed back with the result */
    ULONG reserved;
    ULONG cid;
} OrvInParams;

typedef struct OrvRetrievalCursor {
    ULONG cursor[4];
} OrvRetrievalCursor;

/* The whole state of a batched retrieval; the client passes it back for
 * the next batch. */
typedef struct OrvRetrievalParams {
    ULONG mark;           /* sequence number of the last event received */
    OrvRetrievalCursor cursor;
    LONG noOfElts;        /* events wanted (-1: as many as fit) / delivered */
    LONG bLast;           /* non-zero once the last batch has been delivered */
} OrvRetrievalParams;

typedef union OrvElogArgumentUnion {
    float argFloat;
    LONG argLong;
    BSTR argStr;
} OrvElogArgumentUnion;

typedef struct OrvElogArgument {
    OrvElogParamType msgDef;  /* which member of theArg is valid */
    OrvElogArgumentUnion theArg;
} OrvElogArgument;

typedef struct OrvElogMsg {
    OrvElogType type;
    ULONG id;                 /* the event's domain */
    ULONG number;
    ULONG noArgs;
    FILETIME eventTime;       /* 100 ns units since 1601-01-01, UTC */
    ULONG sequenceNumber;
    OrvElogArgument* arguments;  /* task memory; string arguments are BSTRs */
} OrvElogMsg;

typedef struct OrvEventParams {
    GUID* riid;               /* interface id of pSink */
    IUnknown* pSink;
    ULONG subscriptionType;   /* an OrvEventLogSubscriptions value */
    ULONG pollTime;
    ULONG userDef;
    OrvContainData containData;
} OrvEventParams;

/* The reply of one request, as an asynchronous result or a notification
 * reaches the client: the controller's verdict and its reply text. */
typedef struct OrvOutParams {
    HRESULT hr;
    VARIANT data;      /* VT_BSTR reply text, when there is one */
    ULONG userDef;     /* the caller's OrvInParams::userDef */
    ULONG reserved;    /* 0, never read */
} OrvOutParams;

typedef struct IEnumEvents IEnumEvents;
typedef struct IOrvEventLog IOrvEventLog;
typedef struct IOrvSubscribe IOrvSubscribe;
typedef struct IOrvHelperBase IOrvHelperBase;
typedef struct IOrvEnumInternal IOrvEnumInternal;
typedef struct IOrvEventCallback IOrvEventCallback;
typedef struct IOrvEventSink IOrvEventSink;

#if defined(__cplusplus) && !defined(CINTERFACE)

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

/* In-process readers get the enumerator's records in place, without
 * copies. Not part of the type library, and never answered across
 * processes. */
struct IOrvEnumInternal : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetElems(ULONG* pcElems, OrvElogMsg** pprgElems) = 0;
};

/* The client's receiver of asynchronous results (and of failures detected
 * before a request was sent). Its result is ignored. */
struct IOrvEventCallback : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnResult(OrvOutParams* pResult) = 0;
};

/* The client's receiver of subscription notifications. pNotification->hr
 * is S_OK, userDef is the subscription's OrvEventParams::userDef, and data
 * holds VT_BSTR text of the form
 *     -ChangeCount <n> -Url <log url> -SeqNo <newest sequence number>
 * where n is the number of events added to that log since the previous
 * notification of this subscription. */
struct IOrvEventSink : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnEvent(OrvOutParams* pNotification) = 0;
};

/* __uuidof(IOrvEventLog), and so IID_PPV_ARGS(&log), give the ids of
 * OrvEventLog_i.c: MSVC reads them from the uuid attribute, mingw-w64 from
 * its __CRT_UUID_DECL. The callback's and the sink's ids are the connection
 * component's, chosen by the build, and have none. */
#if defined(_MSC_VER)
#define ORV_UUID_DECL(type, text, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    struct __declspec(uuid(text)) type;
#elif defined(__CRT_UUID_DECL)
#define ORV_UUID_DECL(type, text, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    __CRT_UUID_DECL(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)
#else
#define ORV_UUID_DECL(type, text, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)
#endif
ORV_UUID_DECL(IOrvEventLog, "4CE7501C-7EB1-4091-93FB-41FF54448D0A",
              0x4CE7501C, 0x7EB1, 0x4091, 0x93, 0xFB, 0x41, 0xFF, 0x54, 0x44, 0x8D, 0x0A)
ORV_UUID_DECL(IOrvSubscribe, "5D4B488F-4AFD-4EF5-A933-7CD097BAD43D",
              0x5D4B488F, 0x4AFD, 0x4EF5, 0xA9, 0x33, 0x7C, 0xD0, 0x97, 0xBA, 0xD4, 0x3D)
ORV_UUID_DECL(IOrvHelperBase, "90C81403-767A-48D0-8AF7-9133FEB844C8",
              0x90C81403, 0x767A, 0x48D0, 0x8A, 0xF7, 0x91, 0x33, 0xFE, 0xB8, 0x44, 0xC8)
ORV_UUID_DECL(IEnumEvents, "2A7AED34-2950-4068-88F7-5C919BF3AFE3",
              0x2A7AED34, 0x2950, 0x4068, 0x88, 0xF7, 0x5C, 0x91, 0x9B, 0xF3, 0xAF, 0xE3)
ORV_UUID_DECL(IOrvEnumInternal, "51405910-48C7-4251-8110-BEBB05DC5C4B",
              0x51405910, 0x48C7, 0x4251, 0x81, 0x10, 0xBE, 0xBB, 0x05, 0xDC, 0x5C, 0x4B)
#undef ORV_UUID_DECL

#else /* C */

#define ORV_IUNKNOWN_METHODS(T)                                                         \
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(T * This, REFIID riid, void** ppvObject); \
    ULONG(STDMETHODCALLTYPE* AddRef)(T * This);                                          \
    ULONG(STDMETHODCALLTYPE* Release)(T * This)

typedef struct IEnumEventsVtbl {
    ORV_IUNKNOWN_METHODS(IEnumEvents);
    HRESULT(STDMETHODCALLTYPE* RemNext)(IEnumEvents* This, ULONG cElems, OrvElogMsg* prgElems,
                                        ULONG* pcFetched);
    HRESULT(STDMETHODCALLTYPE* Skip)(IEnumEvents* This, ULONG cElems);
    HRESULT(STDMETHODCALLTYPE* Reset)(IEnumEvents* This);
    HRESULT(STDMETHODCALLTYPE* Clone)(IEnumEvents* This, IEnumEvents** ppenum);
    HRESULT(STDMETHODCALLTYPE* Sort)(IEnumEvents* This, int mode);
    HRESULT(STDMETHODCALLTYPE* Filter)(IEnumEvents* This, int mode);
    HRESULT(STDMETHODCALLTYPE* UnFilter)(IEnumEvents* This);
} IEnumEventsVtbl;
struct IEnumEvents {
    const IEnumEventsVtbl* lpVtbl;
};

typedef struct IOrvEventLogVtbl {
    ORV_IUNKNOWN_METHODS(IOrvEventLog);
    HRESULT(STDMETHODCALLTYPE* Init)(IOrvEventLog* This, BSTR url);
    HRESULT(STDMETHODCALLTYPE* GetEnumEvents)(IOrvEventLog* This, OrvInParams* rip,
                                              OrvRetrievalParams* pRetPar, IEnumEvents** ppenum);
    HRESULT(STDMETHODCALLTYPE* UnpackEnumEvents)(IOrvEventLog* This, VARIANT* pData,
                                                 OrvRetrievalParams* pRetPar, IEnumEvents** ppenum);
    HRESULT(STDMETHODCALLTYPE* GetNumberOfEvents)(IOrvEventLog* This, OrvInParams* rip,
                                                  LONG* pNoOfEvents);
    HRESULT(STDMETHODCALLTYPE* UnpackNumberOfEvents)(IOrvEventLog* This, VARIANT* data,
                                                     LONG* pNoOfEvents);
    HRESULT(STDMETHODCALLTYPE* ClearLog)(IOrvEventLog* This, OrvInParams* rip);
    HRESULT(STDMETHODCALLTYPE* UnpackSequenceNumber)(IOrvEventLog* This, VARIANT* pData,
                                                     ULONG* pSeqNr);
    HRESULT(STDMETHODCALLTYPE* ClearAllLogs)(IOrvEventLog* This, OrvInParams* pRip);
    HRESULT(STDMETHODCALLTYPE* GetLogBufferSize)(IOrvEventLog* This, OrvInParams* rip,
                                                 LONG* pNoOfEvents);
    HRESULT(STDMETHODCALLTYPE* GetEnumEvents2)(IOrvEventLog* This, OrvInParams* rip,
                                               OrvEventLogRetrievalMode mode,
                                               OrvRetrievalParams* pRetPar, IEnumEvents** ppenum);
} IOrvEventLogVtbl;
struct IOrvEventLog {
    const IOrvEventLogVtbl* lpVtbl;
};

typedef struct IOrvSubscribeVtbl {
    ORV_IUNKNOWN_METHODS(IOrvSubscribe);
    HRESULT(STDMETHODCALLTYPE* Subscribe)(IOrvSubscribe* This, OrvInParams* prin,
                                          OrvEventParams* pRep, ULONG* cookie);
    HRESULT(STDMETHODCALLTYPE* Unsubscribe)(IOrvSubscribe* This, OrvInParams* prin, ULONG dw);
} IOrvSubscribeVtbl;
struct IOrvSubscribe {
    const IOrvSubscribeVtbl* lpVtbl;
};

typedef struct IOrvHelperBaseVtbl {
    ORV_IUNKNOWN_METHODS(IOrvHelperBase);
    HRESULT(STDMETHODCALLTYPE* GetLastErrorInfo)(IOrvHelperBase* This, BSTR* pErrorText);
    HRESULT(STDMETHODCALLTYPE* SetLastErrorInfo)(IOrvHelperBase* This, VARIANT* pData);
} IOrvHelperBaseVtbl;
struct IOrvHelperBase {
    const IOrvHelperBaseVtbl* lpVtbl;
};

typedef struct IOrvEnumInternalVtbl {
    ORV_IUNKNOWN_METHODS(IOrvEnumInternal);
    HRESULT(STDMETHODCALLTYPE* GetElems)(IOrvEnumInternal* This, ULONG* pcElems,
                                         OrvElogMsg** pprgElems);
} IOrvEnumInternalVtbl;
struct IOrvEnumInternal {
    const IOrvEnumInternalVtbl* lpVtbl;
};

typedef struct IOrvEventCallbackVtbl {
    ORV_IUNKNOWN_METHODS(IOrvEventCallback);
    HRESULT(STDMETHODCALLTYPE* OnResult)(IOrvEventCallback* This, OrvOutParams* pResult);
} IOrvEventCallbackVtbl;
struct IOrvEventCallback {
    const IOrvEventCallbackVtbl* lpVtbl;
};

typedef struct IOrvEventSinkVtbl {
    ORV_IUNKNOWN_METHODS(IOrvEventSink);
    HRESULT(STDMETHODCALLTYPE* OnEvent)(IOrvEventSink* This, OrvOutParams* pNotification);
} IOrvEventSinkVtbl;
struct IOrvEventSink {
    const IOrvEventSinkVtbl* lpVtbl;
};

#undef ORV_IUNKNOWN_METHODS

#ifdef COBJMACROS
#define IEnumEvents_QueryInterface(This, riid, ppv) (This)->lpVtbl->QueryInterface(This, riid, ppv)
#define IEnumEvents_AddRef(This) (This)->lpVtbl->AddRef(This)
#define IEnumEvents_Release(This) (This)->lpVtbl->Release(This)
#define IEnumEvents_RemNext(This, cElems, prgElems, pcFetched) \
    (This)->lpVtbl->RemNext(This, cElems, prgElems, pcFetched)
#define IEnumEvents_Skip(This, cElems) (This)->lpVtbl->Skip(This, cElems)
#define IEnumEvents_Reset(This) (This)->lpVtbl->Reset(This)
#define IEnumEvents_Clone(This, ppenum) (This)->lpVtbl->Clone(This, ppenum)
#define IEnumEvents_Sort(This, mode) (This)->lpVtbl->Sort(This, mode)
#define IEnumEvents_Filter(This, mode) (This)->lpVtbl->Filter(This, mode)
#define IEnumEvents_UnFilter(This) (This)->lpVtbl->UnFilter(This)

#define IOrvEventLog_QueryInterface(This, riid, ppv) (This)->lpVtbl->QueryInterface(This, riid, ppv)
#define IOrvEventLog_AddRef(This) (This)->lpVtbl->AddRef(This)
#define IOrvEventLog_Release(This) (This)->lpVtbl->Release(This)
#define IOrvEventLog_Init(This, url) (This)->lpVtbl->Init(This, url)
#define IOrvEventLog_GetEnumEvents(This, rip, pRetPar, ppenum) \
    (This)->lpVtbl->GetEnumEvents(This, rip, pRetPar, ppenum)
#define IOrvEventLog_UnpackEnumEvents(This, pData, pRetPar, ppenum) \
    (This)->lpVtbl->UnpackEnumEvents(This, pData, pRetPar, ppenum)
#define IOrvEventLog_GetNumberOfEvents(This, rip, pNoOfEvents) \
    (This)->lpVtbl->GetNumberOfEvents(This, rip, pNoOfEvents)
#define IOrvEventLog_UnpackNumberOfEvents(This, data, pNoOfEvents) \
    (This)->lpVtbl->UnpackNumberOfEvents(This, data, pNoOfEvents)
#define IOrvEventLog_ClearLog(This, rip) (This)->lpVtbl->ClearLog(This, rip)
#define IOrvEventLog_UnpackSequenceNumber(This, pData, pSeqNr) \
    (This)->lpVtbl->UnpackSequenceNumber(This, pData, pSeqNr)
#define IOrvEventLog_ClearAllLogs(This, pRip) (This)->lpVtbl->ClearAllLogs(This, pRip)
#define IOrvEventLog_GetLogBufferSize(This, rip, pNoOfEvents) \
    (This)->lpVtbl->GetLogBufferSize(This, rip, pNoOfEvents)
#define IOrvEventLog_GetEnumEvents2(This, rip, mode, pRetPar, ppenum) \
    (This)->lpVtbl->GetEnumEvents2(This, rip, mode, pRetPar, ppenum)

#define IOrvSubscribe_QueryInterface(This, riid, ppv) (This)->lpVtbl->QueryInterface(This, riid, ppv)
#define IOrvSubscribe_AddRef(This) (This)->lpVtbl->AddRef(This)
#define IOrvSubscribe_Release(This) (This)->lpVtbl->Release(This)
#define IOrvSubscribe_Subscribe(This, prin, pRep, cookie) \
    (This)->lpVtbl->Subscribe(This, prin, pRep, cookie)
#define IOrvSubscribe_Unsubscribe(This, prin, dw) (This)->lpVtbl->Unsubscribe(This, prin, dw)

#define IOrvHelperBase_QueryInterface(This, riid, ppv) \
    (This)->lpVtbl->QueryInterface(This, riid, ppv)
#define IOrvHelperBase_AddRef(This) (This)->lpVtbl->AddRef(This)
#define IOrvHelperBase_Release(This) (This)->lpVtbl->Release(This)
#define IOrvHelperBase_GetLastErrorInfo(This, pErrorText) \
    (This)->lpVtbl->GetLastErrorInfo(This, pErrorText)
#define IOrvHelperBase_SetLastErrorInfo(This, pData) (This)->lpVtbl->SetLastErrorInfo(This, pData)

#define IOrvEnumInternal_QueryInterface(This, riid, ppv) \
    (This)->lpVtbl->QueryInterface(This, riid, ppv)
#define IOrvEnumInternal_AddRef(This) (This)->lpVtbl->AddRef(This)
#define IOrvEnumInternal_Release(This) (This)->lpVtbl->Release(This)
#define IOrvEnumInternal_GetElems(This, pcElems, pprgElems) \
    (This)->lpVtbl->GetElems(This, pcElems, pprgElems)

#define IOrvEventCallback_QueryInterface(This, riid, ppv) \
    (This)->lpVtbl->QueryInterface(This, riid, ppv)
#define IOrvEventCallback_AddRef(This) (This)->lpVtbl->AddRef(This)
#define IOrvEventCallback_Release(This) (This)->lpVtbl->Release(This)
#define IOrvEventCallback_OnResult(This, pResult) (This)->lpVtbl->OnResult(This, pResult)

#define IOrvEventSink_QueryInterface(This, riid, ppv) (This)->lpVtbl->QueryInterface(This, riid, ppv)
#define IOrvEventSink_AddRef(This) (This)->lpVtbl->AddRef(This)
#define IOrvEventSink_Release(This) (This)->lpVtbl->Release(This)
#define IOrvEventSink_OnEvent(This, pNotification) (This)->lpVtbl->OnEvent(This, pNotification)
#endif /* COBJMACROS */

#endif /* C */

#endif /* ORVEVENTLOG_H */
