#include "automation/COrvEventLogReader.h"

#include "automation/COrvConnectionPointEnumerator.h"
#include "automation/COrvEvent.h"
#include "automation/COrvEvents.h"
#include "automation/OrvAutoTable.h"
#include "framework/OrvResult.h"

#include <memory>
#include <new>

namespace {

constexpr LONG kMaxCount = 100000;
// Events that arrived are read for delivery this many at a time.
constexpr LONG kDeliveryBatch = 1000;
// A method called at a time when it cannot do its work.
constexpr HRESULT kCalledOutOfTurn = static_cast<HRESULT>(0x8000000EL);

const wchar_t kNotOpen[] = L"The reader is not open: call Open with the URL of a log first.";
const wchar_t kOutOfMemory[] = L"Out of memory.";

// Events overwritten before records, read after mark: a number is never
// reused, so every number skipped between two events read one after the
// other is an event that is gone. Mark 0 is before the oldest event and
// misses nothing; a number that goes back (a controller that started
// counting again) is no loss that can be counted.
LONG CountLost(ULONG mark, const OrvAutoBatch& batch) {
    unsigned long long lost = 0;
    ULONG previous = mark;
    for (const OrvElogMsg& record : batch) {
        if (previous != 0 && record.sequenceNumber > previous + 1ull) {
            lost += record.sequenceNumber - previous - 1;
        }
        previous = record.sequenceNumber;
    }
    return lost > 0x7FFFFFFFull ? 0x7FFFFFFF : static_cast<LONG>(lost);
}

LONG AddClamped(LONG total, LONG more) {
    return total > 0x7FFFFFFF - more ? 0x7FFFFFFF : total + more;
}

}  // namespace

void COrvEventLogReader::FinalRelease() {
    subscription_.reset();
    callback_.reset();
    sinks_.clear();
}

bool COrvEventLogReader::InvokeDirectly(DISPID id, WORD flags, const DISPPARAMS& params,
                                        VARIANT* result, HRESULT* hr) {
    // The type library's Invoke hands its caller a copy of the VARIANT that
    // the method made, and the copy of a table is a second allocation of
    // every cell and string, then the release of the first: it doubled the
    // time of a large ReadTable. Given its count, ReadTable hands its table
    // over itself. Left out, the count is the type library's default, 100
    // rows, whose copy is small: that call stays with the type library, the
    // one place that knows the default.
    static const DISPID readTable = OrvAutoMemberId(IID_IOrvEventLogReader, L"ReadTable");
    LONG maxCount = 0;
    if (id != readTable || readTable == DISPID_UNKNOWN || !OrvAutoIsCallOrGet(flags) ||
        !OrvAutoSoleWholeNumber(params, &maxCount)) {
        return false;
    }
    OrvVariant unwanted;
    *hr = ReadTable(maxCount, result ? result : unwanted.get());
    return true;
}

HRESULT COrvEventLogReader::RequireOpen() {
    return log_.IsOpen() ? S_OK : Raise(E_ABORT, kNotOpen);
}

HRESULT COrvEventLogReader::CheckMaxCount(LONG maxCount) {
    if (maxCount >= 1 && maxCount <= kMaxCount) return S_OK;
    return Raise(E_INVALIDARG, L"MaxCount " + std::to_wstring(maxCount) +
                                   L" is out of range: give a number from 1 to 100000.");
}

HRESULT COrvEventLogReader::Open(BSTR url) {
    if (subscription_) {
        return Raise(kCalledOutOfTurn, L"The reader is subscribed: call Unsubscribe before "
                                       L"opening another log.");
    }
    std::wstring text(url ? url : L"", url ? SysStringLen(url) : 0);
    std::wstring failure;
    const HRESULT hr = log_.Open(text, &failure);
    if (FAILED(hr)) return Raise(hr, failure);
    url_ = std::move(text);
    position_ = 0;
    lost_ = 0;
    return S_OK;
}

HRESULT COrvEventLogReader::get_Url(BSTR* value) {
    if (!value) return E_POINTER;
    *value = SysAllocStringLen(url_.c_str(), static_cast<UINT>(url_.size()));
    return *value ? S_OK : Raise(E_OUTOFMEMORY, kOutOfMemory);
}

HRESULT COrvEventLogReader::get_Count(LONG* value) {
    if (!value) return E_POINTER;
    ORV_RETURN_IF_FAILED(RequireOpen());
    std::wstring failure;
    const HRESULT hr = log_.Count(value, &failure);
    return FAILED(hr) ? Raise(hr, failure) : S_OK;
}

