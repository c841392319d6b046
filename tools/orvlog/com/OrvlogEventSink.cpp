/*
 * Turns each OnEvent call into a Notify on the shared wakeup, without looking at the notification
 * record.
 */
#include "tools/orvlog/com/OrvlogEventSink.h"

#include <new>

namespace orvlog {

OrvComPtr<EventSink> EventSink::Create(std::shared_ptr<Wakeup> wakeup) {
    return OrvComPtr<EventSink>::Attach(new (std::nothrow) EventSink(std::move(wakeup)));
}

HRESULT STDMETHODCALLTYPE EventSink::OnEvent(OrvOutParams*) {
    wakeup_->Notify();
    return S_OK;
}

}  // namespace orvlog
