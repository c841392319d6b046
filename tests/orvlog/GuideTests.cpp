// The code in docs/guide.md is docs/examples, verbatim: each example file
// appears in the guide as a marked code block, and every marked block is an
// example file. The examples themselves are compiled and run as tests, so
// the guide cannot show code that does not build or does not work.
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::string kSourceDir = ORVLOG_SOURCE_DIR;

// A source file's bytes; a file that is not there fails the test.
std::string Read(const std::string& path) {
    EXPECT_TRUE(std::ifstream(path, std::ios::binary).good()) << path;
    return orvlogtest::ReadWholeFile(path);
}

// Blocks written as
//   <!-- example: docs/examples/NAME.cpp -->
//   ```cpp
//   ...
//   ```
// and in the same way the scripts, NAME.vbs as ```vbscript and NAME.js as
// ```js.
std::map<std::string, std::string> ExampleBlocks(const std::string& guide) {
    std::map<std::string, std::string> blocks;
    static const std::regex kMarker(
        "<!-- example: (docs/examples/[A-Za-z0-9_]+\\.(cpp|vbs|js)) -->\n```(cpp|vbscript|js)\n");
    static const std::map<std::string, std::string> kLanguageOf = {
        {"cpp", "cpp"}, {"vbs", "vbscript"}, {"js", "js"}};
    for (std::sregex_iterator it(guide.begin(), guide.end(), kMarker), end; it != end; ++it) {
        EXPECT_EQ(kLanguageOf.at((*it)[2]), (*it)[3]) << (*it)[1] << ": the code block's language";
        const std::size_t start = static_cast<std::size_t>(it->position(0) + it->length(0));
        const std::size_t close = guide.find("\n```\n", start);
        EXPECT_NE(std::string::npos, close) << (*it)[1] << ": the code block does not end";
        if (close == std::string::npos) continue;
        EXPECT_EQ(0u, blocks.count((*it)[1])) << (*it)[1] << " appears twice";
        blocks[(*it)[1]] = guide.substr(start, close + 1 - start);
    }
    return blocks;
}

TEST(Guide, ItsCodeBlocksAreTheExampleFiles) {
    const std::map<std::string, std::string> blocks = ExampleBlocks(Read(kSourceDir + "/docs/guide.md"));
    const std::string list = Read(kSourceDir + "/docs/examples/EXAMPLES");
    std::istringstream names(list);
    std::set<std::string> examples;
    for (std::string name; names >> name;) examples.insert("docs/examples/" + name);
    ASSERT_FALSE(examples.empty());
    for (const std::string& example : examples) {
        SCOPED_TRACE(example);
        const auto block = blocks.find(example);
        ASSERT_NE(blocks.end(), block) << "not in docs/guide.md";
        const std::string file = Read(kSourceDir + "/" + example);
        if (file == block->second) continue;
        // Name the first line that differs.
        std::istringstream a(file), b(block->second);
        std::string lineA, lineB;
        int line = 0;
        while (std::getline(a, lineA) && std::getline(b, lineB) && lineA == lineB) ++line;
        ADD_FAILURE() << "the guide's block differs from the file at line " << line + 1 << ":\n  file:  "
                      << lineA << "\n  guide: " << lineB;
    }
    for (const auto& block : blocks) {
        EXPECT_EQ(1u, examples.count(block.first)) << block.first << " is not a listed example";
    }
}

}  // namespace
