// The controllers on the party fixture: unit services whose controller calls reach the battle
// logic's controllers (as the battle system installs them), a unit that is neither the player's
// nor computer-controlled, and the process clock held at chosen readings.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "battle/logic/controllers/controller_services.h"
#include "battle/unit/party_fixture.h"
#include "platform/kernel/clock.h"
#include "tlib/sys/clock.h"
#include "tlib/sys/random.h"

namespace controller_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using generator64 = tovrane::Xorshift::xorshift_t<64>;

// The recording services with the controllers' own answers to the controller calls.
class ControllerServices : public unit_test::RecordingServices {
 public:
  tovrane::battle::unit_controllers_t make_unit_log(const tovrane::value_node* pc,
                                                    const tovrane::value_node* ai) override {
    return controllers.make_unit_log(pc, ai);
  }
  void write_pc(const logic::pc_t& pc, tovrane::value_writer& array) override { controllers.write_pc(pc, array); }
  void write_ai(const logic::ai_t& ai, tovrane::value_writer& array) override { controllers.write_ai(ai, array); }
  std::shared_ptr<logic::log_t> get_unit_log(unit::unit_t& unit) override { return controllers.get_unit_log(unit); }
  std::shared_ptr<logic::ai_t> get_ai(unit::npc_unit_t& unit) override { return controllers.get_ai(unit); }
  void reseed_controller(unit::npc_unit_t& unit) override { controllers.reseed_controller(unit); }
  void apply_visual_to_actor(unit::object_t& object) override { controllers.apply_visual_to_actor(object); }
  void update_player_actor(unit::player_unit_t& player) override { controllers.update_player_actor(player); }
  std::vector<tovrane::horizontal_t<int>> planned_cells(const unit::npc_unit_t& unit) override {
    return controllers.planned_cells(unit);
  }

  logic::controller_services controllers;
};

// A unit of no side class: neither the player's nor computer-controlled.
class PlainUnit : public unit::unit_t {
 public:
  explicit PlainUnit(const unit::creation_record_t& record) : unit_t(record) {}
  std::int32_t level() const override { return 1; }
  std::int32_t record_level() const override { return 1; }
  std::int32_t best_level() const override { return 1; }
  std::int32_t level_cap() const override { return 1; }
  void set_level(unit::level_change_t& out, std::int32_t) override { out = {}; }
  void gain_experience(unit::level_change_t& out, std::int32_t) override { out = {}; }
  void normalize_experience(bool) override {}
  double hp_raw() const override { return 1.0; }
  bool set_hp_capped(double, bool, double) override { return false; }
  bool set_hp(double, bool) override { return false; }
  void sight(unit::sight_t& out) override { out = {}; }
  void equipment_bonus_for(unit::status_t& out, const unit::status_t&) override { out = {}; }
  void add_equipment_bonus(unit::status_t&, const unit::status_t&) override {}
  std::shared_ptr<const tovrane::data::passive_map> passive_table() override { return nullptr; }
  tovrane::data::condition_passive_map& conditions_for_change() override { return conditions_; }
  const tovrane::data::condition_passive_map* conditions() const override { return &conditions_; }

 private:
  tovrane::data::condition_passive_map conditions_;
};

// The process clock (`GetHighResolutionTime`) on a hand-driven source started past every earlier
// reading; it only moves forward.
class HeldClock {
 public:
  HeldClock() {
    const double last = GetHighResolutionTime();
    const std::int64_t real = platform::ClockNanoseconds();
    clock_.emplace();
    clock_->AdvanceNanoseconds(real + static_cast<std::int64_t>((last + 10.0) * 1e9));
  }
  // Moves the clock on until it reads `seconds` (not before the present reading).
  void ReadAt(double seconds) {
    clock_->AdvanceNanoseconds(std::llround((seconds - GetHighResolutionTime()) * 1e9));
  }
  // The first tenth n, at least one second ahead, with n mod 13 = `residue`; the clock then reads
  // n / 10 + `extra` seconds (below a tenth), so that the restore mix counts n.
  std::uint64_t ReadAtTenth(std::uint64_t residue, double extra = 0.05) {
    auto n = static_cast<std::uint64_t>(GetHighResolutionTime() * 10.0) + 10;
    while (n % 13 != residue) ++n;
    ReadAt(static_cast<double>(n) / 10.0 + extra);
    return n;
  }
  // The unit reseed's milliseconds at the present reading.
  static std::uint32_t Milliseconds() { return static_cast<std::uint32_t>(timeGetTime()); }

 private:
  std::optional<platform::test::ManualClock> clock_;
};

// `generator` advanced `steps` steps.
inline generator64 Advanced(generator64 generator, std::uint64_t steps) {
  generator.discard(steps);
  return generator;
}

class ControllerTest : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    system.services = &controller_services;
    unit::test::reset_reseed_calls();
  }
  void TearDown() override {
    unit::test::reset_reseed_calls();
    PartyTest::TearDown();
  }
  // Before each restore: the reseed count from 0 and the global generator at one state.
  static void ResetRestoreInputs() {
    unit::test::reset_reseed_calls();
    global_xorshift128() = {1, 2, 3, 4};
  }
  std::shared_ptr<PlainUnit> MakePlain() {
    auto plain = std::make_shared<PlainUnit>(Record(unit_test::kHero, 0));
    system.units[plain->id] = plain;
    return plain;
  }

  ControllerServices controller_services;
};

}  // namespace controller_test