HRESULT COrvEventLogReader::get_BufferSize(LONG* value) {
    if (!value) return E_POINTER;
    ORV_RETURN_IF_FAILED(RequireOpen());
    std::wstring failure;
    const HRESULT hr = log_.BufferSize(value, &failure);
    return FAILED(hr) ? Raise(hr, failure) : S_OK;
}

HRESULT COrvEventLogReader::get_Position(LONG* value) {
    if (!value) return E_POINTER;
    ORV_RETURN_IF_FAILED(RequireOpen());
    *value = static_cast<LONG>(position_);
    return S_OK;
}

HRESULT COrvEventLogReader::put_Position(LONG value) {
    ORV_RETURN_IF_FAILED(RequireOpen());
    if (value < 0) {
        return Raise(E_INVALIDARG, L"Position " + std::to_wstring(value) +
                                       L" is negative: give the sequence number of the last "
                                       L"event read, or 0 to start before the oldest.");
    }
    position_ = static_cast<ULONG>(value);
    return S_OK;
}

HRESULT COrvEventLogReader::ReadForward(LONG maxCount, std::shared_ptr<const OrvAutoBatch>* batch,
                                        LONG* lost, bool* last) {
    ORV_RETURN_IF_FAILED(RequireOpen());
    ORV_RETURN_IF_FAILED(CheckMaxCount(maxCount));
    std::wstring failure;
    const HRESULT hr =
        log_.Read(EventLogRetrievalMode_FIFO, position_, maxCount, batch, last, &failure);
    if (FAILED(hr)) return Raise(hr, failure);
    *lost = CountLost(position_, **batch);
    return S_OK;
}

void COrvEventLogReader::MovedPast(const OrvAutoBatch& batch, LONG lost) {
    if (!batch.Empty()) position_ = batch[batch.Size() - 1].sequenceNumber;
    lost_ = AddClamped(lost_, lost);
}

HRESULT COrvEventLogReader::Read(LONG maxCount, IDispatch** events) {
    if (!events) return E_POINTER;
    *events = nullptr;
    std::shared_ptr<const OrvAutoBatch> batch;
    LONG lost = 0;
    bool last = false;
    ORV_RETURN_IF_FAILED(ReadForward(maxCount, &batch, &lost, &last));
    const HRESULT hr = COrvEvents::Create(batch, lost, last, events);
    if (FAILED(hr)) return Raise(hr, kOutOfMemory);
    MovedPast(*batch, lost);
    return S_OK;
}

HRESULT COrvEventLogReader::ReadNewest(LONG maxCount, IDispatch** events) {
    if (!events) return E_POINTER;
    *events = nullptr;
    ORV_RETURN_IF_FAILED(RequireOpen());
    ORV_RETURN_IF_FAILED(CheckMaxCount(maxCount));
    std::shared_ptr<const OrvAutoBatch> batch;
    bool last = false;
    std::wstring failure;
    HRESULT hr = log_.Read(EventLogRetrievalMode_LIFO, 0, maxCount, &batch, &last, &failure);
    if (FAILED(hr)) return Raise(hr, failure);
    hr = COrvEvents::Create(std::move(batch), 0, last, events);
    return FAILED(hr) ? Raise(hr, kOutOfMemory) : S_OK;
}

HRESULT COrvEventLogReader::ReadTable(LONG maxCount, VARIANT* table) {
    if (!table) return E_POINTER;
    VariantInit(table);
    std::shared_ptr<const OrvAutoBatch> batch;
    LONG lost = 0;
    bool last = false;
    ORV_RETURN_IF_FAILED(ReadForward(maxCount, &batch, &lost, &last));
    const HRESULT hr = OrvAutoBuildTable(*batch, table);
    if (FAILED(hr)) return Raise(hr, kOutOfMemory);
    MovedPast(*batch, lost);
    return S_OK;
}

HRESULT COrvEventLogReader::Clear() {
    ORV_RETURN_IF_FAILED(RequireOpen());
    std::wstring failure;
    const HRESULT hr = log_.Clear(false, &failure);
    return FAILED(hr) ? Raise(hr, failure) : S_OK;
}

