// Which of a target's many checks of one input run. A target whose checks
// per input are a table of cases (every finder with every key at every
// buffer size) runs a few of them, chosen by the input: the same input
// always runs the same cases, so that a failure replays, and the fuzzer's
// mutations of an input reach every case in turn. Running all of them for
// every input would cost most of the target's speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvfuzz {

// count distinct indexes below total (all of them, in order, when count is
// total or more), chosen by the bytes of the input.
std::vector<std::size_t> SampleCases(const std::uint8_t* data, std::size_t size, std::size_t total,
                                     std::size_t count);

// A number that the input's bytes choose, for a target that picks one of a
// few variants of its checks per input.
std::uint64_t InputSeed(const std::uint8_t* data, std::size_t size);

}  // namespace orvfuzz
