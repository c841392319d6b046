// What the registrar writes into the system registry, read back to the byte:
// every string value counts its terminator in its size. (The registry adds
// a forgotten terminator to a non-empty string itself, so only an empty one
// shows a size that leaves it out.)
#include "framework/OrvWin32Registry.h"
#include "RegistryReading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::wstring kScratch = L"Software\\OrvEventLogTests";

OrvRegistryOperation Operation(OrvRegistryAction action, const std::wstring& key) {
    OrvRegistryOperation operation;
    operation.action = action;
    operation.root = OrvRegistryRoot::CurrentUser;
    operation.key = key;
    return operation;
}

TEST(RegistryWriting, StringValuesCountTheirTerminator) {
    const std::wstring key = kScratch + L"\\Strings";
    const struct {
        const wchar_t* name;
        const wchar_t* text;
    } values[] = {{L"", L"OrvEventLog Class"}, {L"Empty", L""}, {L"ThreadingModel", L"Both"}};
    std::vector<OrvRegistryOperation> operations;
    for (const auto& v : values) {
        OrvRegistryOperation set = Operation(OrvRegistryAction::SetValue, key);
        set.valueName = v.name;
        set.text = v.text;
        operations.push_back(set);
    }
    ASSERT_EQ(S_OK, OrvApplyRegistryOperations(operations));
    for (const auto& v : values) {
        SCOPED_TRACE(std::string(v.name, v.name + std::wstring(v.name).size()));
        LONG status = ERROR_FILE_NOT_FOUND;
        const std::wstring read = orvtest::ReadStringValue(
            key, *v.name ? v.name : nullptr, &status, HKEY_CURRENT_USER);
        EXPECT_EQ(ERROR_SUCCESS, status);
        EXPECT_EQ(v.text, read);
    }
    EXPECT_EQ(S_OK, OrvApplyRegistryOperations({Operation(OrvRegistryAction::DeleteTree, kScratch)}));
}

}  // namespace
