// Actions on the presentation rig: two walkers (unit 1 the user on (3, 3), unit 2 the subject on
// (4, 3)) whose puppets know "ATTACK0" (0.5 s), "SLASH", "READY" and "DEAD"; test motions whose parts
// record when they are reached and set the moments 1 = 0.2, 3 = 0.6, 4 = 0.9, 5 = 0.9, 6 = 1.0
// and 7 = 1.2 s; battle texts for the death lines; unit records made in the test; and the orders
// fixture's recorders and clock of exact 1/64 s steps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/motion/motion.h"
#include "battle/act/orders/orders_fixture.h"
#include "battle/act/timing.h"
#include "data/info/unit_records.h"
#include "data/text/bt_text.h"
#include "support/tagged_document.h"

namespace action_fixture {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using orders_fixture::kFrame;
using tovrane::gameid::UNIT_ID;

inline constexpr std::int32_t kMotion = 0x22000101;
inline constexpr std::int32_t kUserKind = 30;
inline constexpr std::int32_t kSubjectKind = 31;
inline constexpr std::int32_t kFriendKind = 32;
inline constexpr std::int32_t kSoundingKind = 1011;

// A part that sets the test moments when the motion prepares the timing, and records its moment
// (in `seen`) and the clock when it is reached.
class recording_part_t : public act::part_t {
 public:
  explicit recording_part_t(std::function<void(const std::string&)> mark) : mark_(std::move(mark)) {}
  bool needs_prepare() const override { return true; }
  void prepare(ui::interface_t&, const act::action_t&, double, act::timing_t& timing) const override {
    timing.moment1 = 0.2;
    timing.moment3 = 0.6;
    timing.moment5 = 0.9;
    timing.moment6 = 1.0;
    timing.moment7 = 1.2;
    if (delay) timing.delay = *delay;
  }
  void emit(const act::heads_t& heads, ui::interface_t& iface, act::action_t&, double moment, act::timing_t&,
            const act::motion_t&, bool) const override {
    seen.push_back(moment);
    heads.show_head->push(std::make_shared<ui::callback_t>(*iface.impl, [mark = mark_] { mark("part"); }));
  }

  std::optional<act::timing_t::delay_t> delay;
  mutable std::vector<double> seen;

 private:
  std::function<void(const std::string&)> mark_;
};

// A suborder that records when its moment's node on track B is reached.
class marking_suborder_t : public act::suborder_t {
 public:
  marking_suborder_t(double seconds, std::function<void()> reached) : seconds_(seconds), reached_(std::move(reached)) {}
  void run(ui::interface_t& iface, act::play_context_t& ctx, const act::timing_t&) override {
    ctx.wait(ctx.b, seconds_)->push(std::make_shared<ui::callback_t>(*iface.impl, reached_));
  }

 private:
  double seconds_;
  std::function<void()> reached_;
};

class ActionTest : public orders_fixture::OrdersTest {
 protected:
  void SetUp() override {
    OrdersTest::SetUp();
    tovrane::invalidate_bt_text();
    WriteTexts();
    WritePuppets();
    WriteSingly({effect_fixture::Singly(10, orders_fixture::EffectOf(10)),
                 effect_fixture::Singly(11, orders_fixture::EffectOf(11)),
                 effect_fixture::Singly(45, orders_fixture::EffectOf(45))});
    act::warp_sequence() = 0;
    part = std::make_shared<recording_part_t>([this](const std::string& name) { marks.emplace_back(name, now); });
    SetMotion(kMotion);
    SetUpRecords();
  }
  void TearDown() override {
    act::test::reset_motions();
    tovrane::invalidate_bt_text();
    OrdersTest::TearDown();
  }

  // The motion `id` with the recording part at moment 3 and the animation `name`.
  void SetMotion(std::int32_t id, const char* name = "SLASH") {
    act::motion_t motion;
    motion.name = tovrane::string_t(name);
    motion.parts[act::mark_moment3][0.0].push_back(part);
    motion.needs_prepare = true;
    act::motion_map_t motions;
    motions[{id, 0}] = std::move(motion);
    act::test::set_motions(std::move(motions));
  }

