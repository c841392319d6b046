// orv_bench_automation: what the automation layer costs a client that reads
// a whole log. The same 100,000 events, in FIFO batches of 1,000, are read
// three ways in turn, in one run:
//
//   vtable     IOrvEventLog::GetEnumEvents2, RemNext of each batch and the
//              frees of every copy, as a C++ client does;
//   Read       OrvEventLog.Reader's Read, late-bound as VBA, PowerShell and
//              C# dynamic call it: IDispatch::Invoke with DISPPARAMS, ids
//              from GetIDsOfNames; each batch's Events collection made and
//              released, with its first and last Event (the layer makes an
//              Event when it is asked for);
//   ReadTable  its ReadTable, late-bound too: each batch's 2-D array made
//              and freed.
//
// Every read is checked: the count, and batches whose first and last
// sequence numbers continue the previous one without a gap. The rounds
// take turns and the median of each way counts. Targets, against the
// vtable rate of the same run: Read at least 40 %, ReadTable at least
// 60 %; the exit status is 1 when one is missed. Beside them, without a
// target: Read and ReadTable called early-bound, through the reader's own
// dual interface (what the layer itself costs, without IDispatch), and
// Read with every event's Sequence fetched by Invoke through the
// collection's enumerator (what a script's For Each pays on top).
//
//   orv_bench_automation [events]      (default 100000)
//
// The log is the simulator's own history, made when the simulator starts,
// from ORVSIM_HISTORY and ORVSIM_CAPACITY in this process's environment
// (run-bench-wine-automation.sh sets them to the number of events). The
// three DLLs are found through the registry of the prefix.
#include "OrvEventLogAuto_idl.h"
#include "bench/BenchClock.h"
#include "bench/BenchFailure.h"
#include "bench/BenchFifoBatch.h"
#include "OrvHolders.h"
#include "OrvEventLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using orvbench::Now;
using orvbench::Seconds;

constexpr LONG kBatch = 1000;
constexpr int kRounds = 5;
constexpr double kReadTarget = 0.40;
constexpr double kTableTarget = 0.60;
const OLECHAR kUrl[] = L"/BENCH/EVENTLOGS/Main";

int Fail(const char* what, HRESULT hr) {
    return orvbench::Fail("orv_bench_automation", what, hr);
}

// The late-bound calls: what a script engine does for each member it meets.
HRESULT IdOf(IDispatch* object, const wchar_t* name, DISPID* id) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

// args in the order a script writes them; result may be null.
HRESULT Invoke(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> args,
               VARIANT* result) {
    std::reverse(args.begin(), args.end());  // DISPPARAMS holds them last first
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    EXCEPINFO exception = {};
    UINT argError = 0;
    const HRESULT hr =
        object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &exception,
                       &argError);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr;
}

