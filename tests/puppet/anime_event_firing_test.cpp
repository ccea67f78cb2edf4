// Animation events read from a definition document and fired by the puppets' players: their
// order, once per play, shared between puppets, and what a bare show or a smoke flag does.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "effect/factory/effect_makers.h"
#include "puppet/animation/player.h"
#include "puppet/attachments/accessory.h"
#include "puppet/definitions/anime_readers.h"
#include "puppet/definitions/events.h"
#include "puppet_fixture.h"
#include "support/tagged_document.h"

namespace anime_event_firing_test {

using namespace tovrane;
using namespace tovrane::puppet;
using namespace tovrane::puppet::test;

namespace {

using test_support::TaggedDocument;

// The makers are plain functions with no test object to write to, so they share this list. It
// outlives each test, and SetUp has to empty it.
std::vector<std::string>& FiredMakers() {
  static std::vector<std::string> makers;
  return makers;
}
// Each name gives a separate function that can be registered on its own and knows which maker it
// stands in for. It returns null because only the call matters here, not an effect.
template <const char* Name>
CEffect* RecordMaker(const EffectRequest&, const efEffect::FactoryArgs&) {
  FiredMakers().push_back(Name);
  return nullptr;
}
// These arrays have static storage, which lets their addresses serve as template arguments. A
// string literal could not be passed to RecordMaker directly.
constexpr char kGlowMaker[] = "efEffect::SpawnWhiteGlow";
constexpr char kRisingMaker[] = "efEffect::MakeSmoke_3";

// An event that notes which object fired for which puppet.
class NotingEvent final : public event_t {
 public:
  // The list is borrowed. It has to be alive whenever the event fires, but not when the event is
  // destroyed, since the destructor never touches it.
  explicit NotingEvent(std::vector<std::pair<const event_t*, puppet_t*>>* fired) : fired_(fired) {}
  void fire(puppet_t* owner, implement_t&) const override { fired_->emplace_back(this, owner); }

 private:
  std::vector<std::pair<const event_t*, puppet_t*>>* fired_;
};

struct PuppetEventFiring : ::testing::Test {
  Definitions definitions;
  std::shared_ptr<RecordingHolder::log_t> log = std::make_shared<RecordingHolder::log_t>();

  // Effect makers are registered globally, so they are reset both before and after each test to
  // keep registrations from crossing between tests. The definition gets one named point and one
  // accessory point, both addressed as 0 by the events below.
  void SetUp() override {
    FiredMakers().clear();
    efEffect::test::ResetEffectMakers();
    definitions.rec().locater_names = {wstring_t(u"hand")};
    definitions.rec().accessory_points = std::make_unique<std::vector<std::int32_t>>(std::vector<std::int32_t>{0});
  }
  void TearDown() override { efEffect::test::ResetEffectMakers(); }

