// The subscription sink of follow. A notification says only that a log of
// the controller has new events; follow reads them itself from its mark, so
// the sink does nothing but wake it.
#pragma once

#include "OrvEventLog.h"
#include "OrvHolders.h"
#include "tools/orvlog/com/OrvlogComObject.h"
#include "tools/orvlog/system/OrvlogWakeup.h"

#include <memory>

namespace orvlog {

class EventSink final : public SingleInterfaceObject<IOrvEventSink, &IID_IOrvEventSink> {
public:
    // Empty when it cannot be allocated.
    static OrvComPtr<EventSink> Create(std::shared_ptr<Wakeup> wakeup);

    HRESULT STDMETHODCALLTYPE OnEvent(OrvOutParams* notification) override;

private:
    explicit EventSink(std::shared_ptr<Wakeup> wakeup) : wakeup_(std::move(wakeup)) {}

    // Shared, because the connection component may still hold the sink
    // when follow has returned.
    std::shared_ptr<Wakeup> wakeup_;
};

}  // namespace orvlog
