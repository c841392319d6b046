// Failed allocations while a record is parsed: which allocations there are,
// and that each one failing leaves no leak and a record that shows what it
// lost, so that the reply unpacking can refuse it.
#include "platform/OrvAllocationFaults.h"
#include "ParserTestSupport.h"

using namespace parsertest;
namespace fault = orv::platform;

namespace {

class ParseFaults : public ParserTest {
protected:
    void SetUp() override {
        if (!fault::AllocationFaultsSupported()) {
            GTEST_SKIP() << "allocation faults are injected in the native build only";
        }
    }
    void TearDown() override { fault::FailAllocationAfter(0); }

    // The allocations one parse makes.
    unsigned long AllocationsOf(const wchar_t* text) {
        fault::ResetAllocationCount();
        Parse(text);
        return fault::CountedAllocations();
    }
};

const wchar_t kRecord[] =
    L"-Type \"Error\" -SQN 9 -Domain 4 -Number 77 -TimeStamp 0 "
    L"-paramType S F S L S -params \"one\" \"2.5\" \"three\" \"4\" \"five\"";
const Fields kRecordFields = {ElogError, 4, 77, 9, 116444736000000000ull};

TEST_F(ParseFaults, OneArrayAndOneStringPerStringArgument) {
    EXPECT_EQ(4u, AllocationsOf(kRecord));
    EXPECT_EQ(1u, AllocationsOf(L"-paramType F L -params \"1\" \"2\""));
    // The zero-length array.
    EXPECT_EQ(1u, AllocationsOf(L"-paramType x -params \"1\""));
    EXPECT_EQ(0u, AllocationsOf(L"-Type \"Error\" -SQN 9 -params \"a\""));
    EXPECT_EQ(0u, AllocationsOf(L""));
}

TEST_F(ParseFaults, EachAllocationFailing) {
    const long bstrsBefore = fault::LiveBstrs();
    const long blocksBefore = fault::LiveTaskMemoryBlocks();
    fault::ResetAllocationCount();
    Parse(kRecord);
    const unsigned long allocations = fault::CountedAllocations();
    ASSERT_EQ(4u, allocations);

    for (unsigned long k = 1; k <= allocations; ++k) {
        SCOPED_TRACE(::testing::Message() << "allocation " << k << " fails");
        fault::FailAllocationAfter(k);
        const Parsed p = Parse(kRecord);  // frees what it parsed
        fault::FailAllocationAfter(0);
        EXPECT_EQ(S_OK, p.hr);
        EXPECT_TRUE(HasFields(p, kRecordFields));
        if (k == 1) {
            // The argument array: the record keeps the number of arguments
            // it named, with no array behind it.
            EXPECT_EQ(5u, p.noArgs);
            EXPECT_FALSE(p.hasArgumentBlock);
        } else {
            // The (k-1)-th string: that argument is a null BSTR.
            std::vector<Arg> expected = {S(L"one"), F(2.5f), S(L"three"), L(4), S(L"five")};
            const std::size_t stringIndex[] = {0, 2, 4};
            expected[stringIndex[k - 2]] = NullS();
            EXPECT_TRUE(HasArguments(p, expected));
        }
        EXPECT_EQ(bstrsBefore, fault::LiveBstrs());
        EXPECT_EQ(blocksBefore, fault::LiveTaskMemoryBlocks());
    }

    // Nothing is left armed, and the next parse is whole again.
    const Parsed p = Parse(kRecord);
    EXPECT_TRUE(HasArguments(p, {S(L"one"), F(2.5f), S(L"three"), L(4), S(L"five")}));
}

// A record that named no kinds loses nothing with its zero-length array.
TEST_F(ParseFaults, ZeroLengthArrayFailing) {
    fault::FailAllocationAfter(1);
    const Parsed p = Parse(L"-SQN 3 -paramType q");
    fault::FailAllocationAfter(0);
    EXPECT_EQ(S_OK, p.hr);
    EXPECT_EQ(3u, p.value.sequenceNumber);
    EXPECT_TRUE(HasNoArgumentBlock(p));
}

}  // namespace
