// Moments at which a test can act on orvlog, so that an interleaving it
// means to check happens every time rather than when the timing is lucky.
// orvlog itself links OrvlogNoTestHook.cpp, where nothing happens at them;
// only the tests link an implementation that acts.
#pragma once

namespace orvlog {

enum class TestHookPoint {
    // follow's wait (for news, the poll timer, a stop or the end of --for)
    // is about to block, its lock held: a thread that now notifies or stops
    // it reaches a wait that really waits.
    WaitBlocks,
    // A request has been sent and its answer is awaited.
    AnswerAwaited,
    // A batch's output is out and flushed; its position is written beside
    // the state file and not yet renamed into place.
    PositionPending,
};

void AtTestHook(TestHookPoint point);

}  // namespace orvlog
