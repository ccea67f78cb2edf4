// The act orders on the presentation rig: the actor tests' looks (1 the lancer model, 2 the walker
// sprite), the HUD's pictures for the cockpit, a "btSingly" table that plays single effect n as
// effect 100 + n, a "btUnit" table of kinds that wait or not for their dead pose, the sound,
// effect and cockpit recorders, and a clock of exact 1/64 s steps that the test's marks read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/act_fixture.h"
#include "battle/act/batch.h"
#include "battle/act/orders/orders.h"
#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/hud_fixture.h"
#include "battle/presentation/callbacks/effect_callbacks.h"
#include "battle/presentation/callbacks/effect_fixture.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/chains/waits.h"
#include "battle/presentation/commands/actor_command.h"
#include "battle/presentation/overlays/footer.h"
#include "battle/presentation/overlays/picture_overlays.h"
#include "battle/unit/unit_fixture.h"
#include "data/info/unit_records.h"
#include "script/variables/script_variables.h"
#include "support/tagged_document.h"

namespace orders_fixture {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using tovrane::gameid::UNIT_ID;
using node_ptr = std::shared_ptr<tovrane::driver::node_t>;

// One step of the rig's clock: a power of two, so that times add up exactly.
inline constexpr double kFrame = 1.0 / 64.0;

// Unit kinds of the "btUnit" table: one that does not wait for its dead pose, one that waits
// with the extra half second, one that waits without it.
enum : std::int32_t { kNoWaitKind = 20, kWaitKind = 21, kShortWaitKind = 22 };

// The effect a single effect record n plays.
constexpr std::int32_t EffectOf(std::int32_t singly) { return 100 + singly; }

// A toppable order whose work is the test's.
class probe_order_t : public act::toppable_t {
 public:
  using work_fn = std::function<void(act::push_handle_t&, ui::interface_t&, const act::push_handle_t&)>;
  explicit probe_order_t(work_fn fn) : act::toppable_t(0), fn(std::move(fn)) {}
  void work(act::push_handle_t& last, ui::interface_t& iface, const act::push_handle_t& after) override {
    fn(last, iface, after);
  }
  work_fn fn;
};

class OrdersTest : public effect_fixture::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    hud_test::CopyShippedHudPictures(program());
    ResetOrderTables();
    WriteLooks();
    std::vector<test_support::FldRecord> singles;
    for (const std::int32_t id : {25, 31, 40, 41, 42, 43, 46, 81, 82}) singles.push_back(effect_fixture::Singly(id, EffectOf(id)));
    WriteSingly(singles);
    WriteUnits();
    Facade();
    tovrane::script::clear_script_vars();
    act::move_pace() = 0;
  }
  void TearDown() override {
    tovrane::script::clear_script_vars();
    act::move_pace() = 0;
    EffectTest::TearDown();
    ResetOrderTables();
  }
  static void ResetOrderTables() {
    tovrane::master_table<tovrane::imageinf_t>().reset();
    tovrane::master_table<tovrane::charcodeinf_t>().reset();
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    tovrane::master_table<tovrane::info::growinf_t>().reset();
    tovrane::btconfig_unload();
  }

  void WriteUnits() const {
    const auto kind = [](std::int32_t id, std::uint8_t byte69, std::uint8_t byte70) {
      return test_support::FldRecord(76).Set(0, id).Set(16, 1).Set(40, 7).Set(44, 100.0f).Set(69, byte69).Set(70, byte70);
    };
    WriteLoose("data/btUnit.dat",
               test_support::Fld1(76, {kind(kNoWaitKind, 0x20, 0x00), kind(kWaitKind, 0x00, 0x04),
                                       kind(kShortWaitKind, 0x20, 0x04)})
                   .Bytes());
    test_support::FldRecord grow(72);
    grow.Set(0, 7);
    WriteLoose("data/btGrow.dat", test_support::Fld1(72, {grow}).Bytes());
  }

  // Puppet definitions in which the walker sprite's "DEAD" lasts `dead` seconds and its "RUN2"
  // `run2` seconds (each a wait on its holder animation); written before any actor is made.
  void WriteWalkerMotions(double dead, double run2) const {
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    doc.Key("S").OpenObject().Key("UNIT\\CH001").OpenObject();
    const auto held = [&doc](const char* name, const char* holder) {
      doc.Key(name).OpenArray().OpenArray().Signed(8).String(holder).Close().Close();
    };
    const auto timed = [&doc](const char* name, double seconds, const char* holder) {
      doc.Key(name).OpenArray().OpenArray().Signed(9).Double(seconds).String(holder).Close().Close();
    };
    held("STAND", "STAND");
    held("RUN", "RUN");
    timed("DEAD", dead, "DAMAGE");
    timed("RUN2", run2, "RUN");
    WriteLoose("data/btPuppet.dat", doc.Bytes());
  }

  ui::interface_t& Iface() { return rig_->facade; }
  ui::implement_t& Impl() { return *rig_->facade.impl; }
  ui::cockpit_t& Cockpit() { return *ui::hud_cockpit(rig_->facade); }
  // The party member's drawers: look 2, level 7, 500 HP, MP 3 of 5, TP 40 of 100, floor 3.
  void SetUpDrawers() { Cockpit().set_up_drawers(2, 7, {500.0, 3, 40}, {500.0, 5, 100}, 3); }

  // The walker (look 2) as unit `unit` on (x, y), with an HP gauge footer (marker 8).
  std::shared_ptr<ui::actor_t> Walker(std::int32_t unit, std::int32_t x = 3, std::int32_t y = 3) {
    auto actor = Add(unit, 2, x, y);
    EXPECT_TRUE(actor && actor->puppet);
    if (actor) actor->marker_state.marker = 8;
    return actor;
  }
  // The footer gauge's target percentage of the unit's actor; -1 without a gauge.
  std::int32_t FooterPercent(const std::shared_ptr<ui::actor_t>& actor) const {
    if (!actor || !actor->footer_overlay || !actor->footer_overlay->hp) return -1;
    return actor->footer_overlay->hp->value.target;
  }
  bool HasActor(std::int32_t unit) { return Impl().find_actor(UNIT_ID{unit}) != nullptr; }

  // A callback that records `name` with the clock when it runs.
  node_ptr Mark(const std::string& name) {
    return std::make_shared<ui::callback_t>(Impl(), [this, name] { marks.emplace_back(name, now); });
  }
  // The time `name` was marked first; -1 when it never was.
  double MarkTime(const std::string& name) const {
    for (const auto& [marked, time] : marks)
      if (marked == name) return time;
    return -1.0;
  }
  // Keeps `unit` busy for `seconds` in the actor container.
  void Busy(std::int32_t unit, double seconds) {
    Iface().pre_root()->push(std::make_shared<act_fixture::busy_unit_t>(Impl(), UNIT_ID{unit}, seconds));
  }
  // A serial order of the unit, attached behind its commands, that marks `name` after its node.
  std::shared_ptr<probe_order_t> SerialMark(std::int32_t unit, const std::string& name) {
    auto order = std::make_shared<probe_order_t>(
        [this, name](act::push_handle_t& last, ui::interface_t&, const act::push_handle_t& after) {
          last = after->push(Mark(name));
        });
    order->unit = UNIT_ID{unit};
    order->serial = true;
    order->detached = false;
    return order;
  }
  // An order of the unit, attached behind every command of it running then, that marks `name`.
  std::shared_ptr<probe_order_t> AfterUnitMark(std::int32_t unit, const std::string& name) {
    auto order = SerialMark(unit, name);
    order->serial = false;
    return order;
  }
  // Makes `order` attach behind its unit's commands and continue the unit's serial chain.
  template <class Order>
  std::shared_ptr<Order> Serial(std::shared_ptr<Order> order, std::int32_t unit) {
    order->unit = UNIT_ID{unit};
    order->serial = true;
    order->detached = false;
    return order;
  }
  void Play(const std::vector<std::shared_ptr<act::order_t>>& orders) { act::play_orders(Iface(), orders); }

  void Step() {
    now += kFrame;
    rig_->step(kFrame);
  }
  void Steps(double seconds) {
    for (double passed = 0.0; passed < seconds; passed += kFrame) Step();
  }
  // Steps until `holds` is true (at most `limit` seconds); the clock then, or -1.
  double When(const std::function<bool()>& holds, double limit = 4.0) {
    if (holds()) return now;
    for (double passed = 0.0; passed < limit; passed += kFrame) {
      Step();
      if (holds()) return now;
    }
    return -1.0;
  }
  // The effect requests of effect `id` so far.
  int EffectCount(std::int32_t id) {
    int count = 0;
    for (const auto& record : Requests()) count += record.request.id == id ? 1 : 0;
    return count;
  }
  // The unit's battle unit on fixture kind `kind`, standing on (x, y).
  std::shared_ptr<unit_test::TestUnit> BattleUnit(std::int32_t kind, tovrane::horizontal_t<int> at) {
    tovrane::battle::system_t& system = rig_->system;
    return std::make_shared<unit_test::TestUnit>(tovrane::battle::unit::new_creation_record(
        &system, &system.shared_counter, tovrane::info::unitinf_find(kind), at, 2, system.floor_seed, 0));
  }

  tovrane::Interface::test::RecordCockpitCalls cockpit_calls;
  std::vector<std::pair<std::string, double>> marks;
  double now = 0.0;
};

}  // namespace orders_fixture