HRESULT COrvEventLogReader::ClearAll() {
    ORV_RETURN_IF_FAILED(RequireOpen());
    std::wstring failure;
    const HRESULT hr = log_.Clear(true, &failure);
    return FAILED(hr) ? Raise(hr, failure) : S_OK;
}

HRESULT COrvEventLogReader::Subscribe(VARIANT callback) {
    ORV_RETURN_IF_FAILED(RequireOpen());
    if (subscription_) {
        return Raise(kCalledOutOfTurn,
                     L"The reader is already subscribed: call Unsubscribe first.");
    }
    // Scripts hand variables over by reference.
    OrvVariant given;
    HRESULT hr = VariantCopyInd(given.put(), &callback);
    if (FAILED(hr)) return Raise(hr, kOutOfMemory);
    // Left out, Empty, Null and Nothing mean no callback.
    OrvComPtr<IDispatch> receiver;
    const VARTYPE type = V_VT(given.get());
    const bool missing = type == VT_EMPTY || type == VT_NULL ||
                         (type == VT_ERROR && V_ERROR(given.get()) == DISP_E_PARAMNOTFOUND) ||
                         ((type == VT_DISPATCH || type == VT_UNKNOWN) && !V_UNKNOWN(given.get()));
    if (!missing && (type == VT_DISPATCH || type == VT_UNKNOWN)) {
        V_UNKNOWN(given.get())->QueryInterface(IID_IDispatch, receiver.put_void());
    }
    if (!missing && !receiver) {
        return Raise(E_INVALIDARG, L"Callback is not an object: give a function, or an object "
                                   L"with a default method.");
    }

    // Delivery starts after the newest event of this moment.
    std::shared_ptr<const OrvAutoBatch> newest;
    bool last = false;
    std::wstring failure;
    hr = log_.Read(EventLogRetrievalMode_LIFO, 0, 1, &newest, &last, &failure);
    if (FAILED(hr)) return Raise(hr, failure);
    std::unique_ptr<OrvAutoSubscription> subscription;
    hr = OrvAutoSubscription::Start(&log_, this, &subscription, &failure);
    if (FAILED(hr)) return Raise(hr, failure);
    subscription_ = std::move(subscription);
    callback_ = std::move(receiver);
    deliveryMark_ = newest->Empty() ? 0 : (*newest)[0].sequenceNumber;
    return S_OK;
}

HRESULT COrvEventLogReader::WaitForEvents(LONG timeoutMs, LONG* delivered) {
    if (!delivered) return E_POINTER;
    *delivered = 0;
    ORV_RETURN_IF_FAILED(RequireOpen());
    if (timeoutMs < 0) {
        return Raise(E_INVALIDARG, L"TimeoutMs " + std::to_wstring(timeoutMs) +
                                       L" is negative: give the milliseconds to wait, or 0.");
    }
    // Nothing can arrive without a subscription.
    if (!subscription_) return S_OK;
    const unsigned long before = delivered_;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    for (;;) {
        subscription_->ResetWake();
        std::wstring failure;
        const HRESULT hr = DeliverArrived(&failure);
        if (FAILED(hr)) return Raise(hr, failure);
        if (delivered_ != before || !subscription_) break;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) break;
        HANDLE wake = subscription_->Wake();
        const DWORD woken = MsgWaitForMultipleObjectsEx(
            1, &wake, static_cast<DWORD>(deadline - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_FAILED) {
            return Raise(HRESULT_FROM_WIN32(GetLastError()), L"Waiting for events failed.");
        }
        if (woken == WAIT_OBJECT_0 + 1) {
            // The thread's messages go on while it waits, our window's
            // among them (it delivers as WaitForEvents would). A request to
            // quit ends the wait and stays for the thread's own loop.
            MSG message;
            bool quit = false;
            while (!quit && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT) {
                    PostQuitMessage(static_cast<int>(message.wParam));
                    quit = true;
                } else {
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                }
            }
            if (quit || !subscription_) break;
        }
    }
    *delivered = static_cast<LONG>(delivered_ - before);
    return S_OK;
}

HRESULT COrvEventLogReader::Unsubscribe() {
    ORV_RETURN_IF_FAILED(RequireOpen());
    subscription_.reset();
    callback_.reset();
    return S_OK;
}

HRESULT COrvEventLogReader::get_Lost(LONG* value) {
    if (!value) return E_POINTER;
    ORV_RETURN_IF_FAILED(RequireOpen());
    *value = lost_;
    return S_OK;
}

