// Moving the contract's VARIANT and task-memory holders, and handing their
// values out with release(): each value has exactly one owner at a time, so
// it is freed once, by whoever holds it last.
#include <gtest/gtest.h>

#include <utility>

#include "CountingFakes.h"
#include "OrvHolders.h"

namespace {

using orv::test::CountingUnknown;

// A holder of one counted reference to unknown.
OrvVariant HoldingReference(CountingUnknown* unknown) {
  OrvVariant held;
  unknown->AddRef();
  V_VT(held.get()) = VT_UNKNOWN;
  V_UNKNOWN(held.get()) = unknown;
  return held;
}

TEST(OrvVariantMove, TheValueHasOneOwnerAndIsClearedOnce) {
  CountingUnknown unknown;
  {
    OrvVariant source = HoldingReference(&unknown);
    OrvVariant moved(std::move(source));
    EXPECT_EQ(V_VT(source.get()), VT_EMPTY);
    EXPECT_EQ(V_UNKNOWN(moved.get()), &unknown);
    EXPECT_EQ(unknown.refs(), 2);

    OrvVariant assigned = HoldingReference(&unknown);
    EXPECT_EQ(unknown.refs(), 3);
    assigned = std::move(moved);  // the value it held is cleared first
    EXPECT_EQ(unknown.refs(), 2);
    EXPECT_EQ(V_VT(moved.get()), VT_EMPTY);
    EXPECT_EQ(V_UNKNOWN(assigned.get()), &unknown);

    OrvVariant& self = assigned;
    assigned = std::move(self);
    EXPECT_EQ(V_UNKNOWN(assigned.get()), &unknown);
    EXPECT_EQ(unknown.refs(), 2);
  }
  EXPECT_EQ(unknown.refs(), 1);
}

TEST(OrvVariantMove, ReleaseHandsTheValueOutUncleared) {
  CountingUnknown unknown;
  VARIANT out;
  {
    OrvVariant held = HoldingReference(&unknown);
    out = held.release();
    EXPECT_EQ(V_VT(held.get()), VT_EMPTY);
  }
  EXPECT_EQ(unknown.refs(), 2);
  ASSERT_EQ(V_VT(&out), VT_UNKNOWN);
  EXPECT_EQ(V_UNKNOWN(&out), &unknown);
  EXPECT_EQ(VariantClear(&out), S_OK);
  EXPECT_EQ(unknown.refs(), 1);
}

// Natively a block freed twice or never is reported by the sanitizers.
TEST(OrvTaskMemMove, TheBlockHasOneOwner) {
  int* const block = static_cast<int*>(CoTaskMemAlloc(sizeof(int)));
  ASSERT_NE(block, nullptr);
  OrvTaskMem<int> source(block);
  OrvTaskMem<int> moved(std::move(source));
  EXPECT_EQ(source.get(), nullptr);
  EXPECT_EQ(moved.get(), block);

  OrvTaskMem<int> assigned(static_cast<int*>(CoTaskMemAlloc(sizeof(int))));
  assigned = std::move(moved);  // frees the block it held
  EXPECT_EQ(moved.get(), nullptr);
  EXPECT_EQ(assigned.get(), block);

  OrvTaskMem<int>& self = assigned;
  assigned = std::move(self);
  EXPECT_EQ(assigned.get(), block);

  int* const released = assigned.release();
  EXPECT_EQ(released, block);
  EXPECT_EQ(assigned.get(), nullptr);
  CoTaskMemFree(released);
}

}  // namespace
