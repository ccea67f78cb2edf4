// The typed-text history: the oldest character goes when it is full, keywords match its end
// without regard to case.
#include "app/typed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TypedTextTest : public ::testing::Test {
 protected:
  void SetUp() override { tovrane::ClearTypedText(); }
  void TearDown() override { tovrane::ClearTypedText(); }
  static void Type(const std::string& text) {
    for (const char c : text) tovrane::AppendTypedText(c);
  }
};

TEST_F(TypedTextTest, KeepsTheLast79CharactersOldestDroppedFirst) {
  Type(std::string(79, 'a'));
  Type("xyz");
  EXPECT_EQ(tovrane::TypedText().size(), 79u);
  EXPECT_EQ(tovrane::TypedText().substr(76), "xyz");
}

TEST_F(TypedTextTest, KeywordsMatchTheEndWithoutCase) {
  Type("qqDEBUGdraw");
  EXPECT_TRUE(tovrane::TypedTextEndsWith("debugdraw"));
  EXPECT_FALSE(tovrane::TypedTextEndsWith("debug"));
  EXPECT_FALSE(tovrane::TypedTextEndsWith("a very long keyword indeed"));
  tovrane::ClearTypedText();
  EXPECT_TRUE(tovrane::TypedText().empty());
}

}  // namespace
