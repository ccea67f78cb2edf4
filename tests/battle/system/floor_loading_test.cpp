// Floor loading on fixture floor and field tables with a recording stage set-up: the build each
// floor type chooses, the loaded floor's record, a second load, a missing floor record, the
// weather roll, the stage set-up's arguments and the 3D mode, and the raw-stratum reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "battle/stratum/floor.h"
#include "battle/stratum/hand_map.h"
#include "battle/system/floor_keys.h"
#include "battle/system/floor_loading.h"
#include "battle/system/floor_weather.h"
#include "battle/unit/unit_fixture.h"
#include "core/scene3d/scene3d_fakes.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/value_stores.h"
#include "data/stratum/room_records.h"
#include "support/tagged_document.h"

namespace floor_loading_test {

namespace battle = tovrane::battle;
namespace data = tovrane::data;
using test_support::FldRecord;

constexpr std::int32_t kStage = 0x25100001;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A field table row: the stage name, its rain and snow chances, its flag byte (bit 0 the stage
// mode, bit 3 the rain flag), its switch byte (bit 6 no boss weather) and its size switches.
struct FieldRow {
  const char* name;
  float rain = 0.0f, snow = 0.0f;
  std::uint8_t flags = 0, switches = 0, sizes = 0;
};

FldRecord FieldRecord(const FieldRow& row) {
  FldRecord record(44);
  char name[16] = {};
  std::strncpy(name, row.name, sizeof name - 1);
  for (std::size_t i = 0; i < sizeof name; ++i) record.Set<char>(4 + i, name[i]);
  return record.Set(28, row.rain).Set(32, row.snow).Set(40, row.flags).Set(42, row.switches).Set(43, row.sizes);
}

// A floor record: its floor word (number, type, flags), the layout key or size, the stage name
// and byte 156.
FldRecord FloorRecord(std::int32_t serial, std::uint32_t word, std::int32_t layout, const char* stage,
                      std::uint8_t modify = 0) {
  FldRecord record(160);
  record.Set(0, serial).Set(4, serial % 100).Set(8, kStage).Set(12, word).Set(16, layout).Set<std::uint8_t>(156, modify);
  for (std::size_t i = 0; stage[i] != '\0' && i < 16; ++i) record.Set<char>(20 + i, stage[i]);
  return record;
}

constexpr std::uint32_t Word(std::uint32_t number, std::uint32_t type, std::uint32_t flags = 0) {
  return number | (type << 16) | (flags << 24);
}
constexpr std::int32_t Size(std::int16_t width, std::int16_t height) {
  return static_cast<std::int32_t>(static_cast<std::uint16_t>(width) | (std::uint32_t{static_cast<std::uint16_t>(height)} << 16));
}

std::string Narrow(const std::u8string& text) { return std::string(text.begin(), text.end()); }

struct StageCall {
  std::vector<std::uint32_t> seed;
  std::int32_t variant;
  std::string name;
  bool flag;
};

class FloorLoading : public unit_test::UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    saved_random_ = global_xorshift128();
    ResetFieldTables();
    system.floor_seed = {11, 22, 33, 44};
    battle::test::set_stage_setup([this](battle::system_t&, const battle::stage_request_t& request) {
      calls.push_back({{request.seed.x, request.seed.y, request.seed.z, request.seed.w},
                       request.variant,
                       std::string(request.stage_name),
                       request.flag});
      request.floor.field.bytes[40] = stage_field_flags;
      return true;
    });
    WriteTable("btField", test_support::Fld1(44, {FieldRecord({""}), FieldRecord({"PLAIN"}),
                                                  FieldRecord({"SNOWY", 0.25f, 0.5f}),
                                                  FieldRecord({"RAINY", 0.5f, 0.0f, 0x08}),
                                                  FieldRecord({"SWITCHED", 0.0f, 0.0f, 0, 0, 0x05}),
                                                  FieldRecord({"CALM", 0.9f, 0.9f, 0, 0x40}),
                                                  FieldRecord({"NAN", kNaN, kNaN})}));
  }
  void TearDown() override {
    battle::test::set_stage_setup({});
    system_owner.reset();
    ResetFieldTables();
    data::discard_battle_state();
    for (std::uint32_t n = 0; n < 40; ++n) data::set_ivalue(n, 0);
    global_xorshift128() = saved_random_;
    UnitTest::TearDown();
  }
  static void ResetFieldTables() {
    tovrane::master_table<tovrane::stratum::fieldinf_t>().reset();
    tovrane::master_table<tovrane::stratum::roominf_t>().reset();
    tovrane::stratum::reset_field_default();
  }
  // A configuration up to the last given entry: the floor sizes' entries not given are empty
  // (read as their defaults), every other entry 0.
  void WriteSparseEntries(const std::map<int, double>& entries) const {
    const int count = entries.empty() ? 0 : entries.rbegin()->first + 1;
    WriteConfig(count, [&](test_support::TaggedDocument& doc, int id) {
      const auto at = entries.find(id);
      if (at != entries.end()) {
        doc.Signed(static_cast<std::int32_t>(at->second));
      } else if ((id >= 91 && id <= 94) || id >= 237) {
        doc.Null();
      } else {
        doc.Signed(0);
      }
    });
  }
  void WriteFloors(const std::vector<FldRecord>& floors) { WriteTable("btFloorZerin", test_support::Fld1(160, floors)); }
  // The game's variables of a floor as the floor keys leave them.
  void Enter(std::int32_t serial, std::uint32_t word) {
    data::set_ivalue(battle::layout_key_variable, static_cast<std::int32_t>(word));
    data::set_ivalue(battle::floor_serial_variable, serial);
    data::set_ivalue(battle::floor_level_variable, serial % 100);
  }

