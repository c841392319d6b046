// A reader's subscription to new events, and how the news reaches the
// subscribing thread. The component's connection component calls the sink
// on a thread of its own; the sink only takes note, under a lock, wakes a
// waiting WaitForEvents and posts one message to a hidden window of the
// subscribing thread. The events themselves are read and delivered there,
// by the reader, while that thread waits or pumps its messages: never on
// the component's threads.
#pragma once

#include "automation/OrvAutoLog.h"
#include "platform/OrvPlatform.h"

#include <memory>
#include <string>

// What the subscribing thread is told when its window's message arrives.
class OrvAutoNotificationTarget {
public:
    virtual void OnNewEvents() = 0;

protected:
    ~OrvAutoNotificationTarget() = default;
};

class OrvAutoSubscription {
public:
    // Subscribes through log and makes the window of the calling thread.
    // target is told of news on this thread until the subscription ends.
    static HRESULT Start(OrvAutoLog* log, OrvAutoNotificationTarget* target,
                         std::unique_ptr<OrvAutoSubscription>* subscription,
                         std::wstring* failure);
    // Ends the subscription: once it returns the sink posts nothing more,
    // and a message already posted is dropped with the window.
    ~OrvAutoSubscription();
    OrvAutoSubscription(const OrvAutoSubscription&) = delete;
    OrvAutoSubscription& operator=(const OrvAutoSubscription&) = delete;

    // Signalled when news has come since the last ResetWake.
    HANDLE Wake() const;
    void ResetWake();

    struct Signal;

private:
    OrvAutoSubscription(OrvAutoLog* log, std::shared_ptr<Signal> signal, HWND window)
        : log_(log), signal_(std::move(signal)), window_(window) {}

    OrvAutoLog* log_;
    std::shared_ptr<Signal> signal_;
    HWND window_;
    ULONG cookie_ = 0;
};

// Process detach: the window class goes with the module.
void OrvAutoUnregisterNotifierClass();
