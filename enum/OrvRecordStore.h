// The argument arrays and strings of one batch of records, in one block of
// task memory. The records an enumerator holds are read in place and copied
// from, never handed out, so they need no block of their own each: one
// allocation and one free per batch instead of one per argument array and
// one per string.
//
// A string here has the layout of a BSTR (its length in bytes in the 32
// bits before its first character, a NUL after its last), so that an
// in-place reader's SysStringLen and the copies work on it as on any
// other; it must never be given to SysFreeString or SysReAllocString.
#pragma once

#include "enum/OrvBatchMemory.h"
#include "OrvEventLog.h"
#include "OrvHolders.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class OrvRecordStore {
public:
    // The room a batch asks for, added up before the block is allocated.
    struct Size {
        std::size_t arguments = 0;  // entries
        std::size_t stringBytes = 0;
        // Records to adopt: one whose array holds no entry still gets a
        // place of its own in the store, so that it keeps an array.
        std::size_t adopted = 0;

        void AddArguments(std::size_t count) { arguments += count; }
        void AddString(std::size_t chars) { stringBytes += StringBytes(chars); }
        // What Adopt of record will take.
        void AddRecord(const OrvElogMsg& record);
        bool Empty() const { return arguments == 0 && stringBytes == 0 && adopted == 0; }
    };

    OrvRecordStore() = default;
    OrvRecordStore(OrvRecordStore&& other) noexcept;
    OrvRecordStore& operator=(OrvRecordStore&& other) noexcept;
    OrvRecordStore(const OrvRecordStore&) = delete;
    OrvRecordStore& operator=(const OrvRecordStore&) = delete;
    ~OrvRecordStore() { Free(); }

    // The one block for size, from memory where it keeps one large enough
    // (memory may be null); false when it cannot be represented or had (a
    // fault that tests can inject). The block goes back to memory when the
    // store is freed.
    bool Allocate(const Size& size, OrvBatchMemory* memory = nullptr);

    // The next count argument entries, as the block holds them: the caller
    // writes every one of them. The size allocated must leave room for
    // them. Inline, as TakeString: the unpacking calls them for every
    // record and every string.
    OrvElogArgument* TakeArguments(std::size_t count) {
        OrvElogArgument* arguments = nextArguments_;
        nextArguments_ += count;
        return arguments;
    }

    // A string of the given characters, none of them NUL.
    BSTR TakeString(const OLECHAR* text, std::size_t length) {
        const auto byteLength = static_cast<LengthPrefix>(length * sizeof(OLECHAR));
        std::memcpy(nextString_, &byteLength, sizeof byteLength);
        auto* characters = reinterpret_cast<OLECHAR*>(nextString_ + sizeof(LengthPrefix));
        CopyBytes(reinterpret_cast<unsigned char*>(characters),
                  reinterpret_cast<const unsigned char*>(text), length * sizeof(OLECHAR));
        characters[length] = 0;
        nextString_ += StringBytes(length);
        return characters;
    }

    // Moves the arguments of a record that has blocks of its own (its array
    // from the task allocator, its strings BSTRs) into the store, and frees
    // those blocks.
    void Adopt(OrvElogMsg& record);

    bool Holding() const { return block_ != nullptr; }
    void Free();

    // The room of a string of chars characters. Inline, since the reply
    // parsing adds up one for every string argument it reads.
    static std::size_t StringBytes(std::size_t chars) {
        const std::size_t bytes = sizeof(LengthPrefix) + (chars + 1) * sizeof(OLECHAR);
        return (bytes + kStringAlignment - 1) / kStringAlignment * kStringAlignment;
    }

    using LengthPrefix = std::uint32_t;
    // Each string starts at a multiple of its prefix's size, so that the
    // prefix and the characters behind it are aligned.
    static constexpr std::size_t kStringAlignment = sizeof(LengthPrefix);

private:
    // The few bytes of an argument string, in steps the compiler keeps in
    // registers: under Wine a call to the runtime's memcpy for each of them
    // cost more than the copy itself. Reads and writes exactly bytes bytes.
    static void CopyBytes(unsigned char* to, const unsigned char* from, std::size_t bytes) {
        for (; bytes >= 8; bytes -= 8, to += 8, from += 8) std::memcpy(to, from, 8);
        if (bytes >= 4) {
            std::memcpy(to, from, 4);
            to += 4;
            from += 4;
            bytes -= 4;
        }
        if (bytes >= 2) std::memcpy(to, from, 2);
    }

    OrvComPtr<OrvBatchMemory> memory_;
    std::size_t capacity_ = 0;
    unsigned char* block_ = nullptr;
    OrvElogArgument* nextArguments_ = nullptr;
    unsigned char* nextString_ = nullptr;
};
