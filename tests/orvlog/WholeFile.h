// The files that orvlog reads and writes, as the tests look at them: byte
// for byte, with no line ends translated.
#pragma once

#include <string>

namespace orvlogtest {

// A file's bytes as they are on disk; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// Replaces a file's bytes with text, as they are.
void WriteWholeFile(const std::string& path, const std::string& text);

}  // namespace orvlogtest