  void SetUpRecords() {
    user_record.bytes[0] = kUserKind;
    subject_record.bytes[0] = kSubjectKind;
    subject_record.bytes[0x46] = 0x20;  // speaks
  }

  void WriteTexts() const {
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("0").OpenObject();
    text.Key("316").String("sd316");
    // Interface texts of the same ids as the death lines, which must not be read for them.
    text.Key("110").String("Label 110");
    text.Key("112").String("Label 112");
    text.Close();
    text.Key("1").OpenObject();
    text.Key(std::to_string(kUserKind)).String("Lancer");
    text.Key(std::to_string(kSubjectKind)).String("Walker");
    text.Key(std::to_string(kFriendKind)).String("Ally");
    text.Key(std::to_string(kSoundingKind)).String("Bell");
    text.Close();
    text.Key("2").OpenObject();
    text.Key("110").String("<unit> has fallen.");
    text.Key("111").String("<unit> was destroyed.");
    text.Key("112").String("<unit> was defeated.");
    text.Key("146").String("<unit> broke apart.");
    text.Key("249").String("<unit> fell to <str>.");
    text.Close();
    WriteLoose("data/btText.dat", text.Bytes());
  }

  // The walker sprite's animations, each a timed wait on its holder.
  void WritePuppets() const {
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    doc.Key("S").OpenObject().Key("UNIT\\CH001").OpenObject();
    const auto timed = [&doc](const char* name, double seconds, const char* holder) {
      doc.Key(name).OpenArray().OpenArray().Signed(9).Double(seconds).String(holder).Close().Close();
    };
    doc.Key("STAND").OpenArray().OpenArray().Signed(8).String("STAND").Close().Close();
    timed("ATTACK0", 0.5, "STAND");
    timed("SLASH", 0.5, "STAND");
    timed("READY", 0.3, "STAND");
    timed("DEAD", 0.25, "DAMAGE");
    WriteLoose("data/btPuppet.dat", doc.Bytes());
  }

  // The two walkers on the rig and an action of unit 1 on unit 2 with the test motion.
  std::unique_ptr<act::action_t> MakeAction(std::int32_t motion_id = kMotion) {
    if (!HasActor(1)) Walker(1, 3, 3);
    if (!HasActor(2)) Walker(2, 4, 3);
    auto action = std::make_unique<act::action_t>();
    action->motion_id = motion_id;
    act::user_t& user = action->user;
    user.unit = UNIT_ID{1};
    user.kind = kUserKind;
    user.master_record = &user_record;
    user.area_before = user.area_after = {3, 3, 4, 4};
    user.facing = 2;
    action->user_area = user.area_before;
    act::subject_t subject;
    subject.unit = UNIT_ID{2};
    subject.kind = kSubjectKind;
    subject.master_record = &subject_record;
    subject.area_before = subject.area_after = {4, 3, 5, 4};
    subject.result = 2;
    action->subjects.push_back(std::move(subject));
    action->result = 2;
    return action;
  }

  // Builds the action in a batch of its own (the batch ends at once) and answers the base.
  ui::node_handle_t Build(act::action_t& action) {
    act::act_batch_t batch(Iface());
    return act::build_action(action, batch);
  }

  std::shared_ptr<ui::actor_t> Actor(std::int32_t unit) { return Impl().find_actor(UNIT_ID{unit}); }
  // The log lines so far, without their keys.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const std::string& call : cockpit_calls.calls) {
      if (call.rfind("log ", 0) != 0) continue;
      const std::size_t text = call.find(' ', call.find(' ', 4) + 1);
      lines.push_back(text == std::string::npos ? std::string() : call.substr(text + 1));
    }
    return lines;
  }
  // The named sounds and the voice requests so far.
  std::vector<std::u16string> NamedSounds() const {
    std::vector<std::u16string> names;
    for (const auto& play : rig_->sounds.plays)
      if (play.voices.empty()) names.push_back(play.name);
    return names;
  }
  std::vector<std::uint32_t> VoiceIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& play : rig_->sounds.plays)
      for (const auto& voice : play.voices) ids.push_back(voice.id);
    return ids;
  }

  std::shared_ptr<recording_part_t> part;
  tovrane::info::unitinf_t user_record{};
  tovrane::info::unitinf_t subject_record{};
};

}  // namespace action_fixture
