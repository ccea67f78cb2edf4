// The top-level draw list.
#include "app/top_level_draw.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Collects the letters of the drawn entries in one global string, so that its text shows which
// entries a walk reached and in what order. An entry is a function together with its object, and
// removal needs the same pair.
std::string g_calls;

void draw_letter(void* object) { g_calls += *static_cast<const char*>(object); }

class TopLevelDraw : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  void TearDown() override {
    // The list outlives the test while its entries point at members of this fixture, so all three
    // letters are removed and a walk frees them. Removing a letter that was not added only returns
    // false.
    for (char* letter : {&a_, &b_, &c_}) tovrane::RemoveTopLevelDraw(draw_letter, letter);
    tovrane::DrawTopLevelList();
    EXPECT_TRUE(tovrane::TopLevelDrawListEmpty());
  }
  char a_ = 'a', b_ = 'b', c_ = 'c';
};

TEST_F(TopLevelDraw, EntriesDrawInTheOrderTheyWereAdded) {
  tovrane::AddTopLevelDraw(draw_letter, &a_);
  tovrane::AddTopLevelDraw(draw_letter, &b_);
  tovrane::DrawTopLevelList();
  EXPECT_EQ(g_calls, "ab");
}

TEST_F(TopLevelDraw, ARemovedEntryStaysUntilTheNextWalkFreesIt) {
  tovrane::AddTopLevelDraw(draw_letter, &a_);
  tovrane::AddTopLevelDraw(draw_letter, &b_);
  EXPECT_TRUE(tovrane::RemoveTopLevelDraw(draw_letter, &a_));
  EXPECT_FALSE(tovrane::RemoveTopLevelDraw(draw_letter, &c_));
  EXPECT_FALSE(tovrane::TopLevelDrawListEmpty());
  tovrane::DrawTopLevelList();
  EXPECT_EQ(g_calls, "b");
  EXPECT_TRUE(tovrane::RemoveTopLevelDraw(draw_letter, &b_));
  tovrane::DrawTopLevelList();
  EXPECT_TRUE(tovrane::TopLevelDrawListEmpty());
}

char g_self = 's';
void draw_and_remove_self(void* object) {
  g_calls += *static_cast<const char*>(object);
  tovrane::RemoveTopLevelDraw(draw_and_remove_self, object);
}

TEST_F(TopLevelDraw, AnEntryMayRemoveItselfDuringItsCall) {
  tovrane::AddTopLevelDraw(draw_and_remove_self, &g_self);
  tovrane::AddTopLevelDraw(draw_letter, &c_);
  tovrane::DrawTopLevelList();
  tovrane::DrawTopLevelList();
  // The first walk draws s and c; s has removed itself by then, so the second draws c alone.
  EXPECT_EQ(g_calls, "scc");
}

}  // namespace
