// OrvEventLog.Reader (IOrvEventLogReader): the creatable class of the
// automation layer. It reads one log of the OrvEventLog component, keeps
// its place (Position) between reads, and delivers new events to a
// callback and to the connection point's sinks on the thread that
// subscribed.
#pragma once

#include "automation/COrvReaderConnectionPoint.h"
#include "automation/OrvAutoDispatch.h"
#include "automation/OrvAutoLog.h"
#include "automation/OrvAutoSubscription.h"
#include "framework/CComCoClass.h"
#include "framework/OrvInterfaceTable.h"
#include "OrvEventLogAuto_idl.h"
#include "OrvHolders.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class COrvEventLogReader : public OrvAutoDispatch<IOrvEventLogReader, &IID_IOrvEventLogReader>,
                           public CComCoClass<COrvEventLogReader, &CLSID_Reader>,
                           public IConnectionPointContainer,
                           public IProvideClassInfo,
                           private OrvAutoSinkList,
                           private OrvAutoNotificationTarget {
public:
    COrvEventLogReader() = default;

    HRESULT _InternalQueryInterface(REFIID iid, void** ppv) {
        const OrvInterfaceEntry table[] = {
            ORV_AUTO_DISPATCH_ENTRIES(IOrvEventLogReader),
            ORV_INTERFACE_ENTRY(IConnectionPointContainer),
            ORV_INTERFACE_ENTRY(IProvideClassInfo),
        };
        return OrvQueryInterfaceTable(table, iid, ppv);
    }
    // The last reference ends delivery.
    void FinalRelease();

    // IOrvEventLogReader
    HRESULT STDMETHODCALLTYPE Open(BSTR url) override;
    HRESULT STDMETHODCALLTYPE get_Url(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_Count(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_BufferSize(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_Position(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_Position(LONG value) override;
    HRESULT STDMETHODCALLTYPE Read(LONG maxCount, IDispatch** events) override;
    HRESULT STDMETHODCALLTYPE ReadNewest(LONG maxCount, IDispatch** events) override;
    HRESULT STDMETHODCALLTYPE ReadTable(LONG maxCount, VARIANT* table) override;
    HRESULT STDMETHODCALLTYPE Clear() override;
    HRESULT STDMETHODCALLTYPE ClearAll() override;
    HRESULT STDMETHODCALLTYPE Subscribe(VARIANT callback) override;
    HRESULT STDMETHODCALLTYPE WaitForEvents(LONG timeoutMs, LONG* delivered) override;
    HRESULT STDMETHODCALLTYPE Unsubscribe() override;
    HRESULT STDMETHODCALLTYPE get_Lost(LONG* value) override;

    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IProvideClassInfo
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;

private:
    // OrvAutoDispatch: ReadTable with its count.
    bool InvokeDirectly(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result,
                        HRESULT* hr) override;

    HRESULT RequireOpen();
    HRESULT CheckMaxCount(LONG maxCount);
    // The next events after Position, oldest first; moves Position on only
    // when the whole batch could be made into what the caller gets.
    HRESULT ReadForward(LONG maxCount, std::shared_ptr<const OrvAutoBatch>* batch, LONG* lost,
                        bool* last);
    // Moves Position on past a batch that ReadForward gave.
    void MovedPast(const OrvAutoBatch& batch, LONG lost);

    // Reads what has come since the last delivered event and delivers it,
    // in order, on this thread.
    HRESULT DeliverArrived(std::wstring* failure);
    void Fire(IDispatch* event);

    // OrvAutoSinkList
    HRESULT AdviseSink(IUnknown* sink, DWORD* cookie) override;
    HRESULT UnadviseSink(DWORD cookie) override;
    // OrvAutoNotificationTarget
    void OnNewEvents() override;

    OrvAutoLog log_;
    std::wstring url_;
    ULONG position_ = 0;
    LONG lost_ = 0;  // since Open, by Read, ReadTable and delivery

    OrvComPtr<IDispatch> callback_;
    ULONG deliveryMark_ = 0;      // the last event delivered, or the newest at Subscribe
    unsigned long delivered_ = 0;  // events delivered since Open
    bool delivering_ = false;
    std::vector<std::pair<DWORD, OrvComPtr<IDispatch>>> sinks_;
    DWORD nextCookie_ = 1;
    // Last, so that it ends first.
    std::unique_ptr<OrvAutoSubscription> subscription_;
};