HRESULT COrvEventLogReader::DeliverArrived(std::wstring* failure) {
    // A callback that waits again gets nothing: its events are still being
    // delivered, in order, by the delivery that called it.
    if (!subscription_ || delivering_) return S_OK;
    // A callback may drop the script's last reference to the reader.
    OrvComPtr<IOrvEventLogReader> self(this);
    delivering_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{delivering_};
    for (;;) {
        std::shared_ptr<const OrvAutoBatch> batch;
        bool last = false;
        HRESULT hr = log_.Read(EventLogRetrievalMode_FIFO, deliveryMark_, kDeliveryBatch, &batch,
                               &last, failure);
        if (FAILED(hr)) return hr;
        lost_ = AddClamped(lost_, CountLost(deliveryMark_, *batch));
        for (std::size_t index = 0; index < batch->Size(); ++index) {
            OrvComPtr<IDispatch> event;
            hr = COrvEvent::Create(batch, index, event.put());
            if (FAILED(hr)) {
                *failure = kOutOfMemory;
                return hr;
            }
            deliveryMark_ = (*batch)[index].sequenceNumber;
            ++delivered_;
            Fire(event.get());
            if (!subscription_) return S_OK;  // a callback unsubscribed
        }
        if (last || batch->Empty()) return S_OK;
    }
}

void COrvEventLogReader::Fire(IDispatch* event) {
    VARIANT argument;
    V_VT(&argument) = VT_DISPATCH;
    V_DISPATCH(&argument) = event;
    DISPPARAMS params = {&argument, nullptr, 1, 0};
    auto call = [&](IDispatch* receiver, DISPID id) {
        OrvVariant result;
        EXCEPINFO excepInfo = {};
        // A receiver's own failure is its business: delivery goes on.
        receiver->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                         result.get(), &excepInfo, nullptr);
        SysFreeString(excepInfo.bstrSource);
        SysFreeString(excepInfo.bstrDescription);
        SysFreeString(excepInfo.bstrHelpFile);
    };
    // Copies: a receiver may unsubscribe or unadvise while it is called.
    OrvComPtr<IDispatch> callback = callback_;
    if (callback) call(callback.get(), DISPID_VALUE);
    std::vector<OrvComPtr<IDispatch>> sinks;
    try {
        for (const auto& entry : sinks_) sinks.push_back(entry.second);
    } catch (const std::bad_alloc&) {
        return;  // out of memory: the sinks miss this event, delivery goes on
    }
    for (const auto& sink : sinks) {
        if (!subscription_) return;
        call(sink.get(), 1);
    }
}

void COrvEventLogReader::OnNewEvents() {
    // Nobody is there to be told of a failure: the next WaitForEvents or
    // read meets it again and raises it.
    std::wstring failure;
    DeliverArrived(&failure);
}

HRESULT COrvEventLogReader::AdviseSink(IUnknown* sink, DWORD* cookie) {
    OrvComPtr<IDispatch> receiver;
    if (FAILED(sink->QueryInterface(DIID__IOrvEventLogReaderEvents, receiver.put_void())) &&
        FAILED(sink->QueryInterface(IID_IDispatch, receiver.put_void()))) {
        return CONNECT_E_CANNOTCONNECT;
    }
    try {
        sinks_.emplace_back(nextCookie_, std::move(receiver));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *cookie = nextCookie_++;
    return S_OK;
}

HRESULT COrvEventLogReader::UnadviseSink(DWORD cookie) {
    for (auto entry = sinks_.begin(); entry != sinks_.end(); ++entry) {
        if (entry->first == cookie) {
            sinks_.erase(entry);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT COrvEventLogReader::EnumConnectionPoints(IEnumConnectionPoints** points) {
    if (!points) return E_POINTER;
    *points = nullptr;
    OrvComPtr<IConnectionPoint> point;
    ORV_RETURN_IF_FAILED(COrvReaderConnectionPoint::Create(this, this, point.put()));
    return COrvConnectionPointEnumerator::Create(point.get(), 0, points);
}

HRESULT COrvEventLogReader::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (!IsEqualIID(iid, DIID__IOrvEventLogReaderEvents)) return CONNECT_E_NOCONNECTION;
    return COrvReaderConnectionPoint::Create(this, this, point);
}

HRESULT COrvEventLogReader::GetClassInfo(ITypeInfo** info) {
    return OrvAutoTypeInfo(CLSID_Reader, info);
}
