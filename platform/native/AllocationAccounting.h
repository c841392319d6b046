// Internal to the native platform: the live-block counters behind
// LiveTaskMemoryBlocks() and LiveBstrs().
#pragma once

namespace orv::platform::detail {

void AddLiveTaskMemoryBlocks(long delta);
void AddLiveBstrs(long delta);

}  // namespace orv::platform::detail
