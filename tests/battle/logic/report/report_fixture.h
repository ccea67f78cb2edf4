// The status reports on fixture tables: the party's player, ally and enemy, a unit whose HP cap
// follows its form, the transformation and disguise records, conditions with display flags,
// battle texts that name their ids, and recording sinks that write each finding as one line.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/report/departures.h"
#include "battle/logic/report/refresh_calls.h"
#include "battle/logic/report/status_compare.h"
#include "battle/logic/report/status_reports.h"
#include "battle/stratum/grid_types.h"
#include "battle/system/running_battle.h"
#include "battle/unit/party_fixture.h"
#include "data/text/bt_text.h"
#include "support/tagged_document.h"

namespace report_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using test_support::FldRecord;
using tovrane::wstring_t;

// Records of the fixture besides the party's.
enum : std::int32_t {
  kCapUnit = 40,     // HP 10; its cap follows the record it shows
  kBigBoss = 41,     // size 2
  kHugeBoss = 42,    // size 3
  kShowsAll = 43,    // byte 0x4B bit 0: every condition's display flags count
  kDisguise = 44,    // an enemy's disguise
  kGrownForm = 45,   // a second form of the cap unit
  kShapeOwn = 46,    // shape 0x21FFFFFF: its own id
  kStone = 47,       // a plain floor object
  kPlainForm = 0x122,
  kSmallForm = 0x123,
  kMiddleForm = 0x124,
  kLargeForm = 0x125,
};

// Conditions of the fixture with display flags (bits 19 to 23 of the word at 0x32).
enum : std::int32_t {
  kMarkedFace = 0x24000004,  // bits 21 and 22: face 2, mark 2
  kFaceOne = 0x24000040,     // bits 20 and 23: face 1, mark 4
  kFaceSeven = 0x24000041,   // bit 19: face 7
  kRoused = 0x24000037,
  kSeizure = 0x24000007,
  kDormant = 0x24000019,
  kTransform = 0x24000011,
  kVeil = 0x24000012,
  kLeave = 0x24000028,
  kView = 0x24000006,
};

// A unit whose HP cap is set by the record it shows and that keeps an enemy's veil bit as the
// enemy classes do.
class CapUnit : public unit_test::TestUnit {
 public:
  using TestUnit::TestUnit;
  double natural_max_hp() const override { return cap; }
  double max_hp() const override { return std::max(1.0, cap); }
  bool set_form(const tovrane::info::unitinf_t* record, bool veiled, bool resized, std::int32_t transformed) override {
    bool changed = unit_t::set_form(record, veiled, resized, transformed);
    const bool shown = (type & unit::type_bits::enemy_second_form) != 0;
    if ((type & unit::type_bits::enemy_mask) != 0 && shown != veiled) {
      type ^= unit::type_bits::enemy_second_form;
      changed = true;
    }
    if (!changed) return false;
    ++forms;
    if (const auto at = caps.find(record != nullptr ? record->id() : 0); at != caps.end()) cap = at->second;
    return true;
  }
  double cap = 10.0;
  std::map<std::int32_t, double> caps;  // the cap each record gives
  int forms = 0;
};

inline std::string Narrow(const wstring_t& text) {
  if (text.empty()) return "";
  const tovrane::u8string_t utf8 = tovrane::wstring_to_u8string(text);
  return utf8.empty() ? "" : std::string(reinterpret_cast<const char*>(utf8.c_str()));
}

// Every finding written as one line.
struct SinkRecorder {
  logic::status_sinks_t Sinks() {
    logic::status_sinks_t sinks;
    sinks.removal_line = [this](const wstring_t& text, logic::CL_TIMING timing, bool flagged) {
      Add("removal " + Narrow(text) + " " + std::to_string(timing) + " " + std::to_string(flagged));
    };
    sinks.spare = [this](bool) { Add("spare"); };
    sinks.figure_change = [this](std::int32_t shape, float veil, float size, bool veiled, bool quiet,
                                 std::int32_t marker, const logic::status_footer_t& footer) {
      char buffer[200];
      std::snprintf(buffer, sizeof buffer, "figure %d %g %g %d %d %d [%s] %g %g %d", shape, veil, size, veiled, quiet,
                    marker, Narrow(footer.text).c_str(), footer.hp, footer.max, footer.pinch);
      Add(buffer);
    };
    sinks.view_change = [this](bool now) { Add("view " + std::to_string(now)); };
    sinks.hug_change = [this](unit::unit_t& partner, bool ended) {
      Add("hug " + std::to_string(partner.id) + " " + std::to_string(ended));
    };
    sinks.aura_change = [this](bool on) { Add("aura " + std::to_string(on)); };
    sinks.departure = [this] {
      Add("departure");
      return departs;
    };
    sinks.status_line = [this](const wstring_t& text) { Add("line " + Narrow(text)); };
    sinks.face_change = [this](tovrane::puppet::face_id face) { Add("face " + std::to_string(face)); };
    sinks.passive_mark = [this](std::int32_t mark, bool on) {
      Add("mark " + std::to_string(mark) + " " + std::to_string(on));
    };
    sinks.condition_icons = [this](bool dormant) { Add("icons " + std::to_string(dormant)); };
    return sinks;
  }
  void Add(std::string line) { lines.push_back(std::move(line)); }

  std::vector<std::string> lines;
  bool departs = false;
};