  test_support::GridGlobalsGuard grid_;
  fake_field_scene_t field_scene_;
  xorshift128_t saved_random_{};
  std::vector<StageCall> calls;
  std::uint8_t stage_field_flags = 0;
};

struct BuildCase {
  const char* name;
  std::uint32_t word;
  std::int32_t layout;
  const char* stage;
  std::map<int, double> entries;
  std::int32_t width, height;  // the floor keys' size
  std::int32_t kind;           // the raw-stratum record's kind
};

class FloorTypes : public FloorLoading, public testing::WithParamInterface<BuildCase> {};

TEST_P(FloorTypes, BuildTheFloorTheirTypeChooses) {
  const BuildCase& row = GetParam();
  WriteFloors({FloorRecord(101, row.word, row.layout, row.stage)});
  WriteSparseEntries(row.entries);
  Enter(101, row.word);
  ASSERT_TRUE(system.load_stratum(false));
  EXPECT_EQ(system.floor_mode.width, row.width);
  EXPECT_EQ(system.floor_mode.height, row.height);
  ASSERT_NE(system.floor.floor, nullptr);
  ASSERT_NE(system.raw_stratum, nullptr);
  const battle::raw_stratum_t& record = *system.raw_stratum;
  EXPECT_EQ(record.type, row.kind);
  EXPECT_EQ(record.ver, 2);
  EXPECT_EQ(Narrow(record.name), row.stage);
  if (row.kind == 2) {
    EXPECT_EQ(record.x(), row.width);
    EXPECT_EQ(record.z(), row.height);
    // One room of the size inside a border of 2 cells (3 below).
    EXPECT_EQ(system.floor.floor->tipW, row.width + 4);
    EXPECT_EQ(system.floor.floor->tipH, row.height + 5);
  } else {
    EXPECT_EQ(record.rank, row.layout);
  }
  EXPECT_EQ(system.floor_params.record, system.floor_mode.record);
  ASSERT_EQ(calls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FloorTypes,
    testing::Values(
        BuildCase{"RestWithoutEntries", Word(3, battle::floor_rest), 0, "PLAIN", {}, 5, 5, 2},
        BuildCase{"RestWithEntries", Word(3, battle::floor_rest), 0, "PLAIN", {{91, 7}, {92, 6}}, 7, 6, 2},
        BuildCase{"Rescue", Word(3, battle::floor_rescue), 0, "PLAIN", {}, 9, 9, 2},
        // Switches 0 and 2: entries 237 and 238, then 241 (present) and 242 (absent: 238's value).
        BuildCase{"BossSwitches", Word(9, battle::floor_boss), 0, "SWITCHED", {{237, 11}, {238, 12}, {241, 13}},
                  13, 12, 2},
        BuildCase{"BossSwitchesWithoutEntries", Word(9, battle::floor_boss), 0, "SWITCHED", {}, 9, 9, 2},
        BuildCase{"BossSized", Word(9, battle::floor_boss), Size(8, 7), "PLAIN", {}, 8, 7, 2},
        // Height 0: the room table's fixed size (21 x 15 without a room record).
        BuildCase{"BossFixed", Word(9, battle::floor_boss), 4, "PLAIN", {}, 21, 15, 1},
        BuildCase{"NormalSized", Word(2, battle::floor_normal, 0x20), Size(7, 6), "PLAIN", {}, 7, 6, 2},
        BuildCase{"NormalSizedWithoutHeight", Word(2, battle::floor_normal, 0x20), Size(7, 0), "PLAIN", {}, 0, 0, 1},
        BuildCase{"Generated", Word(2, battle::floor_normal), 2, "PLAIN", {}, 0, 0, 1},
        BuildCase{"Monster", Word(2, battle::floor_monster), 2, "PLAIN", {}, 21, 15, 1}),
    [](const testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

TEST_F(FloorLoading, ASecondLoadAnswersFalseAndKeepsTheFirstFloor) {
  WriteFloors({FloorRecord(101, Word(2, battle::floor_normal), 2, "PLAIN")});
  Enter(101, Word(2, battle::floor_normal));
  ASSERT_TRUE(system.load_stratum(true));
  const tovrane::stratum::floor_t* const first = system.floor.floor.get();
  const auto cells = first->map->tips;
  EXPECT_FALSE(system.load_stratum(true));
  EXPECT_EQ(system.floor.floor.get(), first);
  EXPECT_EQ(first->map->tips.size(), cells.size());
  EXPECT_EQ(calls.size(), 1u);  // no stage for the refused build
  EXPECT_FALSE(system.load_sized_stratum(5, 5, "PLAIN", 2, false));
  EXPECT_EQ(system.floor.floor.get(), first);
}

TEST_F(FloorLoading, AMissingFloorRecordAnswersFalseAfterTheWeatherAndThePreloadFlag) {
  WriteFloors({FloorRecord(101, Word(2, battle::floor_normal), 2, "PLAIN")});
  Enter(555, Word(2, battle::floor_normal));
  EXPECT_FALSE(system.load_stratum(false));
  ASSERT_NE(system.floor_weather, nullptr);
  EXPECT_EQ(system.floor_weather->weather, 0);
  EXPECT_TRUE(system.distributer_pending);
  EXPECT_EQ(system.floor.floor, nullptr);
  EXPECT_EQ(system.floor_mode.serial, 555);
  EXPECT_TRUE(calls.empty());

  Enter(555, Word(2, battle::floor_normal, 0x20));  // bit 29: the races are not preloaded
  EXPECT_FALSE(system.load_stratum(false));
  EXPECT_FALSE(system.distributer_pending);
}

TEST_F(FloorLoading, TheStageSetUpRunsOnceWithTheSeedTheVariantTheNameAndTheFlag) {
  WriteFloors({FloorRecord(101, Word(2, battle::floor_rest), 0, "PLAIN")});
  Enter(101, Word(2, battle::floor_rest));
  stage_field_flags = 0x01;
  ASSERT_TRUE(system.load_stratum(true));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].seed, (std::vector<std::uint32_t>{11, 22, 33, 44}));
  EXPECT_EQ(calls[0].variant, 2);
  EXPECT_EQ(calls[0].name, "PLAIN");
  EXPECT_TRUE(calls[0].flag);
  EXPECT_EQ(system.part().mode_word, 5);
  EXPECT_EQ(field_scene_.maps_made, 1);

  // A floor built from a key without a stage name: the set-up gets an empty name; mode 1.
  const std::shared_ptr<battle::system_t> other_owner = battle::test::make_bare_system();
  other_owner->floor_seed = {5, 6, 7, 8};
  stage_field_flags = 0x00;
  ASSERT_TRUE(other_owner->load_raw_stratum(0, 3, {}, 2, false));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].name, "");
  EXPECT_FALSE(calls[1].flag);
  EXPECT_EQ(other_owner->part().mode_word, 1);
  EXPECT_EQ(other_owner->raw_stratum->type, 1);
  EXPECT_EQ(other_owner->raw_stratum->rank, 3);
}