VARIANT Long(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

HRESULT LongOf(IDispatch* object, DISPID id, std::vector<VARIANT> args, LONG* value) {
    OrvVariant result;
    HRESULT hr = Invoke(object, id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, std::move(args),
                        result.get());
    if (SUCCEEDED(hr)) hr = VariantChangeType(result.get(), result.get(), 0, VT_I4);
    if (SUCCEEDED(hr)) *value = result.get()->lVal;
    return hr;
}

// Where a way's checks stand: the events read so far and the sequence
// number the next one must have.
struct Walk {
    ULONG events = 0;
    ULONG next = 1;

    HRESULT Batch(ULONG first, ULONG last, ULONG count) {
        if (count == 0 || first != next || last != first + count - 1) return E_UNEXPECTED;
        events += count;
        next = last + 1;
        return S_OK;
    }
};

// Frees what RemNext handed out, as a client must.
void FreeCopies(std::vector<OrvElogMsg>& copies, ULONG count) {
    for (ULONG i = 0; i < count; ++i) OrvFreeElogMsgContents(copies[i]);
}

HRESULT ReadThroughVtable(IOrvEventLog* log, ULONG events, Walk* walk) {
    std::vector<OrvElogMsg> copies(kBatch);
    OrvRetrievalParams params = {};
    while (walk->events < events) {
        ULONG fetched = 0;
        HRESULT hr = orvbench::ReadFifoBatch(log, &params, &copies, &fetched);
        if (FAILED(hr)) return hr;
        const ULONG first = fetched ? copies[0].sequenceNumber : 0;
        const ULONG last = fetched ? copies[fetched - 1].sequenceNumber : 0;
        FreeCopies(copies, fetched);
        if (FAILED(hr = walk->Batch(first, last, fetched))) return hr;
        if (params.bLast) break;
    }
    return S_OK;
}

// The ids of the reader's and its objects' members, looked up once, as a
// script engine caches them.
struct Ids {
    DISPID position = 0, read = 0, readTable = 0;
    DISPID count = 0, last = 0, sequence = 0;
};

HRESULT ResolveIds(IDispatch* reader, Ids* ids) {
    HRESULT hr;
    if (FAILED(hr = IdOf(reader, L"Position", &ids->position)) ||
        FAILED(hr = IdOf(reader, L"Read", &ids->read)) ||
        FAILED(hr = IdOf(reader, L"ReadTable", &ids->readTable))) {
        return hr;
    }
    OrvVariant events;
    if (FAILED(hr = Invoke(reader, ids->read, DISPATCH_METHOD, {Long(1)}, events.get()))) return hr;
    if (events.get()->vt != VT_DISPATCH || !events.get()->pdispVal) return E_UNEXPECTED;
    IDispatch* collection = events.get()->pdispVal;
    if (FAILED(hr = IdOf(collection, L"Count", &ids->count)) ||
        FAILED(hr = IdOf(collection, L"Last", &ids->last))) {
        return hr;
    }
    OrvVariant first;
    if (FAILED(hr = Invoke(collection, DISPID_VALUE, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                           {Long(1)}, first.get()))) {
        return hr;
    }
    if (first.get()->vt != VT_DISPATCH || !first.get()->pdispVal) return E_UNEXPECTED;
    return IdOf(first.get()->pdispVal, L"Sequence", &ids->sequence);
}

HRESULT Rewind(IDispatch* reader, const Ids& ids) {
    return Invoke(reader, ids.position, DISPATCH_PROPERTYPUT, {Long(0)}, nullptr);
}

// Every event's Sequence through the collection's enumerator, as For Each.
HRESULT WalkEachEvent(IDispatch* collection, const Ids& ids, ULONG* first, ULONG* last) {
    OrvVariant enumeration;
    HRESULT hr = Invoke(collection, DISPID_NEWENUM, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {},
                        enumeration.get());
    if (FAILED(hr)) return hr;
    if (enumeration.get()->vt != VT_UNKNOWN || !enumeration.get()->punkVal) return E_UNEXPECTED;
    OrvComPtr<IEnumVARIANT> items;
    if (FAILED(hr = enumeration.get()->punkVal->QueryInterface(IID_IEnumVARIANT,
                                                               items.put_void()))) {
        return hr;
    }
    ULONG previous = 0;
    for (;;) {
        OrvVariant item;
        ULONG got = 0;
        if (items->Next(1, item.get(), &got) != S_OK || got == 0) break;
        if (item.get()->vt != VT_DISPATCH || !item.get()->pdispVal) return E_UNEXPECTED;
        LONG sequence = 0;
        if (FAILED(hr = LongOf(item.get()->pdispVal, ids.sequence, {}, &sequence))) return hr;
        if (previous && static_cast<ULONG>(sequence) != previous + 1) return E_UNEXPECTED;
        if (!previous) *first = static_cast<ULONG>(sequence);
        previous = static_cast<ULONG>(sequence);
    }
    *last = previous;
    return S_OK;
}

HRESULT ReadLateBound(IDispatch* reader, const Ids& ids, ULONG events, bool eachEvent,
                      Walk* walk) {
    HRESULT hr = Rewind(reader, ids);
    if (FAILED(hr)) return hr;
    while (walk->events < events) {
        OrvVariant batch;
        if (FAILED(hr = Invoke(reader, ids.read, DISPATCH_METHOD, {Long(kBatch)}, batch.get()))) {
            return hr;
        }
        if (batch.get()->vt != VT_DISPATCH || !batch.get()->pdispVal) return E_UNEXPECTED;
        IDispatch* collection = batch.get()->pdispVal;
        LONG count = 0, last = 0;
        if (FAILED(hr = LongOf(collection, ids.count, {}, &count))) return hr;
        if (FAILED(hr = LongOf(collection, ids.last, {}, &last))) return hr;
        if (count == 0) break;
        ULONG firstSequence = 0, lastSequence = 0;
        if (eachEvent) {
            hr = WalkEachEvent(collection, ids, &firstSequence, &lastSequence);
        } else {
            // The first and the last event, by the default member.
            for (LONG index : {LONG(1), count}) {
                OrvVariant item;
                hr = Invoke(collection, DISPID_VALUE, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                            {Long(index)}, item.get());
                if (SUCCEEDED(hr) && (item.get()->vt != VT_DISPATCH || !item.get()->pdispVal)) {
                    hr = E_UNEXPECTED;
                }
                LONG sequence = 0;
                if (SUCCEEDED(hr)) hr = LongOf(item.get()->pdispVal, ids.sequence, {}, &sequence);
                if (FAILED(hr)) break;
                (index == 1 ? firstSequence : lastSequence) = static_cast<ULONG>(sequence);
            }
        }
        if (FAILED(hr)) return hr;
        if (FAILED(hr = walk->Batch(firstSequence, lastSequence, static_cast<ULONG>(count)))) {
            return hr;
        }
        if (last) break;
    }
    return S_OK;
}

// The Sequence cell (the third column) of a row of the table.
HRESULT SequenceCell(SAFEARRAY* table, LONG row, LONG firstColumn, ULONG* sequence) {
    LONG at[2] = {row, firstColumn + 2};
    OrvVariant cell;
    HRESULT hr = SafeArrayGetElement(table, at, cell.get());
    if (SUCCEEDED(hr)) hr = VariantChangeType(cell.get(), cell.get(), 0, VT_I4);
    if (SUCCEEDED(hr)) *sequence = static_cast<ULONG>(cell.get()->lVal);
    return hr;
}

HRESULT ReadTables(IDispatch* reader, const Ids& ids, ULONG events, Walk* walk) {
    HRESULT hr = Rewind(reader, ids);
    if (FAILED(hr)) return hr;
    while (walk->events < events) {
        OrvVariant batch;
        if (FAILED(hr = Invoke(reader, ids.readTable, DISPATCH_METHOD, {Long(kBatch)},
                               batch.get()))) {
            return hr;
        }
        if (batch.get()->vt == VT_EMPTY) break;
        if (batch.get()->vt != (VT_ARRAY | VT_VARIANT) || SafeArrayGetDim(batch.get()->parray) != 2) {
            return E_UNEXPECTED;
        }
        SAFEARRAY* table = batch.get()->parray;
        LONG rowLower = 0, rowUpper = 0, columnLower = 0;
        if (FAILED(hr = SafeArrayGetLBound(table, 1, &rowLower)) ||
            FAILED(hr = SafeArrayGetUBound(table, 1, &rowUpper)) ||
            FAILED(hr = SafeArrayGetLBound(table, 2, &columnLower))) {
            return hr;
        }
        ULONG first = 0, last = 0;
        if (FAILED(hr = SequenceCell(table, rowLower, columnLower, &first)) ||
            FAILED(hr = SequenceCell(table, rowUpper, columnLower, &last))) {
            return hr;
        }
        if (FAILED(hr = walk->Batch(first, last, static_cast<ULONG>(rowUpper - rowLower + 1)))) {
            return hr;
        }
    }
    return S_OK;
}

// The same two ways through the reader's dual interface, without Invoke.
HRESULT ReadEarlyBound(IOrvEventLogReader* reader, ULONG events, bool tables, Walk* walk) {
    HRESULT hr = reader->put_Position(0);
    if (FAILED(hr)) return hr;
    while (walk->events < events) {
        ULONG first = 0, last = 0, count = 0;
        bool end = false;
        if (tables) {
            OrvVariant batch;
            if (FAILED(hr = reader->ReadTable(kBatch, batch.get()))) return hr;
            if (batch.get()->vt != (VT_ARRAY | VT_VARIANT)) break;
            SAFEARRAY* table = batch.get()->parray;
            LONG rowLower = 0, rowUpper = 0, columnLower = 0;
            if (FAILED(hr = SafeArrayGetLBound(table, 1, &rowLower)) ||
                FAILED(hr = SafeArrayGetUBound(table, 1, &rowUpper)) ||
                FAILED(hr = SafeArrayGetLBound(table, 2, &columnLower)) ||
                FAILED(hr = SequenceCell(table, rowLower, columnLower, &first)) ||
                FAILED(hr = SequenceCell(table, rowUpper, columnLower, &last))) {
                return hr;
            }
            count = static_cast<ULONG>(rowUpper - rowLower + 1);
        } else {
            OrvComPtr<IDispatch> batch;
            OrvComPtr<IOrvEvents> collection;
            if (FAILED(hr = reader->Read(kBatch, batch.put())) ||
                FAILED(hr = batch.As(IID_IOrvEvents, &collection))) {
                return hr;
            }
            LONG size = 0;
            VARIANT_BOOL isLast = VARIANT_FALSE;
            if (FAILED(hr = collection->get_Count(&size)) ||
                FAILED(hr = collection->get_Last(&isLast))) {
                return hr;
            }
            if (size == 0) break;
            for (LONG index : {LONG(1), size}) {
                OrvComPtr<IDispatch> item;
                OrvComPtr<IOrvEvent> event;
                LONG sequence = 0;
                if (FAILED(hr = collection->get_Item(index, item.put())) ||
                    FAILED(hr = item.As(IID_IOrvEvent, &event)) ||
                    FAILED(hr = event->get_Sequence(&sequence))) {
                    return hr;
                }
                (index == 1 ? first : last) = static_cast<ULONG>(sequence);
            }
            count = static_cast<ULONG>(size);
            end = isLast != VARIANT_FALSE;
        }
        if (FAILED(hr = walk->Batch(first, last, count))) return hr;
        if (end) break;
    }
    return S_OK;
}

struct Way {
    const char* name;
    std::vector<double> seconds;
    double median = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const ULONG events = argc > 1 ? static_cast<ULONG>(std::strtoul(argv[1], nullptr, 10)) : 100000;
    // A single-threaded apartment, as a script host's or Office's: the
    // reader is an apartment object and is then created in this one.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    int status = 0;
    {
        OrvBstr url = OrvBstr::Copy(kUrl);
        OrvComPtr<IOrvEventLog> log;
        HRESULT hr = CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IOrvEventLog, log.put_void());
        if (FAILED(hr)) return Fail("CoCreateInstance of the registered OrvEventLog", hr);
        if (FAILED(hr = log->Init(url.get()))) return Fail("Init", hr);

        CLSID readerClass = {};
        if (FAILED(hr = CLSIDFromProgID(L"OrvEventLog.Reader", &readerClass))) {
            return Fail("the program id OrvEventLog.Reader", hr);
        }
        OrvComPtr<IDispatch> reader;
        if (FAILED(hr = CoCreateInstance(readerClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                         reader.put_void()))) {
            return Fail("CoCreateInstance of OrvEventLog.Reader", hr);
        }
        DISPID open = 0;
        if (FAILED(hr = IdOf(reader.get(), L"Open", &open))) return Fail("the id of Open", hr);
        VARIANT urlArgument;
        VariantInit(&urlArgument);
        urlArgument.vt = VT_BSTR;
        urlArgument.bstrVal = url.get();  // still owned by url
        if (FAILED(hr = Invoke(reader.get(), open, DISPATCH_METHOD, {urlArgument}, nullptr))) {
            return Fail("Open", hr);
        }
        Ids ids;
        if (FAILED(hr = ResolveIds(reader.get(), &ids))) return Fail("the members' ids", hr);

        Way vtable{"vtable: GetEnumEvents2 + RemNext + frees", {}};
        Way read{"Read, late-bound: the Events collections", {}};
        Way table{"ReadTable, late-bound: the 2-D array", {}};
        Way earlyRead{"Read, early-bound", {}};
        Way earlyTable{"ReadTable, early-bound", {}};
        Way each{"Read + every Event and its Sequence by Invoke", {}};
        Way* ways[] = {&vtable, &read, &table, &earlyRead, &earlyTable, &each};
        OrvComPtr<IOrvEventLogReader> early;
        if (FAILED(hr = reader.As(IID_IOrvEventLogReader, &early))) {
            return Fail("the reader's dual interface", hr);
        }
        for (int round = 0; round < kRounds; ++round) {
            for (Way* way : ways) {
                Walk walk;
                const LARGE_INTEGER start = Now();
                if (way == &vtable) {
                    hr = ReadThroughVtable(log.get(), events, &walk);
                } else if (way == &table) {
                    hr = ReadTables(reader.get(), ids, events, &walk);
                } else if (way == &earlyRead || way == &earlyTable) {
                    hr = ReadEarlyBound(early.get(), events, way == &earlyTable, &walk);
                } else {
                    hr = ReadLateBound(reader.get(), ids, events, way == &each, &walk);
                }
                way->seconds.push_back(Seconds(start, Now()));
                if (FAILED(hr)) return Fail(way->name, hr);
                if (walk.events != events) {
                    std::printf("orv_bench_automation: %s read %lu events, not %lu\n", way->name,
                                static_cast<unsigned long>(walk.events),
                                static_cast<unsigned long>(events));
                    return 1;
                }
            }
        }
        for (Way* way : ways) {
            std::sort(way->seconds.begin(), way->seconds.end());
            way->median = way->seconds[way->seconds.size() / 2];
        }

        std::printf("The automation layer under Wine: %lu events, FIFO batches of %ld, "
                    "median of %d rounds\n",
                    static_cast<unsigned long>(events), kBatch, kRounds);
        auto report = [&](const Way& way, double target) {
            const double share = vtable.median / way.median;
            std::printf("  %-48s %9.1f ms %11.0f events/s", way.name, way.median * 1e3,
                        events / way.median);
            if (&way == &vtable) {
                std::printf("\n");
            } else if (target > 0) {
                const bool met = share >= target;
                std::printf("  %5.1f %% of vtable (target %2.0f %%: %s)\n", 100 * share,
                            100 * target, met ? "met" : "MISSED");
                if (!met) status = 1;
            } else {
                std::printf("  %5.1f %% of vtable (no target)\n", 100 * share);
            }
        };
        report(vtable, 0);
        report(read, kReadTarget);
        report(table, kTableTarget);
        report(earlyRead, 0);
        report(earlyTable, 0);
        report(each, 0);
    }
    CoUninitialize();
    return status;
}
