/* A client in C: count the events of a log, read the newest three and
 * print the error text of a refused call. It needs only the Windows SDK,
 * OrvEventLog.h and OrvEventLog_i.c (or the GUID library). */
#define COBJMACROS
#include "OrvEventLog.h"

#include <stdio.h>

static unsigned long Hex(HRESULT hr) { return (unsigned long)(ULONG)hr; }

/* Prints the accessor's description of its last failure. */
static void PrintLastError(IOrvEventLog* log) {
    IOrvHelperBase* errors = NULL;
    BSTR text = NULL;
    if (SUCCEEDED(IOrvEventLog_QueryInterface(log, &IID_IOrvHelperBase, (void**)&errors))) {
        if (SUCCEEDED(IOrvHelperBase_GetLastErrorInfo(errors, &text)) && text) {
            printf("  error text: %ls\n", text);
        }
        SysFreeString(text);
        IOrvHelperBase_Release(errors);
    }
}

/* The records handed out by RemNext belong to the caller: string arguments
 * are BSTRs, the argument array is task memory. */
static void FreeRecord(OrvElogMsg* record) {
    ULONG i;
    for (i = 0; i < record->noArgs; ++i) {
        if (record->arguments[i].msgDef == ElogStr) SysFreeString(record->arguments[i].theArg.argStr);
    }
    CoTaskMemFree(record->arguments);
    record->arguments = NULL;
    record->noArgs = 0;
}

static int Run(void) {
    IOrvEventLog* log = NULL;
    BSTR url = NULL;
    LONG count = 0;
    OrvRetrievalParams newest;
    IEnumEvents* batch = NULL;
    OrvElogMsg records[3];
    ULONG fetched = 0, i;
    int status = 1;

    HRESULT hr = CoCreateInstance(&CLSID_OrvEventLog, NULL, CLSCTX_INPROC_SERVER,
                                  &IID_IOrvEventLog, (void**)&log);
    if (FAILED(hr)) {
        printf("CoCreateInstance failed with 0x%08lX\n", Hex(hr));
        return 1;
    }

    /* Before Init every request is refused. */
    hr = IOrvEventLog_GetNumberOfEvents(log, NULL, &count);
    printf("count before Init: 0x%08lX\n", Hex(hr));
    PrintLastError(log);

    url = SysAllocString(L"/plant1/EVENTLOGS/1");
    hr = url ? IOrvEventLog_Init(log, url) : E_OUTOFMEMORY;
    if (SUCCEEDED(hr)) hr = IOrvEventLog_GetNumberOfEvents(log, NULL, &count);
    if (FAILED(hr)) {
        printf("request failed with 0x%08lX\n", Hex(hr));
        PrintLastError(log);
        goto done;
    }
    printf("/plant1/EVENTLOGS/1: %ld events\n", (long)count);

    /* Newest first, three events, from mark 0. */
    ZeroMemory(&newest, sizeof newest);
    newest.noOfElts = 3;
    hr = IOrvEventLog_GetEnumEvents2(log, NULL, EventLogRetrievalMode_LIFO, &newest, &batch);
    if (SUCCEEDED(hr)) hr = IEnumEvents_RemNext(batch, 3, records, &fetched);
    if (FAILED(hr)) {
        printf("reading failed with 0x%08lX\n", Hex(hr));
        PrintLastError(log);
        goto done;
    }
    for (i = 0; i < fetched; ++i) {
        printf("event %lu: type %ld, domain %lu, number %lu, %lu arguments\n",
               (unsigned long)records[i].sequenceNumber, (long)records[i].type,
               (unsigned long)records[i].id, (unsigned long)records[i].number,
               (unsigned long)records[i].noArgs);
        FreeRecord(&records[i]);
    }
    status = 0;

done:
    if (batch) IEnumEvents_Release(batch);
    SysFreeString(url);
    IOrvEventLog_Release(log);
    return status;
}

int main(void) {
    int status;
    if (FAILED(CoInitializeEx(NULL, COINIT_MULTITHREADED))) return 1;
    status = Run();
    CoUninitialize();
    return status;
}
