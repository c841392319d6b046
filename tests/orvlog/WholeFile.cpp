/*
 * Moves whole files through binary streams that close before each function returns, so a later
 * read sees a finished write.
 */
#include "WholeFile.h"

#include <fstream>
#include <sstream>

namespace orvlogtest {

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace orvlogtest
