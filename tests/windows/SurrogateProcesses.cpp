/*
 * Walks one snapshot of the system's processes and collects the ids whose program name matches, in
 * either letter case; without a snapshot the list is empty.
 */
#include "SurrogateProcesses.h"

#include "OwnedHandle.h"

#include <tlhelp32.h>

namespace orvsurrogate {

std::vector<DWORD> Surrogates() {
    std::vector<DWORD> ids;
    const orvtest::OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return ids;
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the size is set.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (_wcsicmp(entry.szExeFile, L"dllhost.exe") == 0) ids.push_back(entry.th32ProcessID);
    }
    return ids;
}

}  // namespace orvsurrogate