TEST_F(FloorLoading, ALoadEmptiesTheRaceDistributerAndRefusesSizesItsRecordCannotHold) {
  WriteFloors({FloorRecord(101, Word(2, battle::floor_normal), 2, "PLAIN")});
  system.race_distributer = std::make_unique<battle::system_t::race_distributer_t>(system.floor_seed, 1);
  system.race_distributer->entries.push_back({2.0, {}});
  system.race_distributer->prepare();
  ASSERT_EQ(system.race_distributer->hit_rate, 0.1);
  Enter(555, Word(2, battle::floor_normal));
  EXPECT_FALSE(system.load_stratum(false));
  EXPECT_TRUE(system.race_distributer->entries.empty());
  EXPECT_EQ(system.race_distributer->hit_rate, 0.0);

  // 40000 cells across would come back from the record as another floor: nothing is built.
  EXPECT_FALSE(system.load_sized_stratum(40000, 1, "PLAIN", 2, false));
  EXPECT_EQ(system.floor.floor, nullptr);
  ASSERT_NE(system.raw_stratum, nullptr);
  EXPECT_EQ(system.raw_stratum->type, 2);
  EXPECT_TRUE(calls.empty());
}

// ---- The weather ----

class FloorWeather : public FloorLoading {
 protected:
  battle::floor_weather_t Roll(std::int32_t serial, std::uint32_t word, std::int32_t mode = 0) {
    battle::floor_keys_t keys;
    keys.layout_key = word;
    keys.serial = serial;
    keys.mode = mode;
    keys.record = tovrane::info::floorinf_find(serial);
    return battle::roll_floor_weather(keys);
  }
  static std::uint32_t Seen() { return static_cast<std::uint32_t>(data::get_signed(battle::weathers_seen_variable)); }
};