inline std::string LineTextBytes() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("0").OpenObject();  // the names of floor bits 0x08 and 0x10
  text.Key("302").String("traps");
  text.Key("303").String("snares");
  text.Close();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(unit_test::kAlly)).String("Aide");
  text.Key(std::to_string(unit_test::kEnemy)).String("Ogre");
  text.Key(std::to_string(kCapUnit)).String("Imp");
  text.Key(std::to_string(kShowsAll)).String("Imp");
  text.Key(std::to_string(kDisguise)).String("Rock");
  text.Key(std::to_string(kStone)).String("Stone");
  text.Key(std::to_string(kPlainForm)).String("Beast");
  text.Close();
  text.Key("2").OpenObject();
  const std::map<std::int32_t, const char*> lines = {
      {0x15, "<unit> wears off"}, {0x17, "<unit> calms"},      {0x18, "<unit> is gone"},
      {0x1B, "<unit> ends 1B"},   {0x24, "<unit> ends 24"},    {0x2A, "<unit> sees again"},
      {0x32, "<unit> ends 32"},   {0x4F, "<unit> turns back"}, {0x54, "<unit> rouses"},
      {0x9F, "<unit> lets go"},   {0xA0, "<unit> drops"},      {0x125, "<str> faded"},
  };
  for (const auto& [id, line] : lines) text.Key(std::to_string(id)).String(line);
  text.Close();
  return text.Bytes();
}

class ReportTest : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    WriteLoose("data/btText.dat", LineTextBytes());
    tovrane::invalidate_bt_text();
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(unit_test::kHero, 100.0f).Set(4, 501).Set(8, 0x21FFFFFF), UnitRecord(unit_test::kAlly, 80.0f),
        UnitRecord(unit_test::kEnemy, 100.0f).Set(8, 3000), UnitRecord(kCapUnit, 10.0f).Set(8, 4000),
        UnitRecord(kBigBoss, 100.0f).Set(16, 2), UnitRecord(kHugeBoss, 100.0f).Set(16, 3),
        UnitRecord(kShowsAll, 10.0f).Set<std::uint8_t>(0x4B, 0x01), UnitRecord(kDisguise, 10.0f).Set(8, 5000),
        UnitRecord(kGrownForm, 10.0f).Set(8, 4500), UnitRecord(kShapeOwn, 10.0f).Set(8, 0x21FFFFFF), UnitRecord(kStone, 1.0f).Set(12, 1),
        UnitRecord(kPlainForm, 10.0f).Set(8, 6000), UnitRecord(kSmallForm, 10.0f).Set(8, 6100),
        UnitRecord(kMiddleForm, 10.0f).Set(8, 6200), UnitRecord(kLargeForm, 10.0f).Set(8, 6300)}));
    WriteTable("btCondition", test_support::Fld1(54, {
        Flags(kMarkedFace, (1u << 21) | (1u << 22)), Flags(kFaceOne, (1u << 20) | (1u << 23)),
        Flags(kFaceSeven, 1u << 19), Flags(0x24000010, 0), Flags(kRoused, 0), Flags(kSeizure, 0),
        Flags(kVeil, 0)}));
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(0x24000035, 0x9F, 0).Set(32, 0.75f), Passive(0x24000035, 0x9F, 0).Set(32, 0.6f),
        Passive(0x24000035, 0x9E, 0).Set(32, 0.1f)}));
    saved_width_ = tovrane::stratum::grid_width;
    saved_height_ = tovrane::stratum::grid_height;
    tovrane::stratum::grid_width = 16;
    tovrane::stratum::grid_height = 16;
    system.order_sequence = 7;
    tovrane::battle::set_running_battle(&system);
  }
  void TearDown() override {
    tovrane::battle::set_running_battle(nullptr);
    tovrane::stratum::grid_width = saved_width_;
    tovrane::stratum::grid_height = saved_height_;
    logic::departure_handlers() = logic::default_departure_handlers();
    logic::status_refresh_hooks() = {};
    tovrane::invalidate_bt_text();
    PartyTest::TearDown();
  }

  static FldRecord Flags(std::int32_t id, std::uint32_t flags) { return FldRecord(54).Set(0, id).Set(0x32, flags); }

  // A cap unit of the record and kind word, with HP `hp`, in the unit map.
  std::shared_ptr<CapUnit> Capped(std::uint32_t type = 0x100, std::int32_t master = kCapUnit, double hp = 10.0) {
    auto made = std::make_shared<CapUnit>(Record(master, type));
    made->hp = hp;
    system.units[made->id] = made;
    return made;
  }

  // The unit's condition ids as a caller takes them: sorted, each once.
  static logic::condition_ids Ids(const unit::unit_t& target) {
    logic::condition_ids ids;
    for (const auto& entry : target.copy_conditions()) ids.push_back(entry.condition_id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
  }

  // The findings of one comparison.
  std::vector<std::string> Compare(unit::unit_t& target, const logic::condition_ids& before,
                                   const logic::condition_ids& after, const logic::condition_id_set& excluded = {},
                                   std::int32_t expiry = 0) {
    recorder.lines.clear();
    logic::status_sinks_t sinks = recorder.Sinks();
    logic::update_unit_status(target, before, after, excluded, 0, expiry, sinks);
    return recorder.lines;
  }

  SinkRecorder recorder;

 private:
  std::int32_t saved_width_ = 0;
  std::int32_t saved_height_ = 0;
};

}  // namespace report_test
