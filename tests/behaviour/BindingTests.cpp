// Binding an accessor to a controller's log, and its error text.
#include "tests/support/FakeConnection.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvtest;

namespace {

const std::wstring kBadUrl = L"OrvEventLog::Init - Bad Url";
const std::wstring kOtherController = L"OrvEventLog::Init - Can't reinit to different controller";
// Unlike the other two texts, this one starts with a space.
const std::wstring kConnectFailed = L" COrvEventLog::Init - Failed connect to controller";

// A null url passes a default-made OrvBstr, while an empty one goes through Copy, so the two cases
// stay apart. The string is owned here and lives until Init has returned.
HRESULT InitWith(IOrvEventLog* accessor, const wchar_t* url) {
    OrvBstr text = url ? OrvBstr::Copy(url) : OrvBstr();
    return accessor->Init(text.get());
}

// The connection is declared first, so it exists before the accessor is made and is destroyed
// after it.
class Binding : public ::testing::Test {
protected:
    FakeConnection connection;
    OrvComPtr<IOrvEventLog> accessor = NewAccessor();
};

// The controller part may be empty, but the leading slash, the exact upper-case EVENTLOGS and a
// log name without a further slash are required. These cases use a suite of their own because
// gtest does not let TEST and TEST_F share one.
TEST(BindingRules, UrlRule) {
    static const struct {
        const wchar_t* url;
        bool accepted;
    } cases[] = {
        {L"/c1/EVENTLOGS/1", true},
        {L"//EVENTLOGS/1", true},
        {L"/c1/EVENTLOGS/some log name", true},
        {L"/c1/EVENTLOGS", false},
        {L"/c1/EVENTLOGS/", false},
        {L"/c1/eventlogs/1", false},
        {L"/c1/EVENTLOG/1", false},
        {L"/c1/EVENTLOGSX/1", false},
        {L"/c1/EVENTLOGS/1/2", false},
        {L"c1/EVENTLOGS/1", false},
        {L"/", false},
        {L"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url ? Narrow(c.url) : "(null)");
        FakeConnection fresh;
        OrvComPtr<IOrvEventLog> a = NewAccessor();
        const HRESULT hr = InitWith(a.get(), c.url);
        if (c.accepted) {
            EXPECT_EQ(S_OK, hr);
            EXPECT_EQ(1, fresh.CreateHelperCalls());
            EXPECT_EQ(std::nullopt, ErrorTextOf(a.get()));
        } else {
            EXPECT_EQ(E_INVALIDARG, hr);
            // A bad URL is refused before any connection is attempted.
            EXPECT_EQ(0, fresh.CreateHelperCalls());
            EXPECT_TRUE(IsLocatedError(ErrorTextOf(a.get()), kBadUrl, {true}));
        }
    }
}

TEST_F(Binding, ConnectsThroughTheHelperFactory) {
    ASSERT_EQ(S_OK, InitWith(accessor.get(), L"/c1/EVENTLOGS/1"));
    EXPECT_EQ(1, connection.CreateHelperCalls());
    // CreateHelper receives the whole log URL, not just its controller part.
    EXPECT_EQ(L"/c1/EVENTLOGS/1", connection.LastCreateHelperUrl());
    // The factory is released at once; only the helper stays.
    EXPECT_EQ(1, connection.LiveObjects());
    accessor.reset();
    EXPECT_EQ(0, connection.LiveObjects());
}

// The cases fail at successive stages: creating the component, the CreateHelper call itself, and
// the hr it reports after the call has succeeded. In the last case 0x80040201 has its top bit set
// and so counts as a failure, which Init passes on unchanged.
TEST(BindingRules, FailedConnectionOutcomes) {
    static const struct {
        const char* name;
        HRESULT creation, createHelper, createHelperReply, expected;
    } cases[] = {
        {"component cannot be created", REGDB_E_CLASSNOTREG, S_OK, S_OK, REGDB_E_CLASSNOTREG},
        {"CreateHelper fails", S_OK, E_ACCESSDENIED, S_OK, E_ACCESSDENIED},
        {"CreateHelper reports a negative hr", S_OK, S_OK, static_cast<HRESULT>(0x80040201),
         static_cast<HRESULT>(0x80040201)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConnection fresh;
        fresh.FailCreation(c.creation);
        fresh.ScriptCreateHelper(c.createHelper, c.createHelperReply);
        OrvComPtr<IOrvEventLog> a = NewAccessor();
        EXPECT_EQ(c.expected, InitWith(a.get(), L"/c1/EVENTLOGS/1"));
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(a.get()), kConnectFailed, {true}));
        // Nothing of the failed connection is kept.
        EXPECT_EQ(0, fresh.LiveObjects());

        // The object stays unbound, so the next Init connects again.
        fresh.FailCreation(S_OK);
        fresh.ScriptCreateHelper(S_OK, S_OK);
        // The failed attempt may already have counted as a call, so the retry is measured as a
        // difference.
        const int before = fresh.CreateHelperCalls();
        // The retry names another controller on purpose: had the object kept c1 from the failed
        // attempt, it would refuse c2 with E_INVALIDARG.
        EXPECT_EQ(S_OK, InitWith(a.get(), L"/c2/EVENTLOGS/1"));
        EXPECT_EQ(before + 1, fresh.CreateHelperCalls());
        EXPECT_EQ(L"/c2/EVENTLOGS/1", fresh.LastCreateHelperUrl());
    }
}

// S_FALSE is a success code, so the connection stands, but Init does not hand the code on to its
// caller.
TEST_F(Binding, ConnectedWithSuccessCodeReturnsSOk) {
    connection.ScriptCreateHelper(S_OK, S_FALSE);
    EXPECT_EQ(S_OK, InitWith(accessor.get(), L"/c1/EVENTLOGS/1"));
}

// Moving to another log reuses the helper: CreateHelper is not called again and no request is
// sent.
TEST_F(Binding, RebindingToAnotherLogOfTheSameController) {
    ASSERT_EQ(S_OK, InitWith(accessor.get(), L"/c1/EVENTLOGS/1"));
    EXPECT_EQ(S_OK, InitWith(accessor.get(), L"/c1/EVENTLOGS/2"));
    EXPECT_EQ(S_OK, InitWith(accessor.get(), L"/c1/EVENTLOGS/1"));
    EXPECT_EQ(1, connection.CreateHelperCalls());
    EXPECT_TRUE(connection.Calls().empty());
    EXPECT_EQ(std::nullopt, ErrorTextOf(accessor.get()));
}

TEST_F(Binding, RebindingToAnotherControllerIsRefused) {
    ASSERT_EQ(S_OK, InitWith(accessor.get(), L"/c1/EVENTLOGS/1"));
    // Each URL is valid by itself and differs only in the controller. C1 shows that case matters,
    // c10 that a common prefix is not enough, and the last one that an empty name is no wildcard.
    for (const wchar_t* other : {L"/c2/EVENTLOGS/1", L"/C1/EVENTLOGS/1", L"/c10/EVENTLOGS/1",
                                 L"//EVENTLOGS/1"}) {
        SCOPED_TRACE(Narrow(other));
        EXPECT_EQ(E_INVALIDARG, InitWith(accessor.get(), other));
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), kOtherController, {true}));
    }
    // The URL rule is checked before the binding.
    EXPECT_EQ(E_INVALIDARG, InitWith(accessor.get(), L"/c1/EVENTLOGS/"));
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), kBadUrl, {true}));
    // The binding is unchanged: the same controller is still accepted.
    EXPECT_EQ(S_OK, InitWith(accessor.get(), L"/c1/EVENTLOGS/3"));
    // Neither the refused URLs nor the accepted one led to a second connection.
    EXPECT_EQ(1, connection.CreateHelperCalls());
}

