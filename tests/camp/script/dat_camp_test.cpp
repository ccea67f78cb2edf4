// `_DAT_Camp` as the story's scripts call it through the script engine: each kind's facility,
// the shop list from a table or one number, the barn's name, kinds that open nothing, a second
// camp refused while one runs, and the group registered once per Lua state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "camp/camp_fixture.h"
#include "camp/script/battle_functions.h"
#include "core/lua/full_userdata.h"
#include "data/info/shop_records.h"
#include "gui/widget/frame_boxes.h"
#include "platform/kernel/strings.h"
#include "script/engine/script_engine.h"
#include "script/scene/frame/scene_frame.h"
#include "script/variables/script_variables.h"
#include "support/fld_writer.h"
#include "support/lua_chunk.h"
#include "support/temp_home.h"
#include "tlib/files/archive.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"

namespace dat_camp_test {
namespace {

using camp_test::CampTest;
using test_support::Fld1;
using test_support::FldRecord;
using tovrane::camp::system_t;

// Opens camps through _DAT_Camp in the script engine and looks at the facility that results. SetUp
// writes small goods tables into a temporary program folder, sets the registrar and starts the
// engine, which calls it. Evaluate runs an expression, Running finds the open camp's facility by
// its type, and GoodsIds lists a shop's goods. A camp stays open until its process is released, so
// a test that opens several ends each one before the next.
constexpr std::int32_t kGood3 = 0x02000030, kGood5 = 0x02000050, kExchange4 = 0x02000040;

class DatCampTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    saved_switch_ = tovrane::widget::frame_variant_switch;
    std::filesystem::create_directories(Program() / "data");
    tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(Program().string()) + u"/");
    tovrane::files::test::SetLanguageFolder(u"lang_ja-JP");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    WriteTable("btUnit", Fld1(76, {FldRecord(76).Set(0, kGood3), FldRecord(76).Set(0, kExchange4),
                                   FldRecord(76).Set(0, kGood5)}));
    // Number 4 stands in the shop table and in the exchange table with different goods, so the
    // goods found show which of the two was read.
    WriteTable("btShop", Fld1(20, {FldRecord(20).Set(0, 3).Set(4, kGood3), FldRecord(20).Set(0, 5).Set(4, kGood5),
                                   FldRecord(20).Set(0, 4).Set(4, kGood5)}));
    WriteTable("btExchange", Fld1(20, {FldRecord(20).Set(0, 4).Set(4, kExchange4)}));
    // Drops tables loaded earlier, so that the next lookup reads the files just written.
    ResetTables();
    // Has to be set before the engine starts, since starting it creates the Lua state and
    // registers the group. The function captures this fixture, which is why TearDown replaces it
    // with an empty one.
    tovrane::script::set_battle_group_registrar([this](lua_State* state) {
      ++registrations;
      tovrane::camp::register_battle_functions(state);
    });
    tovrane::script::InitScriptEngine();
  }
  void TearDown() override {
    // The camp ends while the script engine that opened it still exists. The once-flag is reset
    // after the shutdown so that the next test can start the engine again.
    if (auto* body = CampBody()) body->Release();
    tovrane::script::ShutdownScriptEngine();
    tovrane::script::test::ResetInitOnceFlag();
    tovrane::script::set_battle_group_registrar({});
    tovrane::widget::frame_variant_switch = saved_switch_;
    ResetTables();
    tovrane::files::test::ResetArchives();
    tovrane::files::test::SetProgramFolder(u"");
    tovrane::files::test::SetLanguageFolder(u"");
    CampTest::TearDown();
    tovrane::script::clear_script_vars();
  }

  std::filesystem::path Program() const { return home_.path() / "program"; }
  void WriteTable(const std::string& name, const test_support::FldFile& file) const {
    // Binary mode keeps a byte of value 10 from being expanded on Windows. The stream is a
    // temporary, so the file is closed and complete when the statement ends.
    std::ofstream(Program() / "data" / (name + ".dat"), std::ios::binary) << file.Bytes();
  }
  static void ResetTables() {
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    tovrane::master_table<tovrane::info::shopinf_t>().reset();
    tovrane::master_table<tovrane::info::exchangeinf_t>().reset();
  }

  // The chunk's value as text, or "error: " and the message.
  static std::string Evaluate(const std::string& expression) {
    return test_support::EvaluateChunk(tovrane::script::GetScriptState(), expression);
  }

  template <class Facility>
  static Facility* Running() {
    // Gives null if no camp runs or if its facility is of another type. The result is a raw
    // pointer into the camp, and the system is not kept alive by it, so it must not be used after
    // EndCamp.
    const std::shared_ptr<system_t> system = tovrane::camp::current_camp_system();
    return system && CampBody() ? dynamic_cast<Facility*>(system->facility.get()) : nullptr;
  }
  static std::vector<std::int32_t> GoodsIds(const tovrane::camp::shop_t& shop) {
    std::vector<std::int32_t> ids;
    for (const tovrane::info::unitinf_t* unit : shop.goods.units) ids.push_back(unit->id());
    return ids;
  }
  static void EndCamp() {
    if (auto* body = CampBody()) body->Release();
  }

  test_support::TempHome home_;
  int registrations = 0;
  std::uint8_t saved_switch_ = 0;
};