  // SWING: one second of holder animation with the events the document's array gives.
  void ReadSwing(TaggedDocument events) {
    // The parser works on pointers into this string, so it is a named local that lives until
    // read_events has finished with the value.
    const std::string bytes = events.Bytes();
    const auto* cursor = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const value_node value = parse_value(cursor, cursor + bytes.size(), false, object_form::ordered);
    // The parts go in first, and read_events then adds to the record of the same name, so one
    // animation ends up with both parts and events.
    definitions.add("SWING", {Part(anime_part_named | anime_part_counted, "SWING", 1)});
    read_events(definitions.rec(), string_t("SWING"), value, string_t("xE"));
  }
  std::shared_ptr<puppet_t> Make() {
    // SWING lasts 1 s, and the event times used here all lie below that, so one play can pass them
    // all without reaching its end.
    return MakePuppet(log, {{"STAND", 1.0}, {"SWING", 1.0}}, 60, {{"hand", D3DXVECTOR3(0.0f, 1.0f, 0.0f)}});
  }
  static void Advance(puppet_t& puppet, double step) {
    advancer::state_t state;
    state.delta = step;
    state.running = true;
    puppet.get()->advance(state);
  }
};

TEST_F(PuppetEventFiring, EqualTimesFireInArrayOrderOncePerPlayAndAgainAtTheNextStart) {
  TaggedDocument events = TaggedDocument::Array();
  // Each entry is a kind, a time and the code handed to the callback. The codes are deliberately
  // out of order, 2, 1, 3, so sorting by code instead of keeping the array order would show.
  events.OpenArray().Signed(1).Double(0.25).Signed(2).Close()
      .OpenArray().Signed(1).Double(0.25).Signed(1).Close()
      .OpenArray().Signed(1).Double(0.25).Signed(3).Close();
  ReadSwing(std::move(events));
  const auto puppet = Make();
  std::vector<std::int32_t> codes;
  puppet->get()->event_callback = [&](puppet_t*, std::int32_t code, double) { codes.push_back(code); };
  ASSERT_TRUE(puppet->play(string_t("SWING")).first);
  // The clock stands at 0.2, short of 0.25; the next step takes it to 0.3 and all three events
  // fire within that one step.
  Advance(*puppet, 0.2);
  EXPECT_TRUE(codes.empty());
  Advance(*puppet, 0.1);
  EXPECT_EQ(codes, (std::vector<std::int32_t>{2, 1, 3}));
  Advance(*puppet, 0.3);
  EXPECT_EQ(codes.size(), 3u) << "each fires once per play";
  // Playing again puts the clock back to the start, so a single step of 0.3 passes 0.25 a second
  // time.
  ASSERT_TRUE(puppet->play(string_t("SWING")).first);
  Advance(*puppet, 0.3);
  EXPECT_EQ(codes, (std::vector<std::int32_t>{2, 1, 3, 2, 1, 3}));
}

TEST_F(PuppetEventFiring, PuppetsOfOneDefinitionFireTheSameEventObjects) {
  // The empty array only creates the animation's record. The noting event has no form in a
  // document, so it is put into the record directly.
  ReadSwing(TaggedDocument::Array());
  std::vector<std::pair<const event_t*, puppet_t*>> fired;
  definitions.rec().animations.at(string_t("SWING"))->events.emplace(0.0, std::make_unique<NotingEvent>(&fired));
  const auto first = Make();
  const auto second = Make();
  ASSERT_TRUE(first->play(string_t("SWING")).first);
  ASSERT_TRUE(second->play(string_t("SWING")).first);
  Advance(*first, 0.1);
  Advance(*second, 0.1);
  ASSERT_EQ(fired.size(), 2u);
  // Equal pointers show that the puppets do not copy events. An event must therefore keep no state
  // for a puppet, and takes its owner as an argument to fire.
  EXPECT_EQ(fired[0].first, fired[1].first);
  EXPECT_EQ(fired[0].second, first.get());
  EXPECT_EQ(fired[1].second, second.get());
}

TEST_F(PuppetEventFiring, ABareShowClearsTheAccessoryTransform) {
  TaggedDocument events = TaggedDocument::Array();
  events.OpenArray().Signed(4).Double(0.0).Signed(0).Double(1.0).Close()  // moved
      .OpenArray().Signed(5).Double(0.1).Signed(0).Close()
      .OpenArray().Signed(4).Double(0.2).Signed(0).Close();  // index only
  ReadSwing(std::move(events));
  const auto puppet = Make();
  // The model does not exist, and none is needed: the test looks only at the slot's transform,
  // which the events change.
  puppet->get()->set_accessory(0, wstring_t(u"no_such_model"), false);
  implement_t::accessory_t& accessory = *puppet->get()->accessory(0);
  ASSERT_TRUE(puppet->play(string_t("SWING")).first);
  // The event at 0.0 fires inside play, before the first step. It gives one number after the slot,
  // which is enough to set a transform.
  EXPECT_TRUE(accessory.transform) << "the first show moves it";
  Advance(*puppet, 0.3);
  EXPECT_FALSE(accessory.transform) << "the bare show cleared the transform";
}

TEST_F(PuppetEventFiring, TheSmokeFlagChoosesTheRisingPuff) {
  // Both recorders must be registered before play, because the first event is at 0.0 and fires
  // within that call.
  efEffect::RegisterEffectMaker(kGlowMaker, RecordMaker<kGlowMaker>);
  efEffect::RegisterEffectMaker(kRisingMaker, RecordMaker<kRisingMaker>);
  TaggedDocument events = TaggedDocument::Array();
  // The entries differ in the last number: with a 1 there the rising maker runs, and without it
  // the glow maker. The times 0.0 and 0.1 fix the order in which the two names are recorded.
  events.OpenArray().Signed(2).Double(0.0).Signed(0).Double(1.0).Signed(1).Close()
      .OpenArray().Signed(2).Double(0.1).Signed(0).Double(1.0).Close();
  ReadSwing(std::move(events));
  const auto puppet = Make();
  ASSERT_TRUE(puppet->play(string_t("SWING")).first);
  Advance(*puppet, 0.2);
  EXPECT_EQ(FiredMakers(), (std::vector<std::string>{kRisingMaker, kGlowMaker}));
}

}  // namespace

namespace {

TEST_F(PuppetEventFiring, ACopyOfAPlayGoesOnFromWhereTheSourceIsWithoutFiringWhatPassed) {
  TaggedDocument events = TaggedDocument::Array();
  events.OpenArray().Signed(1).Double(0.25).Signed(1).Close().OpenArray().Signed(1).Double(0.75).Signed(2).Close();
  ReadSwing(std::move(events));
  const auto source = Make();
  const auto copy = Make();
  std::vector<std::int32_t> codes;
  const auto note = [&](puppet_t*, std::int32_t code, double) { codes.push_back(code); };
  // Source and copy report to the same list, so an event fired twice, once by each, would appear
  // as a repeated code.
  source->get()->event_callback = note;
  copy->get()->event_callback = note;
  ASSERT_TRUE(source->play(string_t("SWING")).first);
  // The source stops between the two events, past 0.25 and short of 0.75.
  Advance(*source, 0.5);
  ASSERT_EQ(codes, (std::vector<std::int32_t>{1}));
  // The copy has played nothing so far and takes over both the key and the clock. Starting from 0
  // instead, it would fire code 1 on its next step.
  copy->get()->copy_animation_from(*source->get());
  ASSERT_NE(copy->get()->player(), nullptr);
  EXPECT_EQ(copy->get()->player()->key, string_t("SWING"));
  EXPECT_DOUBLE_EQ(copy->get()->player()->clock(), source->get()->player()->clock());
  EXPECT_EQ(codes, (std::vector<std::int32_t>{1})) << "what the source passed does not fire again";
  // From 0.5 the copy reaches 0.8, which passes 0.75 and nothing else.
  Advance(*copy, 0.3);
  EXPECT_EQ(codes, (std::vector<std::int32_t>{1, 2}));
}

}  // namespace

}  // namespace anime_event_firing_test