// The two vectors receive the numbers that locate each failure, so that the two refusals, which
// share one HRESULT, can be told apart.
TEST_F(Binding, EachFailureSiteHasItsOwnLine) {
    std::vector<int> badUrl, otherController;
    EXPECT_EQ(E_INVALIDARG, InitWith(accessor.get(), L"x"));
    ASSERT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), kBadUrl, {true}, &badUrl));
    ASSERT_EQ(S_OK, InitWith(accessor.get(), L"/c1/EVENTLOGS/1"));
    // A success leaves the text of the last failure.
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), kBadUrl, {true}));
    EXPECT_EQ(E_INVALIDARG, InitWith(accessor.get(), L"/c2/EVENTLOGS/1"));
    ASSERT_TRUE(
        IsLocatedError(ErrorTextOf(accessor.get()), kOtherController, {true}, &otherController));
    EXPECT_NE(badUrl, otherController);
}

// COM identity requires that asking any interface of an object for IUnknown gives the same
// pointer. The first loop goes out to each interface and back to check this.
TEST_F(Binding, QueryInterfaceAnswersTheMapAndNothingElse) {
    OrvComPtr<IUnknown> identity;
    ASSERT_EQ(S_OK, accessor->QueryInterface(IID_IUnknown, identity.put_void()));
    for (const IID* iid : {&IID_IUnknown, &IID_IOrvEventLog, &IID_IOrvSubscribe,
                           &IID_IOrvHelperBase}) {
        OrvComPtr<IUnknown> itf;
        ASSERT_EQ(S_OK, accessor->QueryInterface(*iid, itf.put_void()));
        OrvComPtr<IUnknown> back;
        ASSERT_EQ(S_OK, itf->QueryInterface(IID_IUnknown, back.put_void()));
        EXPECT_EQ(identity.get(), back.get());
    }
    EXPECT_EQ(static_cast<void*>(identity.get()), static_cast<void*>(accessor.get()));
    for (const IID* iid : {&IID_IOrvBase, &IID_IEnumEvents, &IID_IOrvHelper, &IID_IClassFactory}) {
        // The pointer starts out non-null, so finding it null afterwards proves that
        // QueryInterface cleared it on failure.
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(E_NOINTERFACE, accessor->QueryInterface(*iid, &p));
        EXPECT_EQ(nullptr, p);
    }
    EXPECT_EQ(E_POINTER, accessor->QueryInterface(IID_IUnknown, nullptr));
}

