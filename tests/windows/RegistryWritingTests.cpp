// What the registrar writes into the system registry, read back to the byte:
// every string value counts its terminator in its size. (The registry adds
// a forgotten terminator to a non-empty string itself, so only an empty one
// shows a size that leaves it out.)
#include "framework/OrvRegistryBackend.h"
#include "framework/OrvRegistryTransaction.h"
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

// A transaction over the system registry that fails part-way puts back every
// key it changed, with values of every type to the byte, and takes away the
// keys it created, the missing parents on the way included.
TEST(RegistryWriting, AFailedTransactionPutsEveryKeyBack) {
    const std::wstring existing = kScratch + L"\\Existing";
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, (existing + L"\\Inner\\Deep").c_str(),
                                             0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    const BYTE binary[] = {0, 1, 2, 0xFE, 0xFF};
    const wchar_t expand[] = L"%SystemRoot%\\x";
    const wchar_t multi[] = L"a\0b\0";
    const DWORD number = 0xDEADBEEF;
    RegSetValueExW(key, L"Binary", 0, REG_BINARY, binary, sizeof(binary));
    RegSetValueExW(key, L"Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand), sizeof(expand));
    RegSetValueExW(key, L"Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof(multi));
    RegSetValueExW(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    RegCloseKey(key);
    const std::vector<std::wstring> before = orvtest::RegistryTree(HKEY_CURRENT_USER, kScratch);

    OrvRegistryOperation changed = Operation(OrvRegistryAction::SetValue, existing + L"\\Inner\\Deep");
    changed.valueName = L"Binary";
    changed.text = L"overwritten";
    OrvRegistryOperation added = Operation(OrvRegistryAction::SetValue, kScratch + L"\\New\\A\\B");
    added.text = L"new";
    OrvRegistryOperation removedValue = Operation(OrvRegistryAction::DeleteValue, existing + L"\\Inner\\Deep");
    removedValue.valueName = L"Expand";
    const std::vector<OrvRegistryOperation> operations = {
        changed, added, removedValue, Operation(OrvRegistryAction::DeleteTree, existing + L"\\Inner"),
        Operation(OrvRegistryAction::CreateKey, existing + L"\\Other"),
        Operation(OrvRegistryAction::CreateKey, L"")};  // refused: the root itself
    {
        OrvRegistryTransaction transaction(OrvSystemRegistryBackend());
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), transaction.Apply(operations));
        EXPECT_FALSE(orvtest::KeyExists(existing + L"\\Inner", HKEY_CURRENT_USER));
        EXPECT_TRUE(orvtest::KeyExists(kScratch + L"\\New\\A\\B", HKEY_CURRENT_USER));
    }
    EXPECT_EQ(before, orvtest::RegistryTree(HKEY_CURRENT_USER, kScratch));

    // Committed, the same changes stay.
    {
        OrvRegistryTransaction transaction(OrvSystemRegistryBackend());
        EXPECT_EQ(S_OK, transaction.Apply({changed, added}));
        transaction.Commit();
    }
    EXPECT_EQ(std::optional<std::wstring>(L"new"),
              orvtest::ReadString(kScratch + L"\\New\\A\\B", L"", HKEY_CURRENT_USER));
    EXPECT_EQ(S_OK, OrvApplyRegistryOperations({Operation(OrvRegistryAction::DeleteTree, kScratch)}));
}

}  // namespace
