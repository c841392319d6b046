// The accessor's fixed text buffers, in characters with the terminator. A
// test build defines smaller ones, so that the paths for a text that does
// not fit really run; the product has these.
#pragma once

#include <cstddef>

#ifndef ORV_RETRIEVAL_ARGS_CAPACITY
// The longest argument text, "-GTSeqNo 4294967295 -MaxNoMess 2147483647
// -Mode LIFO", has 52 characters.
#define ORV_RETRIEVAL_ARGS_CAPACITY 64
#endif
#ifndef ORV_MESSAGE_CAPACITY
// As much as the platform's wide formatter writes.
#define ORV_MESSAGE_CAPACITY 1024
#endif
#ifndef ORV_LOCATION_CAPACITY
#define ORV_LOCATION_CAPACITY 300
#endif

namespace orv {

constexpr std::size_t kRetrievalArgsCapacity = ORV_RETRIEVAL_ARGS_CAPACITY;
constexpr std::size_t kMessageCapacity = ORV_MESSAGE_CAPACITY;
// The location suffix: the source file's name (cut to fit) and at most 16
// characters around it, ":", "[", a line of up to 11 and "]; ".
constexpr std::size_t kLocationCapacity = ORV_LOCATION_CAPACITY;
constexpr std::size_t kLocationFrame = 16;
static_assert(kLocationCapacity > kLocationFrame + 1, "room for at least one character of the name");

}  // namespace orv
