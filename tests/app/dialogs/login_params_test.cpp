// The login parameters: several values of one key read in turn.
#include "app/dialogs/login_params.h"

#include <gtest/gtest.h>

#include <string>

namespace login_params_test {

using namespace tovrane::shell;

// Sets a list of key and value pairs and walks it: a name finds its first value ignoring case,
// null continues with the same key, and the end gives null however often it is asked. Clearing the
// list makes every later lookup here fail.
TEST(LoginParams, AKeyIsWalkedThroughAllItsValuesIgnoringCase) {
  SetLoginParams({{"nickname", "Ann"}, {"Group", "red"}, {"GROUP", "blue"}, {"other", "x"}, {"group", "green"}});
  EXPECT_EQ(std::string(GetLoginParam("group")), "red");
  EXPECT_EQ(std::string(GetLoginParam(nullptr)), "blue");
  EXPECT_EQ(std::string(GetLoginParam(nullptr)), "green");
  EXPECT_EQ(GetLoginParam(nullptr), nullptr);
  EXPECT_EQ(GetLoginParam(nullptr), nullptr);
  EXPECT_EQ(std::string(GetLoginParam("NICKNAME")), "Ann") << "a key starts over";
  EXPECT_EQ(GetLoginParam("missing"), nullptr);
  ClearLoginParams();
  EXPECT_EQ(GetLoginParam("nickname"), nullptr);
}

}  // namespace login_params_test
