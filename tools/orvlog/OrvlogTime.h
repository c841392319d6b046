// Event time stamps as ISO 8601 text in UTC.
#pragma once

#include "platform/OrvPlatform.h"

#include <string>

namespace orvlog {

// "2001-09-09T01:46:40Z". A time stamp with a part of a second gets it as a
// decimal fraction without trailing zeros ("...:40.25Z"). FILETIME counts
// 100 ns units since 1601-01-01 and has no time zone; it is UTC by
// convention, and the record parser stamps controller times so.
std::string IsoTimeUtc(const FILETIME& time);

}  // namespace orvlog
