// A registry backend for tests: scripts by resource id, a fixed module path,
// and a registry in memory that follows the system's rules for the
// operations (key names without regard to case, parents created on the way,
// deleting what is missing is no failure). It also records the type library
// calls and can be told to fail.
#pragma once

#include "framework/OrvRegistryBackend.h"

#include <map>
#include <utility>
#include <string>
#include <vector>

namespace orvtest {

class InMemoryRegistry final : public OrvRegistryBackend {
public:
    static constexpr const wchar_t* kModulePath = L"C:\\Program Files\\Orv's {Tools}\\OrvEventLog.dll";

    HRESULT LoadScript(HINSTANCE module, UINT resourceId, std::wstring* script) override;
    HRESULT GetModulePath(HINSTANCE module, std::wstring* path) override;
    HRESULT Apply(const std::vector<OrvRegistryOperation>& operations,
                  OrvRegistryObserver* observer) override;
    HRESULT KeyExists(OrvRegistryRoot root, const std::wstring& key, bool* exists) override;
    HRESULT SaveTree(OrvRegistryRoot root, const std::wstring& key, OrvSavedTree* tree) override;
    HRESULT RestoreTree(const OrvSavedTree& tree) override;
    HRESULT RegisterTypeLib(HINSTANCE module) override;
    HRESULT UnregisterTypeLib(HINSTANCE module) override;
    HRESULT DescribeTypeLib(HINSTANCE module, OrvTypeLibDescription* library) override;

    // Scripting.
    void SetScript(UINT resourceId, std::wstring text) { scripts_[resourceId] = std::move(text); }
    // The index-th operation handed to Apply from now on (0-based) fails with hr.
    void FailOperation(std::size_t index, HRESULT hr);
    // Registration is registering the module at this path.
    void SetModulePath(std::wstring path) { modulePath_ = std::move(path); }
    // Every type library call, the description included, fails with hr.
    void FailTypeLib(HRESULT hr) { typeLibFailure_ = hr; }
    // What DescribeTypeLib hands out.
    void SetTypeLib(OrvTypeLibDescription library) { typeLib_ = std::move(library); }
    // Writes directly, as another program would.
    void Plant(const OrvRegistryOperation& operation);

    // What happened.
    // Every key as "HKCR\path" (or HKCU, HKLM, HKU) and every value as "HKCR\path [name] = text"
    // ("(default)" for the unnamed one), sorted, in the case first written.
    std::vector<std::string> Dump() const;
    bool HasKey(OrvRegistryRoot root, const std::wstring& key) const;
    int ApplyCalls() const { return applyCalls_; }
    std::size_t OperationsApplied() const { return operationsApplied_; }
    int TypeLibRegistrations() const { return typeLibRegistered_; }
    int TypeLibRemovals() const { return typeLibUnregistered_; }
    std::vector<HINSTANCE> Instances() const { return instances_; }

private:
    struct Value {
        std::wstring name;
        OrvRegistryOperation data;
    };
    struct Key {
        std::wstring path;  // as first written, with its root
        std::map<std::wstring, Value> values;  // by folded name
    };

    static std::wstring Fold(const std::wstring& text);
    static std::wstring FullPath(OrvRegistryRoot root, const std::wstring& key);
    Key& Create(OrvRegistryRoot root, const std::wstring& key);
    void Carry(const OrvRegistryOperation& operation);
    void DeleteTree(const std::wstring& folded);
    bool InUse(const std::wstring& folded, const std::wstring& removable) const;
    bool IsEmpty(const std::wstring& folded) const;

    std::map<UINT, std::wstring> scripts_;
    std::wstring modulePath_ = kModulePath;
    std::map<std::wstring, Key> keys_;  // by folded full path
    std::size_t failIndex_ = static_cast<std::size_t>(-1);
    HRESULT failHr_ = S_OK;
    HRESULT typeLibFailure_ = S_OK;
    int applyCalls_ = 0;
    std::size_t operationsApplied_ = 0;
    std::size_t operationsSeen_ = 0;
    int typeLibRegistered_ = 0;
    int typeLibUnregistered_ = 0;
    OrvTypeLibDescription typeLib_;
    std::vector<HINSTANCE> instances_;
};

}  // namespace orvtest
