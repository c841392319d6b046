// Where a command writes: its output, its diagnostics, and whether the
// diagnostics go to a terminal (then list shows its progress there).
#pragma once

#include <ostream>

namespace orvlog {

struct Console {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false;
};

}  // namespace orvlog
