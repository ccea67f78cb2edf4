// The script module's frame. The global table becomes a tolua++ module with variables, so
// reading `QuietNaN` goes through its getter.
#include "script/bindings/script_module.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include <tolua++.h>

#include "core/lua/guarded.h"

// The packages of bound functions (generated; see the .pkg files beside this one).
int tolua_voice_open(lua_State* state);
// `tolua_script_open` calls these directly and ignores their results. A new package needs both a
// declaration here and a call there, placed between the begin and the end of the module.
int tolua_story_open(lua_State* state);
int tolua_message_open(lua_State* state);
int tolua_message_log_open(lua_State* state);
int tolua_layer_open(lua_State* state);
int tolua_scene_frame_open(lua_State* state);
int tolua_page_wait_open(lua_State* state);
int tolua_reading_open(lua_State* state);
int tolua_choice_open(lua_State* state);
int tolua_program_open(lua_State* state);
int tolua_web_open(lua_State* state);
int tolua_variable_open(lua_State* state);
int tolua_global_variable_open(lua_State* state);
int tolua_flow_open(lua_State* state);
int tolua_message_look_open(lua_State* state);
int tolua_window_open(lua_State* state);
int tolua_text_metric_open(lua_State* state);
int tolua_user_icon_open(lua_State* state);
int tolua_settings_open(lua_State* state);
int tolua_import_open(lua_State* state);
int tolua_item_open(lua_State* state);
int tolua_link_open(lua_State* state);
int tolua_object_open(lua_State* state);
int tolua_page_animation_open(lua_State* state);
int tolua_stand_open(lua_State* state);
int tolua_model_open(lua_State* state);
int tolua_random_open(lua_State* state);

namespace {

// The list is built on first use, so a family can be added even from another file's static
// initialiser, before this file's own globals would be ready.
std::vector<tovrane::script::BindingFamilyOpen>& AddedFamilies() {
  static std::vector<tovrane::script::BindingFamilyOpen> families;
  return families;
}

// Sign 0, all eleven exponent bits set and the top mantissa bit set: a quiet NaN as an IEEE
// double.
constexpr std::uint64_t kQuietNaNBits = 0x7FF8000000000000ull;

int get_QuietNaN(lua_State* state) {
  tolua_pushnumber(state, std::bit_cast<double>(kQuietNaNBits));
  return 1;
}

void RegisterConstants(lua_State* state) {
  using namespace tovrane::script;
  static constexpr struct {
    const char* name;
    int value;
  } constants[] = {{"EFFTEST_H", EFFTEST_H},     {"EFFRSL_NONE", EFFRSL_NONE}, {"EFFRSL_MENU", EFFRSL_MENU},
                   {"EFFRSL_EVENT", EFFRSL_EVENT}, {"EFFRSL_DEBUG", EFFRSL_DEBUG}, {"TAG_Map", TAG_Map},
                   {"TAG_Player", TAG_Player},   {"TAG_Camera", TAG_Camera}};
  // `tolua_constant` writes into the table on top of the Lua stack, so this works only between
  // `tolua_beginmodule` and `tolua_endmodule`.
  for (const auto& constant : constants) tolua_constant(state, constant.name, constant.value);
}

}  // namespace

int tolua_script_open(lua_State* state) {
  tolua_open(state);
  // Each call makes a metatable for the name and one for its const form. The accessors of
  // `USERICONINF` depend on that pair: they check for "const USERICONINF" when reading and
  // "USERICONINF" when writing.
  tolua_usertype(state, "const");
  tolua_usertype(state, "USERICONINF");
  tolua_usertype(state, "BOOL");
  tolua_module(state, nullptr, 1);
  // The null name stands for the global table, which stays on the stack as the target of the
  // registrations below until `tolua_endmodule` takes it off.
  tolua_beginmodule(state, nullptr);
  tolua_story_open(state);
  tolua_flow_open(state);
  tolua_layer_open(state);
  tolua_voice_open(state);
  tolua_message_open(state);
  tolua_message_look_open(state);
  tolua_message_log_open(state);
  tolua_scene_frame_open(state);
  tolua_page_wait_open(state);
  tolua_reading_open(state);
  tolua_choice_open(state);
  tolua_program_open(state);
  tolua_web_open(state);
  tolua_variable_open(state);
  tolua_global_variable_open(state);
  tolua_window_open(state);
  tolua_text_metric_open(state);
  tolua_user_icon_open(state);
  tolua_settings_open(state);
  tolua_import_open(state);
  tolua_item_open(state);
  tolua_link_open(state);
  tolua_object_open(state);
  tolua_page_animation_open(state);
  tolua_stand_open(state);
  tolua_model_open(state);
  tolua_random_open(state);
  RegisterConstants(state);
  tolua_variable(state, "QuietNaN", tovrane::lua::guarded<get_QuietNaN>, nullptr);
  // This runs while the global table is still open, so added families land beside the module's own
  // entries. An open function must not call `add_binding_family` itself: growing the vector would
  // invalidate this loop's iterators.
  for (const tovrane::script::BindingFamilyOpen open : AddedFamilies()) open(state);
  tolua_endmodule(state);
  return 1;
}

namespace tovrane::script {

void open_script_bindings(lua_State* state) { tolua_script_open(state); }

void add_binding_family(const BindingFamilyOpen open) {
  std::vector<BindingFamilyOpen>& families = AddedFamilies();
  // Null is ignored, and a repeated family keeps its first place: adding A, B, A leaves A, B.
  if (open && std::find(families.begin(), families.end(), open) == families.end()) families.push_back(open);
}

}  // namespace tovrane::script

namespace tovrane::script::test {
// The list lasts as long as the process, so families added by one test would otherwise reach the
// next. States that are already open keep what was bound.
void ClearBindingFamilies() { AddedFamilies().clear(); }
}  // namespace tovrane::script::test
