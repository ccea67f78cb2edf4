// The capture operations over the effect fixture: a "btCapture" table whose enemy becomes the
// valet kCaught, the lines the capture, join and departure steps write, and readers of the act
// order's lines by moment.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "battle/logic/effect/capture/capture.h"
#include "battle/logic/effect/capture/capture_effects.h"
#include "battle/logic/effect/effect_fixture.h"
#include "data/drop/game_mode.h"
#include "data/info/skill_records.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/global_object.h"
#include "support/fld_writer.h"

namespace capture_test {

namespace battle = tovrane::battle;
namespace data = tovrane::data;
namespace info = tovrane::info;
namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
namespace unit = tovrane::battle::unit;
using logic_test::SkillRow;
using test_support::FldRecord;

// The valet the fixture's enemy joins as, and one more valet a join request may name.
enum : std::int32_t { kCaught = 46, kSuccessor = 47, kGuest = 48 };

// Builds the text file in two groups: "1" maps unit ids to names and "2" maps line ids to texts,
// in which <unit> and <str> are filled in when a line is written. A test that expects a line not
// listed here needs its id added first.
inline std::string CaptureTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(unit_test::kAlly)).String("Aide");
  text.Key(std::to_string(unit_test::kEnemy)).String("Ogre");
  text.Key(std::to_string(kCaught)).String("Pet");
  text.Key(std::to_string(kSuccessor)).String("Heir");
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {0x5D, "<unit> arrives."}, {0x5F, "<unit> cannot be caught."}, {0x62, "<unit> slips away."},
           {0xB7, "<unit> joins."}, {0xDC, "<unit> joins here."}, {0xEE, "<unit> goes back."},
           {0xEF, "<unit> leaves."}, {0xF2, "<unit> is taken."}, {0xF8, "<str> sends <unit>."},
           {0xFE, "<unit> is too strong."}, {0xFF, "No capture here."}}) {
    // Keys are decimal strings, so the id 0x5D is stored under "93".
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

// The capture code works on global state: the game mode, the captured-valets list, the capture
// random stream and the capture table. SetUp puts the first three into a known state and TearDown
// restores the mode, empties the list and drops the table, so that a test does not depend on those
// that ran before it.
class CaptureTest : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    saved_mode_ = data::game_mode_state();
    // The last value permits capture; with an all-zero state the effect only reports that no
    // capture is possible here. The fourth value is the variant flag, which some tests set.
    data::test::set_game_mode_state({0, 0, 0, 0, 0, 1});
    WriteLoose("data/btText.dat", CaptureTexts());
    // Has to follow the write, so that the next text lookup reads the new file and not texts
    // loaded earlier.
    tovrane::invalidate_bt_text();
    data::global_object().captured_valets.clear();
    // A constant state makes the capture rolls the same in each run.
    data::floor_stream_for_change(data::floor_stream::capture).set_state(0x2468ACEu);
    user = Snap(player);
  }
  void TearDown() override {
    data::test::set_game_mode_state(saved_mode_);
    data::global_object().captured_valets.clear();
    tovrane::master_table<info::captureinf_t>().reset();
    // The base class goes last, the reverse of SetUp, so that its own state is still there while
    // this class cleans up.
    EffectTest::TearDown();
  }
  // Gives the three valet ids unit records of their own. Only kGuest also has byte 73 set.
  std::vector<FldRecord> ExtraMasters() const override {
    return {UnitRecord(kCaught, 60.0f), UnitRecord(kSuccessor, 60.0f),
            UnitRecord(kGuest, 60.0f).Set<std::uint8_t>(73, 0x04)};
  }

  // The enemy's capture record: after at most `limit` tries, chances a to b, health factors c
  // (full health) and d (pinch), and the automatic chance.
  void CaptureTable(std::int32_t limit, float a = 0.0f, float b = 0.0f, float automatic = 0.0f) {
    // Writes a table with a single 32-byte row. Both health factors are 1, so health does not
    // change the chance. With the default chances of 0 no roll can succeed, and a capture then
    // comes from the limit alone: a limit of 1 makes the first attempt certain, a limit of 100
    // keeps it out of reach.
    WriteTable("btCapture", test_support::Fld1(32, {FldRecord(32)
                                                        .Set(0, unit_test::kEnemy)
                                                        .Set(4, kCaught)
                                                        .Set(8, limit)
                                                        .Set(12, a)
                                                        .Set(16, b)
                                                        .Set(20, 1.0f)
                                                        .Set(24, 1.0f)
                                                        .Set(28, automatic)}));
    // A table that is already loaded would hide the new file, so it is dropped after each write.
    tovrane::master_table<info::captureinf_t>().reset();
  }

  // The act order's lines as "moment:text", in order.
  std::vector<std::string> AllLines() const {
    // Reads only moments 3, 4, 7 and 8. A line logged at another moment does not appear here, so
    // an empty result does not rule one out.
    std::vector<std::string> lines;
    const auto add = [&lines](int moment, const tovrane::wstring_t& text) {
      const tovrane::u8string_t u8 = tovrane::wstring_to_u8string(text);
      lines.push_back(std::to_string(moment) + ":" + reinterpret_cast<const char*>(u8.c_str()));
    };
    for (const auto& suborder : act_order.suborders) {
      if (const auto* l3 = dynamic_cast<const act::show_log_t<3>*>(suborder.get())) add(3, l3->text);
      if (const auto* l4 = dynamic_cast<const act::show_log_t<4>*>(suborder.get())) add(4, l4->text);
      if (const auto* l7 = dynamic_cast<const act::show_log_t<7>*>(suborder.get())) add(7, l7->text);
      if (const auto* l8 = dynamic_cast<const act::show_log_t<8>*>(suborder.get())) add(8, l8->text);
    }
    return lines;
  }
  // The effect is made from the stored row, not from a temporary one. The skill id is the same for
  // all; the type is what tells the effects apart.
  template <class T>
  std::unique_ptr<T> Make(std::int32_t type) {
    rows_.push_back(SkillRow(0x13000021, type).Row());
    return Effect<T>(rows_.back(), *user);
  }
  // A valet without a counter reads as 0, and the lookup does not create one.
  static std::int32_t Tries(std::int32_t valet) {
    const data::int_map& counters = data::lazy_access(data::game_tables().capture_attempts);
    const auto found = counters.find(valet);
    return found != counters.end() ? found->second : 0;
  }

  // Made from the player at the end of SetUp and passed to each effect as its user.
  std::unique_ptr<logic::status_snapshot_t> user;
  // A deque, because adding a row leaves references to earlier rows valid; a growing vector would
  // move them away from effects still in use.
  std::deque<info::skillinf_t> rows_;
  data::game_mode_state_t saved_mode_;
};

}  // namespace capture_test