TEST_F(FloorWeather, AWeatherNotSeenYetComesWithAnyPositiveChanceAndSnowIsTriedFirst) {
  WriteFloors({FloorRecord(1, 0, 2, "SNOWY"), FloorRecord(2, 0, 2, "RAINY"), FloorRecord(3, 0, 2, "NAN"),
               FloorRecord(4, 0, 2, "PLAIN")});
  battle::floor_weather_t weather = Roll(1, Word(1, battle::floor_normal));
  EXPECT_EQ(weather.weather, battle::floor_weather_t::snow);
  EXPECT_EQ(weather.flags, battle::floor_weather_t::first_time_flag | battle::floor_weather_t::hunger_flag);
  EXPECT_EQ(Seen(), 1u << 2);  // rain was not tried

  // Rain only (its field record also sets the rain flag of its own).
  weather = Roll(2, Word(1, battle::floor_normal));
  EXPECT_EQ(weather.weather, battle::floor_weather_t::rain);
  EXPECT_EQ(weather.flags, battle::floor_weather_t::first_time_flag | battle::floor_weather_t::rain_flag);
  EXPECT_EQ(Seen(), (1u << 2) | (1u << 1));

  data::set_ivalue(battle::weathers_seen_variable, 0);
  EXPECT_EQ(Roll(3, Word(1, battle::floor_normal)).weather, 0);  // NaN chances count as 0
  EXPECT_EQ(Roll(4, Word(1, battle::floor_normal)).weather, 0);
  EXPECT_EQ(Seen(), 0u);
}

TEST_F(FloorWeather, RestFloorsModeThreeAndNoWeatherFloorsStayDry) {
  WriteFloors({FloorRecord(1, 0, 2, "SNOWY"), FloorRecord(2, 0, 2, "RAINY", 0x04), FloorRecord(3, 0, 2, "CALM")});
  EXPECT_EQ(Roll(1, Word(1, battle::floor_rest)).weather, 0);
  EXPECT_EQ(Roll(1, Word(1, battle::floor_normal), 3).weather, 0);
  const battle::floor_weather_t no_weather = Roll(2, Word(1, battle::floor_normal));
  EXPECT_EQ(no_weather.weather, 0);
  EXPECT_EQ(no_weather.flags, battle::floor_weather_t::rain_flag);  // the field record's own flag still counts
  EXPECT_EQ(Roll(3, Word(1, battle::floor_boss)).weather, 0);       // no weather on this boss floor
  EXPECT_EQ(Seen(), 0u);
  EXPECT_EQ(Roll(3, Word(1, battle::floor_normal)).weather, battle::floor_weather_t::snow);
}

TEST_F(FloorWeather, ABossFloorAlwaysGetsAWeatherOncePositive) {
  WriteFloors({FloorRecord(1, 0, 2, "SNOWY")});
  data::set_ivalue(battle::weathers_seen_variable, 0x6);
  for (int floor = 0; floor < 10; ++floor) {
    const battle::floor_weather_t weather = Roll(1, Word(1, battle::floor_boss));
    EXPECT_EQ(weather.weather, battle::floor_weather_t::snow);
    EXPECT_EQ(weather.flags, battle::floor_weather_t::hunger_flag);
  }
}

