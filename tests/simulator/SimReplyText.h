// Reading the simulator's reply texts in tests, independently of the
// accessor's own reader: the "Log" reply cut into its header and records,
// and the sequence number of a record.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace simtest {

struct LogReply {
    bool wellFormed = false;
    unsigned long count = 0;
    int last = -1;
    std::vector<std::wstring> records;
    std::wstring tail;  // after the last tab; empty in a well-formed reply
};

// Header "-NoMess,All <count>,<last>", a tab, and count records each
// followed by a tab.
inline LogReply ParseLogReply(const std::wstring& text) {
    LogReply reply;
    const std::wstring key = L"-NoMess,All ";
    if (text.compare(0, key.size(), key) != 0) return reply;
    const std::size_t tab = text.find(L'\t');
    if (tab == std::wstring::npos) return reply;
    const std::wstring header = text.substr(key.size(), tab - key.size());
    const std::size_t comma = header.find(L',');
    if (comma == std::wstring::npos) return reply;
    reply.count = std::wcstoul(header.substr(0, comma).c_str(), nullptr, 10);
    reply.last = static_cast<int>(std::wcstol(header.substr(comma + 1).c_str(), nullptr, 10));
    std::size_t at = tab + 1;
    for (std::size_t next; (next = text.find(L'\t', at)) != std::wstring::npos; at = next + 1) {
        reply.records.push_back(text.substr(at, next - at));
    }
    reply.tail = text.substr(at);
    reply.wellFormed = reply.tail.empty() && reply.records.size() == reply.count &&
                       header == std::to_wstring(reply.count) + L"," + std::to_wstring(reply.last);
    return reply;
}

// The number after "-SQN " in a record text; 0 when there is none.
inline unsigned long SequenceOf(const std::wstring& record) {
    const std::size_t at = record.find(L"-SQN ");
    return at == std::wstring::npos ? 0 : std::wcstoul(record.c_str() + at + 5, nullptr, 10);
}

inline std::vector<unsigned long> SequencesOf(const LogReply& reply) {
    std::vector<unsigned long> numbers;
    for (const std::wstring& record : reply.records) numbers.push_back(SequenceOf(record));
    return numbers;
}

}  // namespace simtest