TEST_F(DatCampTest, ASellingShopTakesTheTablesNumbersAndSkipsTheRest) {
  // 3 gives the first goods and '5' is converted to a number. 'x' cannot be converted and is
  // passed over without ending the list.
  EXPECT_EQ(Evaluate("_DAT_Camp(2, {3, 'x', '5'})"), "true") << "a numeric string counts";
  const tovrane::camp::shop_t* const shop = Running<tovrane::camp::shop_t>();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->mode, 0);
  EXPECT_EQ(GoodsIds(*shop), (std::vector<std::int32_t>{kGood3, kGood5}));
  EXPECT_EQ(shop->opened_by_script, 1);
  EXPECT_EQ(shop->over_script, 0);
}

TEST_F(DatCampTest, AnExchangeTakesOneNumber) {
  EXPECT_EQ(Evaluate("_DAT_Camp(6, 4)"), "true");
  const tovrane::camp::shop_t* const shop = Running<tovrane::camp::shop_t>();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->mode, 2);
  EXPECT_EQ(shop->money_mode, 2);
  // Shop 4 would have listed kGood5, so this id proves that kind 6 reads the exchange table.
  EXPECT_EQ(GoodsIds(*shop), (std::vector<std::int32_t>{kExchange4}));
}

TEST_F(DatCampTest, UnfitShopNumbersCountAsAbsent) {
  // NaN, both infinite or far too large values and the negative one have no 32-bit form. They are
  // skipped one by one, and the 3 behind them still counts.
  EXPECT_EQ(Evaluate("_DAT_Camp(2, {0/0, 2^40, -2^40, 1/0, 3})"), "true");
  const tovrane::camp::shop_t* const shop = Running<tovrane::camp::shop_t>();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(GoodsIds(*shop), (std::vector<std::int32_t>{kGood3}));
  EXPECT_EQ(shop->goods.extra_limit, 0);
  // The next call would be refused while this camp runs. The shop pointer above is not used from
  // here on.
  EndCamp();
  EXPECT_EQ(Evaluate("_DAT_Camp(2, setmetatable({}, {__index = function() error('no') end, __len = function() error('no') end}))"),
            "true") << "a table's metatable neither raises nor runs";
}

TEST_F(DatCampTest, TheBarnTakesItsNameFromAString) {
  EXPECT_EQ(Evaluate("_DAT_Camp(7)"), "true");
  const tovrane::camp::barn_t* barn = Running<tovrane::camp::barn_t>();
  ASSERT_NE(barn, nullptr);
  EXPECT_TRUE(barn->bg_name().empty());
  EndCamp();
  // The escapes are decimal: 227, 129, 130 are the bytes E3 81 82, the UTF-8 form of U+3042. The
  // name therefore has to be converted from UTF-8 to UTF-16 on its way to the barn.
  EXPECT_EQ(Evaluate("_DAT_Camp(7, 'barn_\\227\\129\\130')"), "true");
  barn = Running<tovrane::camp::barn_t>();
  ASSERT_NE(barn, nullptr);
  EXPECT_EQ(barn->bg_name(), tovrane::to_basic_string_t(u"barn_\u3042"));
  EndCamp();
  // A table is no name. The barn still opens, with the same empty name as without an argument.
  EXPECT_EQ(Evaluate("_DAT_Camp(7, {})"), "true");
  ASSERT_NE(Running<tovrane::camp::barn_t>(), nullptr);
  EXPECT_TRUE(Running<tovrane::camp::barn_t>()->bg_name().empty());
}

TEST_F(DatCampTest, EachKindOpensItsFacility) {
  EXPECT_EQ(Evaluate("_DAT_Camp(1)"), "true");
  const tovrane::camp::camp_t* const camp = Running<tovrane::camp::camp_t>();
  ASSERT_NE(camp, nullptr);
  EXPECT_EQ(camp->opened_by_script, 1);
  // A camp of kind 1 is marked as lying over the script, unlike the selling shop above, where this
  // is 0.
  EXPECT_EQ(camp->over_script, 1);
  EndCamp();
  EXPECT_EQ(Evaluate("_DAT_Camp(3)"), "true");
  EXPECT_NE(Running<tovrane::camp::refinery_t>(), nullptr);
  EndCamp();
  EXPECT_EQ(tovrane::script::get_script_var("Result"), 0);
  EXPECT_EQ(Evaluate("_DAT_Camp(4)"), "true");
  EXPECT_NE(Running<tovrane::camp::storage_t>(), nullptr);
  EndCamp();
  EXPECT_EQ(Evaluate("_DAT_Camp(5)"), "true");
  EXPECT_NE(Running<tovrane::camp::delivery_t>(), nullptr);
}

