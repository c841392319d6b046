// After regsvr32 /u on the built OrvEventLog.dll: the keys of the
// registration and the type library registration are gone, HKCR\CLSID stays,
// and the class can no longer be found by class id or program id.
#include "RegistryReading.h"
#include "OrvEventLog.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvtest;

namespace {

TEST(Unregistered, TheKeysAreGoneAndClsidStays) {
    for (const std::wstring& key :
         {std::wstring(L"OrvEventLog.OrvEventLog.1"), std::wstring(L"OrvEventLog.OrvEventLog"),
          ClassKey()}) {
        EXPECT_FALSE(KeyExists(key)) << Narrow(key);
    }
    EXPECT_TRUE(KeyExists(L"CLSID"));
    // The classes of the system are still registered beside it.
    EXPECT_FALSE(SubkeyNames(L"CLSID").empty());
}

TEST(Unregistered, TheTypeLibraryIsNoLongerRegistered) {
    OrvComPtr<ITypeLib> library;
    EXPECT_EQ(TYPE_E_LIBNOTREGISTERED,
              LoadRegTypeLib(LIBID_ORVEVENTLOGLib, 1, 0, 0x409, library.put()));
    EXPECT_FALSE(library);
    EXPECT_FALSE(KeyExists(L"TypeLib\\" + Braced(LIBID_ORVEVENTLOGLib) + L"\\1.0"));
}

TEST(Unregistered, TheClassCannotBeFound) {
    OrvComPtr<IUnknown> object;
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_OrvEventLog, nullptr,
                                                    CLSCTX_INPROC_SERVER, IID_IUnknown,
                                                    object.put_void()));
    for (const wchar_t* progId : {L"OrvEventLog.OrvEventLog.1", L"OrvEventLog.OrvEventLog"}) {
        CLSID clsid = {};
        EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(progId, &clsid)) << Narrow(progId);
    }
}

}  // namespace
