// Reading a file's version resource as GetFileVersionInfo gives it.
#pragma once

#include "platform/OrvPlatform.h"

#include <optional>
#include <string>

namespace orvtest {

// The whole resource; empty when the file has none.
std::string VersionBlock(const std::wstring& path);
// Its fixed part; null when the block has none.
const VS_FIXEDFILEINFO* FixedVersionInfo(std::string& block);
// One string of its US English table; nullopt when the table lacks it.
std::optional<std::wstring> VersionString(std::string& block, const wchar_t* name);

}  // namespace orvtest
