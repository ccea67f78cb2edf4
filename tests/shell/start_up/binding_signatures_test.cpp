// The script interface as the start-up leaves it: every function of tests/data/script/
// binding_signatures.txt is bound in a story state made with the families the start-up adds (the
// title, the slot menus, the staff roll, the effect scene, the effect test and the battle) and
// the camp's registrar, and each checks its arguments as a generated binding does. A call with
// one argument too many fails at the surplus one; a call with the last argument left out fails
// at that position, expecting the row's kind. Both fail in the check, before any body runs.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <tolua++.h>

#include "battle/script/battle_install.h"
#include "camp/script/battle_functions.h"
#include "effect/runtime/effect_runtime_service.h"
#include "field/efftest/efftest_commands.h"
#include "frontend/menus/save_load_menus.h"
#include "frontend/staff_roll/staff_roll_commands.h"
#include "frontend/title/title_install.h"
#include "script/bindings/script_module.h"
#include "script/engine/script_engine.h"
#include "script/script_test_fixture.h"

namespace binding_signatures_test {
namespace {

// One row: the Lua name and its argument kinds ("s", "n", "b" or "u:<type>").
struct Signature {
  std::string name;
  std::vector<std::string> kinds;
};

void PrintTo(const Signature& row, std::ostream* const out) {
  *out << row.name;
  for (const std::string& kind : row.kinds) *out << ' ' << kind;
}

std::vector<Signature> ReadSignatures() {
  std::ifstream file(ZERIN_TEST_DATA "/script/binding_signatures.txt");
  std::vector<Signature> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream words(line);
    Signature row;
    words >> row.name;
    for (std::string kind; words >> kind;) row.kinds.push_back(kind);
    rows.push_back(row);
  }
  return rows;
}

// The kind as tolua++ names it in its argument errors.
std::string ExpectedType(const std::string& kind) {
  if (kind == "s") return "string";
  if (kind == "n") return "number";
  if (kind == "b") return "boolean";
  if (kind.starts_with("u:")) return kind.substr(2);
  ADD_FAILURE() << "unknown kind " << kind;
  return kind;
}

// An argument every check of its kind takes.
void PushValid(lua_State* const state, const std::string& kind) {
  static int object = 0;
  if (kind == "s") lua_pushstring(state, "x");
  else if (kind == "n") lua_pushnumber(state, 1);
  else if (kind == "b") lua_pushboolean(state, 0);
  else tolua_pushusertype(state, &object, kind.substr(2).c_str());
}

std::string ArgumentError(const std::string& name, const std::size_t position, const std::string& provided,
                          const std::string& expected) {
  return "error in function '" + name + "'.\n     argument #" + std::to_string(position) + " is '" + provided +
         "'; '" + expected + "' expected.\n";
}

class BindingSignatures : public script_test::ScriptTest, public ::testing::WithParamInterface<Signature> {
 protected:
  // The start-up's installs of the script families (game start and the effect runtime).
  static void SetUpTestSuite() {
    tovrane::efEffect::InstallEffectRuntime();
    tovrane::frontend::install_slot_menus();
    tovrane::frontend::install_title();
    tovrane::frontend::install_staff_roll();
    tovrane::dunsoke::install_effect_test_scene();
    tovrane::battle::install_battle_script_functions();
    tovrane::camp::install_battle_functions();
  }
  static void TearDownTestSuite() {
    tovrane::script::test::ClearBindingFamilies();
    tovrane::script::set_battle_group_registrar(nullptr);
    tovrane::efEffect::RemoveEffectRuntime();
  }
  void SetUp() override {
    ScriptTest::SetUp();
    StartEngine();
  }

  // Calls the row's function with the valid arguments of the first `count` kinds, then `surplus`
  // more numbers, in a protected call; the error text, or "" when the call succeeded.
  std::string CallError(const std::size_t count, const int surplus) const {
    lua_State* const state = tovrane::script::GetScriptState();
    const Signature& row = GetParam();
    const int top = lua_gettop(state);
    lua_getglobal(state, row.name.c_str());
    for (std::size_t i = 0; i < count; ++i) PushValid(state, row.kinds[i]);
    for (int i = 0; i < surplus; ++i) lua_pushnumber(state, 1);
    std::string error;
    if (lua_pcall(state, static_cast<int>(count) + surplus, 0, 0) != 0) {
      error = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(not a text)";
    }
    lua_settop(state, top);
    return error;
  }
};

TEST_P(BindingSignatures, IsAFunctionWhoseChecksFollowItsKinds) {
  const Signature& row = GetParam();
  lua_State* const state = tovrane::script::GetScriptState();
  lua_getglobal(state, row.name.c_str());
  const bool bound = lua_isfunction(state, -1);
  lua_pop(state, 1);
  ASSERT_TRUE(bound) << row.name << " is not bound";
  const std::size_t n = row.kinds.size();
  EXPECT_EQ(CallError(n, 1), ArgumentError(row.name, n + 1, "number", "[no object]"));
  if (n >= 1) EXPECT_EQ(CallError(n - 1, 0), ArgumentError(row.name, n, "[no object]", ExpectedType(row.kinds.back())));
}

INSTANTIATE_TEST_SUITE_P(, BindingSignatures, ::testing::ValuesIn(ReadSignatures()),
                         [](const ::testing::TestParamInfo<Signature>& info) { return info.param.name; });

}  // namespace
}  // namespace binding_signatures_test
