/*
 * Packs the argument arrays and strings of a batch into one block, entries in front and strings
 * behind. A caller sums the room in a Size, calls Allocate, then takes places or adopts records.
 * The two cursors only move forward and are not checked against the block's end, so the Size must
 * cover all that is taken. Free ends every pointer handed out.
 */
#include "enum/OrvRecordStore.h"

#include "enum/OrvElogArgumentKind.h"
#include "enum/OrvElogRecords.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

using LengthPrefix = OrvRecordStore::LengthPrefix;

static_assert(sizeof(OrvElogArgument) % OrvRecordStore::kStringAlignment == 0,
              "the strings behind the argument entries start aligned");

constexpr std::size_t kMaxBytes = static_cast<std::size_t>(-1) / 2;

}  // namespace

OrvRecordStore::OrvRecordStore(OrvRecordStore&& other) noexcept
    : memory_(static_cast<OrvComPtr<OrvBatchMemory>&&>(other.memory_)),
      capacity_(std::exchange(other.capacity_, 0)),
      block_(std::exchange(other.block_, nullptr)),
      nextArguments_(std::exchange(other.nextArguments_, nullptr)),
      nextString_(std::exchange(other.nextString_, nullptr)) {}

OrvRecordStore& OrvRecordStore::operator=(OrvRecordStore&& other) noexcept {
    if (this != &other) {
        // The own block goes back first, while memory_ still names where it came from.
        Free();
        memory_ = static_cast<OrvComPtr<OrvBatchMemory>&&>(other.memory_);
        capacity_ = std::exchange(other.capacity_, 0);
        block_ = std::exchange(other.block_, nullptr);
        nextArguments_ = std::exchange(other.nextArguments_, nullptr);
        nextString_ = std::exchange(other.nextString_, nullptr);
    }
    return *this;
}

bool OrvRecordStore::Allocate(const Size& size, OrvBatchMemory* memory) {
    // An earlier block goes even if this call then fails, so records must no longer point into it.
    Free();
    // Dividing here and subtracting below keeps the checks themselves from wrapping.
    if (size.arguments > kMaxBytes / sizeof(OrvElogArgument)) return false;
    const std::size_t argumentBytes = size.arguments * sizeof(OrvElogArgument);
    if (size.stringBytes > kMaxBytes - argumentBytes) return false;
    const std::size_t bytes = argumentBytes + size.stringBytes;
    // Never empty (Take gives no block of 0 bytes): a record adopted without
    // entries still points into it.
    block_ = static_cast<unsigned char*>(
        OrvBatchMemory::Take(memory, OrvBatchMemory::Block::Store, bytes, &capacity_));
    if (!block_) return false;
    memory_ = OrvComPtr<OrvBatchMemory>(memory);
    // Argument entries first: the block's own alignment is theirs.
    nextArguments_ = reinterpret_cast<OrvElogArgument*>(block_);
    nextString_ = block_ + argumentBytes;
    return true;
}

void OrvRecordStore::Size::AddRecord(const OrvElogMsg& record) {
    if (!record.arguments) return;
    ++adopted;
    AddArguments(record.noArgs);
    for (ULONG i = 0; i < record.noArgs; ++i) {
        const OrvElogArgument& argument = record.arguments[i];
        // A null string counts as length 0 and still takes room: with two-byte characters 4 + 2
        // bytes, rounded up to 8. Three characters take 4 + 8 = 12.
        if (OrvArgumentKind(argument) == ElogStr) AddString(SysStringLen(argument.theArg.argStr));
    }
}

void OrvRecordStore::Adopt(OrvElogMsg& record) {
    if (!record.arguments) return;
    OrvElogArgument* arguments = TakeArguments(record.noArgs);
    for (ULONG i = 0; i < record.noArgs; ++i) {
        arguments[i] = record.arguments[i];
        if (OrvArgumentKind(arguments[i]) == ElogStr) {
            const BSTR text = record.arguments[i].theArg.argStr;
            arguments[i].theArg.argStr = TakeString(text, SysStringLen(text));
        }
    }
    // The strings were copied out of the record's own blocks, so these go only now, and before the
    // store's array is put in, which must not be freed with them.
    OrvDestroyRecord(record);
    record.arguments = arguments;
}

void OrvRecordStore::Free() {
    if (!block_) return;
    // Give gets the capacity that Take reported, which is why it is kept beside the block.
    OrvBatchMemory::Give(memory_.get(), OrvBatchMemory::Block::Store, block_, capacity_);
    memory_.reset();
    capacity_ = 0;
    block_ = nullptr;
    nextArguments_ = nullptr;
    nextString_ = nullptr;
}
