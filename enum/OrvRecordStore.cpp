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
    : block_(std::exchange(other.block_, nullptr)),
      nextArguments_(std::exchange(other.nextArguments_, nullptr)),
      nextString_(std::exchange(other.nextString_, nullptr)) {}

OrvRecordStore& OrvRecordStore::operator=(OrvRecordStore&& other) noexcept {
    if (this != &other) {
        Free();
        block_ = std::exchange(other.block_, nullptr);
        nextArguments_ = std::exchange(other.nextArguments_, nullptr);
        nextString_ = std::exchange(other.nextString_, nullptr);
    }
    return *this;
}

bool OrvRecordStore::Allocate(const Size& size) {
    Free();
    if (size.arguments > kMaxBytes / sizeof(OrvElogArgument)) return false;
    const std::size_t argumentBytes = size.arguments * sizeof(OrvElogArgument);
    if (size.stringBytes > kMaxBytes - argumentBytes) return false;
    const std::size_t bytes = argumentBytes + size.stringBytes;
    // Never empty: a record adopted without entries still points into it.
    block_ = static_cast<unsigned char*>(CoTaskMemAlloc(bytes ? bytes : 1));
    if (!block_) return false;
    // Argument entries first: the block's own alignment is theirs.
    nextArguments_ = reinterpret_cast<OrvElogArgument*>(block_);
    nextString_ = block_ + argumentBytes;
    return true;
}

OrvElogArgument* OrvRecordStore::TakeArguments(std::size_t count) {
    OrvElogArgument* arguments = nextArguments_;
    nextArguments_ += count;
    return arguments;
}

BSTR OrvRecordStore::TakeString(const OLECHAR* text, std::size_t length) {
    const auto byteLength = static_cast<LengthPrefix>(length * sizeof(OLECHAR));
    std::memcpy(nextString_, &byteLength, sizeof byteLength);
    auto* characters = reinterpret_cast<OLECHAR*>(nextString_ + sizeof(LengthPrefix));
    std::memcpy(characters, text, length * sizeof(OLECHAR));
    characters[length] = 0;
    nextString_ += StringBytes(length);
    return characters;
}

void OrvRecordStore::Size::AddRecord(const OrvElogMsg& record) {
    if (!record.arguments) return;
    ++adopted;
    AddArguments(record.noArgs);
    for (ULONG i = 0; i < record.noArgs; ++i) {
        const OrvElogArgument& argument = record.arguments[i];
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
    OrvDestroyRecord(record);
    record.arguments = arguments;
}

void OrvRecordStore::Free() {
    if (!block_) return;
    CoTaskMemFree(block_);
    block_ = nullptr;
    nextArguments_ = nullptr;
    nextString_ = nullptr;
}