TEST_F(FloorWeather, SeenWeathersReplayFromTheFloorStatesSeed) {
  WriteFloors({FloorRecord(1, 0, 2, "SNOWY")});
  for (std::uint32_t word = 8; word < 12; ++word) data::set_ivalue(word, static_cast<std::int32_t>(word * 977));
  const auto rolls = [this] {
    data::discard_battle_state();
    data::set_ivalue(battle::weathers_seen_variable, 0x6);
    std::vector<int> weathers;
    for (int floor = 0; floor < 20; ++floor) weathers.push_back(Roll(1, Word(1, battle::floor_normal)).weather);
    return weathers;
  };
  const std::vector<int> first = rolls();
  EXPECT_EQ(rolls(), first);
  // Snow at 0.5, then rain at 0.25: all three outcomes over twenty floors.
  for (const int weather : {0, 1, 2}) EXPECT_NE(std::count(first.begin(), first.end(), weather), 0) << weather;
}

TEST_F(FloorWeather, TheLoadReplacesTheWeatherAndForgetsTheReferenceFloors) {
  WriteFloors({FloorRecord(101, Word(2, battle::floor_rest), 0, "SNOWY"), FloorRecord(102, 0, 2, "SNOWY")});
  system.reference_floors.item = nullptr;
  system.floor_weather = std::make_unique<battle::floor_weather_t>(battle::floor_weather_t{2, 7});
  Enter(102, Word(2, battle::floor_normal));
  ASSERT_TRUE(system.load_stratum(false));
  ASSERT_NE(system.floor_weather, nullptr);
  EXPECT_EQ(system.floor_weather->weather, battle::floor_weather_t::snow);
  EXPECT_FALSE(system.reference_floors.item.has_value());
}

// ---- The loaded floor's record in a save ----

TEST(RawStratumReader, ReadsWhatTheWriterWrote) {
  for (const std::int32_t type : {1, 2}) {
    battle::raw_stratum_t written{type, 2, 0, u8"grotto\\grotto"};
    if (type == 1) written.rank = 0x10203;
    if (type == 2) written.set_cell(-4, 1000);
    tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
    battle::write_marker(written, writer);
    const std::vector<std::uint8_t> bytes = tovrane::value_writer_take(writer);
    const std::uint8_t* cursor = bytes.data();
    const tovrane::value_node root = tovrane::parse_value(cursor, bytes.data() + bytes.size(), false);
    const battle::raw_stratum_t read = battle::read_raw_stratum(root);
    EXPECT_EQ(read.type, written.type);
    EXPECT_EQ(read.ver, written.ver);
    EXPECT_EQ(read.rank, written.rank);
    EXPECT_EQ(Narrow(read.name), Narrow(written.name));
  }
}

TEST(RawStratumReader, AbsentOrUnfitValuesReadAsTheirDefaults) {
  test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
  doc.Key("type").Signed(2).Key("x").Signed(40000).Key("z").String("7").Key("rank").Signed(9);
  const std::string bytes = doc.Bytes();
  const auto* cursor = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const tovrane::value_node root = tovrane::parse_value(cursor, cursor + bytes.size(), false);
  EXPECT_EQ(battle::read_short_by_key(root, "x", -1), -1);  // outside 16 bits
  EXPECT_EQ(battle::read_short_by_key(root, "z", -1), -1);  // text does not convert
  EXPECT_EQ(battle::read_int_by_key(root, "ver", 5), 5);
  EXPECT_EQ(battle::read_int_by_key(root, "rank", 5), 9);
  const battle::raw_stratum_t read = battle::read_raw_stratum(root);
  EXPECT_EQ(read.type, 2);
  EXPECT_EQ(read.x(), 0);
  EXPECT_EQ(read.z(), 0);
  EXPECT_TRUE(read.name.empty());
}

// ---- The keys ----

TEST(FloorKeyFlags, TypeWordBitsAreLayoutKeyBitsSixteenHigher) {
  EXPECT_EQ(battle::layout_flags_of(battle::type_last), battle::last_flag);
  EXPECT_EQ(battle::layout_flags_of(battle::type_pre_rest), battle::pre_rest_flag);
  EXPECT_EQ(battle::layout_flags_of(battle::type_sized_field), battle::no_race_preload_flag);
  EXPECT_EQ(battle::type_flags_of(battle::pre_boss_flag | battle::no_rest_flag | 0x00030005u),
            battle::type_pre_boss | battle::type_no_rest);
  EXPECT_EQ(battle::floor_type_of(Word(4, battle::floor_boss, 0x3)), battle::floor_boss);
  EXPECT_EQ(battle::floor_number_of(Word(4, battle::floor_boss, 0x3)), 4);
  EXPECT_EQ(battle::with_floor_type(Word(4, battle::floor_boss, 0x3), battle::floor_rest), Word(4, battle::floor_rest, 0x3));
}

}  // namespace floor_loading_test