TEST_F(DatCampTest, OtherKindsOpenNothing) {
  // 2^32 + 1 would turn into 1 if it were cut to 32 bits, and would then open a camp. The other
  // calls cover a missing kind, numbers outside 1 to 7, NaN and values that are not numbers.
  for (const char* call : {"_DAT_Camp()", "_DAT_Camp(0)", "_DAT_Camp(8)", "_DAT_Camp(-1)", "_DAT_Camp(0/0)",
                           "_DAT_Camp(2^32 + 1)", "_DAT_Camp('x')", "_DAT_Camp(true)"}) {
    EXPECT_EQ(Evaluate(call), "false") << call;
    EXPECT_EQ(CampBody(), nullptr) << call;
  }
  // Counts the results: the call gives back exactly one value, even for an unknown kind with
  // surplus arguments.
  EXPECT_EQ(Evaluate("select('#', _DAT_Camp(99, 1, 2, 3))"), "1");
}

TEST_F(DatCampTest, ASecondCampWhileOneRunsIsRefusedAndTheFirstIsUntouched) {
  ASSERT_EQ(Evaluate("_DAT_Camp(1)"), "true");
  const std::shared_ptr<system_t> first = tovrane::camp::current_camp_system();
  tovrane::camp::facilitator_t* const first_facility = first->facility.get();
  tovrane::CProcess* const body = CampBody();
  // 77 is a marker. It shows that the refused call below writes the result variable, and that the
  // 0 was not simply left from before.
  tovrane::script::set_script_var("Result", 77);
  EXPECT_EQ(Evaluate("_DAT_Camp(1)"), "false");
  EXPECT_EQ(tovrane::script::get_script_var("Result"), 0) << "the refused camp of the script leaves its result";
  EXPECT_EQ(tovrane::camp::current_camp_system(), first);
  EXPECT_EQ(first->facility.get(), first_facility);
  // The same process, still alive, together with the same system and facility shows that the
  // refusal came before anything of the first camp was replaced.
  EXPECT_EQ(CampBody(), body);
  EXPECT_EQ(body->alive, 1);
  EXPECT_EQ(Evaluate("_DAT_Camp(2, 3)"), "false");
}

// A story process under the camp: counts its advances and the step hold it saw.
class story_behind_t : public tovrane::CProcess {
 public:
  // Constructing the process puts it on the process stack, so the story has to exist before the
  // camp opens to lie beneath it.
  story_behind_t() : CProcess("Script") {}
  int advance(double) override {
    ++advances;
    // The hold is sampled during the advance, because it is back at 0 once the camp's own advance
    // has returned.
    held += tovrane::script::script_step_hold != 0 ? 1 : 0;
    return 1;
  }
  int advances = 0;
  int held = 0;
};

TEST_F(DatCampTest, TheScriptsCampOpensOverTheStoryWhichMovesWithoutStepping) {
  story_behind_t story;
  ASSERT_EQ(Evaluate("_DAT_Camp(1)"), "true");
  std::vector<std::string> names;
  for (const tovrane::CProcess* process : tovrane::ProcessStack()) names.push_back(process->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Script", "Camp"}));
  // Just the camp's process is advanced here. The story's three advances therefore come from the
  // camp passing each frame on to the process beneath it.
  for (int frame = 0; frame < 3; ++frame) CampBody()->advance(1.0 / 60.0);
  EXPECT_EQ(story.advances, 3) << "the quay keeps moving behind the camp";
  EXPECT_EQ(story.held, 3) << "while its script takes no step";
  EXPECT_EQ(tovrane::script::script_step_hold, 0);
}

TEST_F(DatCampTest, TheGroupIsRegisteredOncePerLuaState) {
  EXPECT_EQ(registrations, 1);
  EXPECT_EQ(Evaluate("type(_DAT_Camp)"), "function");
  // Binds under the key that the battle group already used in this Lua state. The function is not
  // run, so the count stays at 1.
  tovrane::bind_to_global_for_lua(tovrane::script::GetScriptState(), "_tovrane::bind_to_global_for_lua",
                                  [this](lua_State*) { ++registrations; });
  EXPECT_EQ(registrations, 1);
  // A restart brings a new Lua state without that key, so the registrar runs a second time and the
  // functions are there again.
  tovrane::script::ShutdownScriptEngine();
  tovrane::script::InitScriptEngine();
  EXPECT_EQ(registrations, 2);
  EXPECT_EQ(Evaluate("type(BTL_TryAddValetYourikiRank)"), "function");
}

}  // namespace
}  // namespace dat_camp_test
