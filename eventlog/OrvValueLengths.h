// The lengths of the argument values of the records that the first pass
// over a reply reads where they stand, kept for the pass that makes their
// arguments in the store, so that it need not search for the end of each
// value again. A value of such a record lies inside its list, which holds
// fewer than 255 characters, so a byte holds its length.
//
// The room is fixed and lives on the caller's stack, since a heap block
// would cost more than the searches it saves. Once the values of one record
// do not fit, no later record's are kept either: the second pass takes the
// lengths in the order they were kept, and for every record beyond the kept
// ones it finds no lengths and searches for the ends itself.
#pragma once

#include "platform/OrvPlatform.h"

#include <cstddef>
#include <cstdint>

class OrvValueLengths {
public:
    // Values of a batch of a thousand records of up to five arguments fit.
    static constexpr std::size_t kCapacity = 4096;

    OrvValueLengths() = default;
    OrvValueLengths(const OrvValueLengths&) = delete;
    OrvValueLengths& operator=(const OrvValueLengths&) = delete;

    // The lengths of the count values of the next record read in place,
    // each below 255; all of them or none.
    void Keep(const std::size_t* lengths, ULONG count) {
        if (closed_ || kCapacity - kept_ < count) {
            closed_ = true;
            return;
        }
        for (ULONG i = 0; i < count; ++i) {
            lengths_[kept_ + i] = static_cast<std::uint8_t>(lengths[i]);
        }
        kept_ += count;
    }

    // The lengths of the count values of the next record in the order of
    // Keep, or null when that record's were not kept.
    const std::uint8_t* Next(ULONG count) {
        if (kept_ - taken_ < count) return nullptr;
        const std::uint8_t* lengths = lengths_ + taken_;
        taken_ += count;
        return lengths;
    }

private:
    std::uint8_t lengths_[kCapacity];
    std::size_t kept_ = 0;
    std::size_t taken_ = 0;
    bool closed_ = false;
};