TEST_F(Binding, ErrorTextThroughIOrvHelperBase) {
    OrvComPtr<IOrvHelperBase> base;
    ASSERT_EQ(S_OK, accessor->QueryInterface(IID_IOrvHelperBase, base.put_void()));
    OrvBstr text;
    EXPECT_EQ(S_OK, base->GetLastErrorInfo(text.put()));
    // Before any failure the call succeeds with a null string rather than an error.
    EXPECT_EQ(nullptr, text.get());

    BstrVariant abc(L"abc");
    EXPECT_EQ(S_OK, base->SetLastErrorInfo(abc.get()));
    EXPECT_EQ(std::wstring(L"abc"), ErrorTextOf(accessor.get()));

    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 5;
    // A VARIANT that holds no string is refused, yet the call still changes the state: the earlier
    // "abc" is replaced by an empty text.
    EXPECT_EQ(E_FAIL, base->SetLastErrorInfo(&number));
    EXPECT_EQ(std::wstring(L""), ErrorTextOf(accessor.get()));

    // A null argument gives E_POINTER in both directions, unlike the E_FAIL for a wrong VARIANT
    // type.
    EXPECT_EQ(E_POINTER, base->GetLastErrorInfo(nullptr));
    EXPECT_EQ(E_POINTER, base->SetLastErrorInfo(nullptr));
}

}  // namespace
