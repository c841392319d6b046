// Copies of the built DLLs at full paths of an exact length, for the tests of
// registration from paths that COM can and cannot load from.
#pragma once

#include "platform/OrvPlatform.h"

#include <cstddef>
#include <string>

namespace orvtest {

// A copy of file (beside the running test) at a path of exactly length
// characters, in folders of their own below the test's folder; the path.
// A test failure when it cannot be made.
std::wstring CopyAtPathLength(const std::wstring& file, std::size_t length);
// Deletes every copy that CopyAtPathLength made, with its folders.
void RemovePathLengthCopies();

}  // namespace orvtest
