// Saving and loading whole games in a private user folder: a story engine started as the program
// starts it, with a fixture script "story" whose jump function notes the label it entered and a
// global "load_init" that counts its calls; the game tables changed by a number; the save state,
// the scene and the tables put back around each test.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "data/item/containers/item_tables.h"
#include "data/progress/build_table.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/chance_streams.h"
#include "data/state/tree/game_state_tree.h"
#include "data/state/tables/game_tables.h"
#include "script/engine/script_engine.h"
#include "script/protocol/script_stack.h"
#include "script/save/load_game.h"
#include "script/save/memory_variables.h"
#include "script/save/save_game.h"
#include "script/save/load_markers.h"
#include "script/save/slot_fixture.h"
#include "script/state/scene_state.h"
#include "script/story_start.h"
#include "script/variables/script_variables.h"
#include "data/state/state_fixture.h"
#include "support/lua_chunk.h"

namespace save_test {

inline constexpr const char* kGlobalScript = R"(
function reload() end
function init() end
function initialized(first) end
function load_init() load_init_ran = (load_init_ran or 0) + 1 end
)";
inline constexpr const char* kStoryScript = R"(
function _story_exist_(label) return true end
function _story_jump_(label) entered = label end
function _story_loop_(label) return nil end
)";

class GameSaveTest : public SlotTest {
 protected:
  void SetUp() override {
    SlotTest::SetUp();
    ResetAll();
    WriteLoose("script/_global.scb", kGlobalScript);
    WriteLoose("script/story.scb", kStoryScript);
    tovrane::script::StartStoryEngine();
  }
  void TearDown() override {
    ResetAll();
    SlotTest::TearDown();
  }
  static void ResetAll() {
    tovrane::script::ShutdownScriptEngine();
    tovrane::script::test::ResetInitOnceFlag();
    tovrane::script::test::ClearMemoryVarNames();
    tovrane::script::ResetScriptErrorCount();
    while (tovrane::CProcess* top = tovrane::GetTopProcess()) delete top;
    tovrane::script::test::ResetSaveState();
    tovrane::script::test::ResetLoadMarkers();
    tovrane::script::test::ResetSceneState();
    data_test::GameStateTest::Forget();
  }

  // Every game table holding values made from `k`.
  static void ChangeTables(std::int32_t k) {
    using namespace tovrane::data;
    game_tables_t& tables = game_tables();
    lazy_change(tables.signed_values) = {k, k + 1, -k};
    lazy_change(tables.real_values) = {k * 0.5, -1.25};
    lazy_change(tables.string_values) = {"s" + std::to_string(k), ""};
    lazy_change(tables.player_record) = {k, k + 2, k * 100};
    for (int_set_holder* set : {&tables.player_table, &tables.valet_active, &tables.defeated_kinds, &tables.not_import})
      lazy_change(*set) = {k, k + 7};
    for (int_map_holder* map :
         {&tables.capture_attempts, &tables.valet_youriki, &tables.valet_youriki_rank, &tables.valet_best_exp})
      lazy_change(*map) = {{k, k * 3}};
    lazy_change(tables.shortcuts)[0] = k;
    lazy_change(tables.latest_result) = {k, k + 1, 0, true};
    rdrp_chances_t& chances = lazy_change(rdrp_holder_global());
    chances[0].streak = k;
    chances[1].last = true;
    lazy_change(valet_table_holder())[k].master_id = k + 1;
    lazy_change(build_table_holder())[k] = build_entry_t{};
    for (const item_box box : {item_box::belongings, item_box::storage, item_box::delivery})
      item_table_for_change(box).limit = static_cast<std::uint32_t>(100 + k);
  }
  static std::vector<std::uint8_t> GameState() {
    std::vector<std::uint8_t> tree;
    tovrane::data::write_game_state(tree);
    return tree;
  }
  static void SetVariables(std::int32_t k) {
    using namespace tovrane::script;
    clear_script_vars();
    set_script_var("Count", k);
    script_var_cell("Real") = script_cell_t::from_real(k * 1.5);
    set_script_var("Name" + std::to_string(k), k);
  }

  // Enters "story" at `label` as the only frame.
  static bool EnterStory(const char* label) {
    return tovrane::script::ExecScript(tovrane::script::ScriptPath(u"story"), label);
  }
  static std::string Global(const std::string& name) {
    lua_State* const state = tovrane::script::GetScriptState();
    if (!state) return "<no state>";
    lua_getglobal(state, name.c_str());
    const char* text = lua_tostring(state, -1);
    const std::string value = text ? text : (lua_isnil(state, -1) ? "nil" : "?");
    lua_pop(state, 1);
    return value;
  }
  static bool RunLua(const std::string& source) {
    return test_support::RunChunk(tovrane::script::GetScriptState(), source);
  }

  // A regular image with `title` built from the running game and saved into `slot`.
  static int SaveInto(int slot, const std::u16string& title = u"Title", bool overwrite = true) {
    using namespace tovrane::script;
    const int built = build_save_image(&title, nullptr, false, false, kRegularImage);
    if (built != 0) return built;
    return SaveGameData(kSaveSlotId + static_cast<UINT>(slot), overwrite);
  }
  // How often `text` occurs in the log so far.
  std::size_t LogCount(const std::string& text) const {
    const std::string log = platform::Utf16ToUtf8(Log());
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
  static std::string Text(const std::array<char, 32>& field) { return field.data(); }
  static std::u16string Title(const tovrane::script::save_header_t& header) { return header.title.data(); }
};

}  // namespace save_test
