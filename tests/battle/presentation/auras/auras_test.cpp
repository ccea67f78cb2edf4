// Auras on battle figures, with recording particle routines and a probe effect: what each kind
// emits and how often, the slots, the pauses, the resident effect's life, the anger marks, the
// condition rebuilds, a reload and the fast-forward's registry.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/presentation/auras/auras.h"
#include "battle/presentation/callbacks/effect_fixture.h"
#include "battle/presentation/callbacks/presentation_callbacks.h"
#include "battle/presentation/overlays/picture_overlays.h"
#include "core/scene3d/effect_runtime.h"
#include "effect/factory/effect_makers.h"
#include "effect/runtime/effect_table.h"

namespace {

namespace ui = tovrane::Interface;
using tovrane::CEffect;
using tovrane::EffectRequest;
using tovrane::efEffect::FactoryArgs;

// One entry for each call of a particle routine. The values are copied while the call runs, since
// the request is only lent to the routine and the group flag is global state that may differ by
// the next call.
struct AuraCall {
  std::string routine;
  D3DXVECTOR3 point;
  float first, second;
  std::int32_t variant;
  bool group_2;
  float first_number;  // the first value the factory's row hands the routine
};
// The list outlives a test, so SetUp empties it; tests also clear it to count only the calls that
// follow.
std::vector<AuraCall>& AuraCalls() {
  static std::vector<AuraCall> calls;
  return calls;
}

// The position in this array is the template number of the recorder, so the registrations in SetUp
// must pair the same index on both sides.
constexpr const char* aura_routines[] = {"efEffect::SpawnRingSparks",   "efEffect::MakeParticles_570",
                                         "efEffect::MakeParticles_572", "efEffect::MakeParticles_574",
                                         "efEffect::MakeParticles_596", "efEffect::MakeParticles_703"};

// Neither the request nor the arguments are used to tell which routine was called, so the number N
// carries it. Returning null means no effect object comes of the call, only the entry in the list.
template <int N>
CEffect* RecordAuraRoutine(const EffectRequest& request, const FactoryArgs& args) {
  AuraCalls().push_back({aura_routines[N], request.position, request.scale, request.ValueAsFloat(), request.variant,
                         tovrane::core::effect_table_state().join_group_2 != 0, args.numbers[0]});
  return nullptr;
}

// The resident effect: registered or not as asked, counting what the aura does to it.
class TwinkleProbe : public CEffect {
 public:
  // The mode decides who advances the probe: with 1 it is registered in the effect table, with 0
  // it is left to its aura.
  explicit TwinkleProbe(const std::int32_t mode) : CEffect(16, 1, 0xFFFFFFFFu, 0.0, mode) {}
  // The count is static so that it can still be read after the probe is gone.
  ~TwinkleProbe() override { ++deleted; }
  void SetPosition(const D3DXVECTOR3* at) override { position = *at; }
  void SetFloat(const float value) override { scale = value; }
  void SetInt(const std::int32_t value) override { alpha = value; }
  bool Update(const double seconds) override {
    updates.push_back(seconds);
    // False tells the aura that the effect is over, upon which the aura deletes it.
    return alive;
  }

  float scale = 0.0f;
  // Starts at a value outside 0 to 255, so an alpha that was never set shows up.
  std::int32_t alpha = -1;
  std::vector<double> updates;
  bool alive = true;
  static inline int deleted = 0;
  static inline std::int32_t mode_made = 1;
  // The probe is made deep inside set_aura, so this is how a test reaches it. It owns nothing and
  // is not cleared when the probe is deleted: follow it only while an aura holds the effect, and
  // otherwise just compare addresses.
  static inline TwinkleProbe* last = nullptr;
  static inline EffectRequest last_request;
};

CEffect* MakeTwinkleProbe(const EffectRequest& request, const FactoryArgs&) {
  TwinkleProbe::last_request = request;
  TwinkleProbe::last = new TwinkleProbe(TwinkleProbe::mode_made);
  return TwinkleProbe::last;
}

// An emitter beside the slots, as another part of the game may keep one.
class ProbeEmitter : public ui::emitter_t {
 public:
  void tick(double) override {}
};

constexpr std::int32_t twinkle_effect = 98;  // the factory hands back what its maker made

// Six recorders and the probe stand in for the effect makers, so a tick of an aura leaves its
// trace in AuraCalls() or in the probe. A test writes the records, adds an actor, fills a slot
// through set_aura and then either ticks the aura itself for exact times or steps the whole scene.
class AuraTest : public effect_fixture::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    // An actor added with look 4, as in Add(2, 4, 4, 4), comes out with invertible false, while
    // one with look 1 is invertible.
    test_support::FldRecord fixed = actor_fixture::LookRecord(4, 'S', 1);
    fixed.Set(84, 1.0f).Set(128, std::uint8_t{0x80});  // never inverted with the scene
    WriteLooks({fixed});
    using tovrane::efEffect::RegisterEffectMaker;
    RegisterEffectMaker(aura_routines[0], RecordAuraRoutine<0>);
    RegisterEffectMaker(aura_routines[1], RecordAuraRoutine<1>);
    RegisterEffectMaker(aura_routines[2], RecordAuraRoutine<2>);
    RegisterEffectMaker(aura_routines[3], RecordAuraRoutine<3>);
    RegisterEffectMaker(aura_routines[4], RecordAuraRoutine<4>);
    RegisterEffectMaker(aura_routines[5], RecordAuraRoutine<5>);
    RegisterEffectMaker("efEffect::MakeSpecialFire_98", MakeTwinkleProbe);
    // The recorded calls, the probe's counters and the registry are all static, so without this a
    // test would start with what the one before left behind.
    AuraCalls().clear();
    TwinkleProbe::deleted = 0;
    TwinkleProbe::mode_made = 1;
    TwinkleProbe::last = nullptr;
    ui::aura_emitters().clear();
  }
  void TearDown() override {
    EffectTest::TearDown();
    // The effect table, the makers and the registry are shared by the whole program, so they are
    // emptied after the base has taken its part down.
    tovrane::ClearAllEffects();
    tovrane::efEffect::test::ResetEffectMakers();
    ui::aura_emitters().clear();
  }

  // Every record the kinds name, sized by a tenth of its id, with no camera extent.
  void WriteAuraRecords() {
    std::vector<test_support::FldRecord> records;
    // The size follows from the id, so a wrong record shows up as a wrong size: 33 gives 3.3 and
    // 98 gives 9.8.
    for (const std::int32_t id : {33, 36, 37, 90, 91, 92, 93, 94, 95, 96, 97, 98}) {
      test_support::FldRecord record = effect_fixture::Singly(id, 0, 0.0f, static_cast<float>(id) / 10.0f);
      record.Set(24, 0.0f);
      records.push_back(record);
    }
    // The twinkle's record is the one that names an effect, the probe's, and has a size of 3.5.
    records.push_back(effect_fixture::Singly(38, twinkle_effect, 0.0f, 3.5f).Set(24, 0.0f));
    WriteSingly(records);
  }

  tovrane::core::core_t* Core() { return &rig_->core(); }

  // Gives null for an empty slot and also for an aura of another class, so a check against null
  // tests the type as well. The kind must be a valid slot, as it is used as an index unchecked.
  template <class Aura>
  std::shared_ptr<Aura> Slot(const ui::actor_t& actor, std::int32_t kind) {
    return std::dynamic_pointer_cast<Aura>(actor.auras[static_cast<std::size_t>(kind)]);
  }

  // The scale a sample of the figure gives for an aura of size `size`.
  static float SampleScale(const ui::actor_t& actor, float size) {
    const auto& figure = *actor.puppet->get();
    // With both figure scales at 1, a size of 3.5 gives 3.5 / 1.75 = 2.
    return figure.scale() * figure.horizontal_scale * size / 1.75f;
  }

  // Sets the puppet's opacity to `alpha` through one factor it keeps.
  void SetAlpha(ui::actor_t& actor, double alpha) {
    // The factor is made once and then rewritten, so 0.25 followed by 0.5 leaves 0.5 and not two
    // factors side by side. It stays with the first actor given, so a test can use this for one
    // actor only.
    if (!alpha_factor_) alpha_factor_ = actor.push_opacity_factor(alpha);
    *alpha_factor_ = alpha;
    // A step of no time makes the puppet take up the new factor without moving anything on.
    actor.puppet->get()->step_now(0.0);
  }

  std::shared_ptr<double> alpha_factor_;
};

TEST_F(AuraTest, EveryEmittingKindCallsItsRoutineWithItsRecordIntervalValuesAndVariant) {
  WriteAuraRecords();
  const auto actor = Add(1, 1, 2, 2);
  ASSERT_TRUE(actor && actor->puppet);
  // What is expected of one kind: the record gives the size, y_factor multiplies the second
  // parameter, and dz is added to the height of the emission point.
  struct row_t {
    std::int32_t kind;
    const char* routine;
    std::int32_t record;
    double interval;
    float y_factor;
    std::int32_t variant;
    float dz;
  };
  const row_t rows[] = {
      {1, "efEffect::SpawnRingSparks", 33, 0.1, 0.7f, 0, 0.0f},   {2, "efEffect::MakeParticles_572", 36, 0.1, 1.2f, 0, 0.0f},
      {3, "efEffect::SpawnRingSparks", 37, 0.1, 0.7f, 0, -1.0f},  {5, "efEffect::MakeParticles_570", 90, 0.075, 1.2f, 0, 0.0f},
      {6, "efEffect::MakeParticles_574", 91, 0.3, 1.2f, 4, 0.0f}, {7, "efEffect::MakeParticles_574", 92, 0.3, 1.2f, 1, 0.0f},
      {9, "efEffect::MakeParticles_574", 93, 0.3, 1.2f, 3, 0.0f}, {10, "efEffect::MakeParticles_574", 94, 0.3, 1.2f, 2, 0.0f},
      {11, "efEffect::MakeParticles_574", 95, 0.3, 1.2f, 6, 0.0f}, {12, "efEffect::MakeParticles_574", 96, 0.3, 1.2f, 7, 0.0f},
      {13, "efEffect::MakeParticles_596", 97, 0.15, 1.2f, 0, 0.0f}, {14, "efEffect::MakeParticles_703", 98, 0.1, 1.2f, 0, 0.0f},
      {15, "efEffect::MakeParticles_703", 98, 0.1, 1.2f, 1, 0.0f}, {16, "efEffect::MakeParticles_703", 98, 0.1, 1.2f, 2, 0.0f},
      {17, "efEffect::MakeParticles_703", 98, 0.1, 1.2f, 3, 0.0f}, {18, "efEffect::MakeParticles_703", 98, 0.1, 1.2f, 4, 0.0f},
      {19, "efEffect::MakeParticles_703", 98, 0.1, 1.2f, 5, 0.0f}, {20, "efEffect::MakeParticles_703", 98, 0.1, 1.2f, 6, 0.0f},
      {21, "efEffect::MakeParticles_703", 98, 0.1, 1.2f, 12, 0.0f}};
  const D3DXVECTOR3 feet = actor->puppet->get()->base_position;
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.kind);
    // The two parameters differ, so a mix-up between them would show.
    actor->set_aura(Core(), {row.kind, 2.0f, 3.0f}, true);
    // The cast succeeds for every kind in the table, so they all share this class, even kind 1,
    // which other tests reach as smoke_aura_t.
    const auto aura = Slot<ui::pulse_aura_t>(*actor, row.kind);
    ASSERT_NE(aura, nullptr);
    EXPECT_FLOAT_EQ(aura->size, static_cast<float>(row.record) / 10.0f);
    EXPECT_EQ(aura->interval, row.interval);
    EXPECT_EQ(aura->countdown, 0.0);
    AuraCalls().clear();
    // The countdown starts at 0, so a tick of no time is enough to emit once.
    aura->tick(0.0);
    ASSERT_EQ(AuraCalls().size(), 1u);
    const AuraCall& call = AuraCalls()[0];
    EXPECT_EQ(call.routine, row.routine);
    EXPECT_FLOAT_EQ(call.first, SampleScale(*actor, aura->size) * 2.0f);
    // For kind 1 this is 3 * 0.7 = 2.1, and for kind 2 it is 3 * 1.2 = 3.6.
    EXPECT_FLOAT_EQ(call.second, 3.0f * row.y_factor);
    EXPECT_EQ(call.variant, row.variant);
    // The pulse auras' colour index reaches the routine as the row's first value.
    if (row.record >= 91 && row.record <= 96) {
      EXPECT_EQ(call.first_number, static_cast<float>(row.variant));
    }
    EXPECT_EQ(call.point, feet + D3DXVECTOR3(0.0f, 0.0f, row.dz));
    EXPECT_FALSE(call.group_2);  // an invertible actor's particles stay in the normal group
    EXPECT_EQ(aura->countdown, row.interval);
    // Emptying the slot needs only the kind; the parameters differ from those it was set with.
    actor->set_aura(Core(), {row.kind, 1.0f, 1.0f}, false);
    EXPECT_EQ(actor->auras[static_cast<std::size_t>(row.kind)], nullptr);
  }
}

TEST_F(AuraTest, AuraSizeComesFromTheRecordOrTheFiguresWidth) {
  const auto actor = Add(1, 1, 2, 2);
  ASSERT_TRUE(actor);
  struct case_t {
    const char* name;
    bool written;
    float scale, scale_rate, extent;
    float size, expected_extent;
  };
  const float width = actor->get_width();
  // Without a record the size is the figure's width. With one, a NaN rate means the record's scale
  // is taken as it is, 4, while a real rate wins over the scale: a rate of 2 gives twice the width
  // and the 4 is ignored.
  const case_t cases[] = {{"no record", false, 0.0f, 0.0f, 0.0f, width, 0.0f},
                          {"NaN rate", true, 4.0f, effect_fixture::unset_f, 0.5f, 4.0f, 0.5f},
                          {"rate", true, 4.0f, 2.0f, 0.25f, width * 2.0f, 0.25f}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<test_support::FldRecord> records;
    if (c.written) records.push_back(effect_fixture::Singly(33, 0, 0.0f, c.scale, 0.0f, c.scale_rate).Set(24, c.extent));
    // The records must be written before the slot is set, as the size is worked out when the aura
    // is made.
    WriteSingly(records);
    actor->set_aura(Core(), {1, 1.0f, 1.0f}, true);
    const auto aura = Slot<ui::smoke_aura_t>(*actor, 1);
    ASSERT_NE(aura, nullptr);
    EXPECT_FLOAT_EQ(aura->size, c.size);
    EXPECT_FLOAT_EQ(aura->extent, c.expected_extent);
  }
}

TEST_F(AuraTest, SlotsAreReplacedClearedAndKindsOutsideThemIgnored) {
  WriteAuraRecords();
  const auto actor = Add(1, 1, 2, 2);
  ASSERT_TRUE(actor);
  actor->set_aura(Core(), {4, 1.0f, 1.0f}, true);
  // Kept for its address only, since the probe behind it is deleted by the next call.
  TwinkleProbe* const first = TwinkleProbe::last;
  ASSERT_NE(first, nullptr);
  actor->set_aura(Core(), {4, 1.0f, 1.0f}, true);
  EXPECT_EQ(TwinkleProbe::deleted, 1);  // the first twinkle went with its effect
  EXPECT_NE(TwinkleProbe::last, first);
  EXPECT_EQ(Slot<ui::twinkle_aura_t>(*actor, 4)->effect.get(), TwinkleProbe::last);

  // The slot is filled by hand to show that kind 0 makes no aura: it stores the two parameters on
  // the actor and empties slot 0.
  actor->auras[0] = ui::make_aura(1, actor, Core(), {1.0f, 1.0f});
  actor->set_aura(Core(), {0, 4.0f, 5.0f}, true);
  EXPECT_EQ(actor->aura_params, std::make_pair(4.0f, 5.0f));
  EXPECT_EQ(actor->auras[0], nullptr);

  // A copy of the slots' pointers, so even an aura replaced by an equal one would be noticed.
  const auto before = actor->auras;
  // 22 is one past the highest kind used here, 21; -1 and 1000 would index far outside the slots
  // if they were not turned away.
  for (const std::int32_t kind : {22, -1, 1000}) {
    for (const bool on : {true, false}) actor->set_aura(Core(), {kind, 7.0f, 7.0f}, on);
  }
  EXPECT_EQ(actor->aura_params, std::make_pair(4.0f, 5.0f));
  EXPECT_EQ(actor->auras, before);
}

TEST_F(AuraTest, TheFirstEmissionComesInTheFirstRunningFrame) {
  WriteAuraRecords();
  const auto actor = Add(1, 1, 2, 2);
  actor->set_aura(Core(), {1, 1.0f, 1.0f}, true);
  rig_->step(1.0 / 60.0);
  EXPECT_EQ(AuraCalls().size(), 1u);
  // 0.08 s falls short of the 0.1 s interval, and the 0.04 s after it carries the wait past the
  // end.
  rig_->run(0.08, 0.01);
  EXPECT_EQ(AuraCalls().size(), 1u);
  rig_->run(0.04, 0.01);
  EXPECT_EQ(AuraCalls().size(), 2u);
}

TEST_F(AuraTest, AFaintFigureEmitsNothingAndResumesOnTime) {
  WriteAuraRecords();
  const auto actor = Add(1, 1, 2, 2);
  actor->set_aura(Core(), {5, 1.0f, 1.0f}, true);
  const auto aura = Slot<ui::red_aura_t>(*actor, 5);
  // A figure at 0.25 is too faint to emit, and at 0.5 it emits again.
  SetAlpha(*actor, 0.25);
  aura->tick(0.0);
  EXPECT_TRUE(AuraCalls().empty());
  EXPECT_EQ(aura->countdown, 0.075);  // the time passes all the same
  SetAlpha(*actor, 0.5);
  // The wait of 0.075 s goes down to 0.025 here, and the next tick uses up the rest.
  aura->tick(0.05);
  EXPECT_TRUE(AuraCalls().empty());
  aura->tick(0.025);
  EXPECT_EQ(AuraCalls().size(), 1u);
}

TEST_F(AuraTest, AFrozenInvertibleActorsAuraHoldsWhileAnotherKeepsEmitting) {
  WriteAuraRecords();
  const auto inverted = Add(1, 1, 2, 2);
  const auto fixed = Add(2, 4, 4, 4);
  ASSERT_TRUE(inverted && fixed);
  ASSERT_TRUE(inverted->invertible);
  ASSERT_FALSE(fixed->invertible);
  inverted->set_aura(Core(), {1, 1.0f, 1.0f}, true);
  fixed->set_aura(Core(), {1, 1.0f, 1.0f}, true);
  rig_->step(0.05);
  ASSERT_EQ(AuraCalls().size(), 2u);
  EXPECT_FALSE(AuraCalls()[0].group_2);
  EXPECT_TRUE(AuraCalls()[1].group_2);  // particles of an actor never inverted join group 2

  auto key = std::make_shared<int>(0);
  // Both actors get the same key, so what differs between them is only whether they are
  // invertible.
  inverted->invert(key, true);
  fixed->invert(key, true);
  ASSERT_TRUE(inverted->is_frozen());
  AuraCalls().clear();
  // Read after the freeze has begun; any time passing for the held aura would change it.
  const double held = Slot<ui::smoke_aura_t>(*inverted, 1)->countdown;
  rig_->run(0.5, 0.05);
  EXPECT_EQ(Slot<ui::smoke_aura_t>(*inverted, 1)->countdown, held);
  // Half a second at an interval of 0.1 s gives about five emissions, and four leaves room for
  // rounding. As all are in group 2, none came from the frozen actor.
  EXPECT_GE(AuraCalls().size(), 4u);
  for (const AuraCall& call : AuraCalls()) EXPECT_TRUE(call.group_2);
}

TEST_F(AuraTest, AnAuraWhoseActorIsGoneNeverEmitsAgain) {
  WriteAuraRecords();
  auto actor = Add(1, 1, 2, 2);
  actor->set_aura(Core(), {13, 1.0f, 1.0f}, true);
  // The test keeps the aura itself alive, while the actor goes once both the facade's entry and
  // the local pointer are dropped.
  const auto aura = Slot<ui::evasion_aura_t>(*actor, 13);
  rig_->facade.impl->actors.erase(tovrane::gameid::UNIT_ID{1});
  actor.reset();
  aura->tick(1.0);
  // The tick that finds the actor gone puts the countdown out of reach, so even the 1000 s that
  // follow bring no emission.
  EXPECT_EQ(aura->countdown, ui::aura_never);
  aura->tick(1000.0);
  EXPECT_TRUE(AuraCalls().empty());
}

TEST_F(AuraTest, TheTwinkleFollowsTheFigureAndItsAlpha) {
  WriteAuraRecords();
  const auto actor = Add(1, 1, 2, 2);
  actor->set_aura(Core(), {4, 2.0f, 1.0f}, true);
  const auto aura = Slot<ui::twinkle_aura_t>(*actor, 4);
  TwinkleProbe* const probe = TwinkleProbe::last;
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(aura->registered);
  EXPECT_EQ(TwinkleProbe::last_request.id, twinkle_effect);
  // The size of 3.5 comes from the twinkle's record and the 2 is the first aura parameter.
  EXPECT_FLOAT_EQ(TwinkleProbe::last_request.scale, SampleScale(*actor, 3.5f) * 2.0f);
  EXPECT_EQ(probe->alpha, 255);
  // The table does not delete an effect with this flag; the aura does. The next test empties the
  // table and sees no deletion.
  EXPECT_NE(probe->flags & tovrane::EffectOwnedElsewhere, 0u);

  actor->set_base_position(actor->base_position + D3DXVECTOR3(3.0f, 0.0f, 1.0f));
  SetAlpha(*actor, 0.5);
  rig_->step(0.1);
  EXPECT_EQ(probe->position, actor->puppet->get()->base_position);
  // Half of 255 is 127.5, and the fraction is cut off.
  EXPECT_EQ(probe->alpha, 127);
  EXPECT_FLOAT_EQ(probe->scale, SampleScale(*actor, 3.5f) * 2.0f);
  EXPECT_TRUE(probe->updates.empty());  // the table advances a registered effect
}

TEST_F(AuraTest, ARegisteredTwinkleThatLeftTheTableIsDeletedOnceAndNeverByTheTable) {
  WriteAuraRecords();
  const auto actor = Add(1, 1, 2, 2);
  actor->set_aura(Core(), {4, 1.0f, 1.0f}, true);
  const auto aura = Slot<ui::twinkle_aura_t>(*actor, 4);
  // The probe leaves the table but still exists, because its aura owns it. The aura's next tick
  // finds it no longer listed, deletes it and clears the pointer, so the tick after that has
  // nothing left to delete.
  tovrane::ClearAllEffects();
  EXPECT_EQ(TwinkleProbe::deleted, 0);
  aura->tick(0.1);
  EXPECT_EQ(TwinkleProbe::deleted, 1);
  EXPECT_EQ(aura->effect, nullptr);
  aura->tick(0.1);
  EXPECT_EQ(TwinkleProbe::deleted, 1);

  actor->set_aura(Core(), {4, 1.0f, 1.0f}, true);
  // Taking out just this one effect must end the same way as emptying the table.
  tovrane::UnregisterEffect(TwinkleProbe::last);
  Slot<ui::twinkle_aura_t>(*actor, 4)->tick(0.1);
  EXPECT_EQ(TwinkleProbe::deleted, 2);
}

TEST_F(AuraTest, AnUnregisteredTwinkleIsUpdatedByItsAuraOnItsOwnClock) {
  WriteAuraRecords();
  // Must be set before set_aura, which is where the probe is made.
  TwinkleProbe::mode_made = 0;
  const auto actor = Add(1, 1, 2, 2);
  actor->set_aura(Core(), {4, 1.0f, 1.0f}, true);
  const auto aura = Slot<ui::twinkle_aura_t>(*actor, 4);
  TwinkleProbe* const probe = TwinkleProbe::last;
  ASSERT_FALSE(aura->registered);
  aura->tick(0.1);
  aura->tick(0.05);
  EXPECT_EQ(probe->updates, (std::vector<double>{0.1, 0.05}));
  // The aura also moves the effect's clock on by the same times: 0.1 + 0.05.
  EXPECT_DOUBLE_EQ(probe->clock, 0.15);

  auto key = std::make_shared<int>(0);
  actor->invert(key, true);
  // The frozen aura still calls Update, but with no time, so the last entry is 0 and not 0.1.
  rig_->step(0.1);
  EXPECT_EQ(probe->updates.back(), 0.0);  // an invertible frozen actor's effect stands still

  // The probe now reports its end, and the aura must delete it within that same tick.
  probe->alive = false;
  aura->tick(0.1);
  EXPECT_EQ(TwinkleProbe::deleted, 1);
  EXPECT_EQ(aura->effect, nullptr);
}

TEST_F(AuraTest, ATwinkleWithoutItsRecordMakesNothing) {
  // With no records the slot is still filled, but the aura holds no effect and the maker is not
  // called.
  WriteSingly({});
  const auto actor = Add(1, 1, 2, 2);
  actor->set_aura(Core(), {4, 1.0f, 1.0f}, true);
  const auto aura = Slot<ui::twinkle_aura_t>(*actor, 4);
  ASSERT_NE(aura, nullptr);
  EXPECT_EQ(aura->effect, nullptr);
  EXPECT_EQ(TwinkleProbe::last, nullptr);
}

TEST_F(AuraTest, AngerMarksAlternateAndANewSizeKeepsTheirTurns) {
  const auto actor = Add(1, 1, 2, 2);
  actor->set_aura(Core(), {8, 1.5f, 1.0f}, true);
  const auto aura = Slot<ui::angry_aura_t>(*actor, 8);
  ASSERT_TRUE(aura && aura->overlay);
  // This refers into the overlay, which the aura pointer keeps alive through the test.
  const ui::manpu_t& marks = *aura->overlay;
  EXPECT_EQ(marks.current_id, 1019);
  EXPECT_EQ(marks.size, 1.5f);
  rig_->run(0.5, 0.125);
  EXPECT_EQ(marks.current_id, 1020);
  // Half of the mark's 0.5 s turn, so the new size arrives in the middle of it.
  rig_->run(0.25, 0.125);
  const double countdown = marks.countdown;
  aura->set_params({3.0f, 1.0f});
  EXPECT_EQ(marks.size, 3.0f);
  EXPECT_EQ(marks.countdown, countdown);
  EXPECT_EQ(marks.current_id, 1020);
  // This completes the turn that began before the new size. Had the countdown started over, 0.25 s
  // would be left and the mark would still be 1020.
  rig_->run(0.25, 0.125);
  EXPECT_EQ(marks.current_id, 1019);
  aura->set_params({3.0f, 1.0f});
  EXPECT_EQ(marks.size, 3.0f);
}

TEST_F(AuraTest, ConditionRebuildsMergeRequestsAndMakeKeptAurasAnew) {
  WriteAuraRecords();
  const auto actor = Add(1, 1, 2, 2);
  // Two requests for one kind become a single aura with the larger of each value: 1 from the
  // second request and 2 from the first.
  actor->conditions({}, {{5, 0.5f, 2.0f}, {5, 1.0f, 1.0f}});
  const auto red = Slot<ui::red_aura_t>(*actor, 5);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->params, std::make_pair(1.0f, 2.0f));
  for (std::size_t kind = 0; kind < ui::aura_kinds; ++kind)
    if (kind != 5) {
      EXPECT_EQ(actor->auras[kind], nullptr) << kind;
    }

  // The list is the full state wanted, so the red aura goes because it is not named.
  actor->conditions({}, {{13, 1.0f, 1.0f}});
  EXPECT_EQ(actor->auras[5], nullptr);
  const auto evasion = Slot<ui::evasion_aura_t>(*actor, 13);
  ASSERT_NE(evasion, nullptr);
  evasion->tick(0.0);
  // The first tick emits and sets the wait to 0.15 s, and this one leaves it part used. The aura
  // made anew has a wait of 0, which proves that nothing was carried over.
  evasion->tick(0.05);
  actor->conditions({}, {{13, 1.0f, 1.0f}});
  const auto again = Slot<ui::evasion_aura_t>(*actor, 13);
  EXPECT_NE(again, evasion);
  EXPECT_EQ(again->countdown, 0.0);
  actor->conditions({}, {});
  EXPECT_EQ(actor->auras[13], nullptr);
}

TEST_F(AuraTest, AReloadMakesTheAurasAnewOnTheNewFigureAndRebindsTheFurtherEmitters) {
  WriteAuraRecords();
  const auto actor = Add(1, 1, 2, 2);
  actor->set_aura(Core(), {1, 1.0f, 1.0f}, true);
  actor->set_aura(Core(), {14, 1.0f, 1.0f}, true);
  // Holding the old aura keeps its address from being used again, so the comparison after the
  // reload can be relied on.
  const auto old_smoke = actor->auras[1];
  auto gone = std::make_shared<int>(0);
  auto emitter = std::make_shared<ProbeEmitter>();
  emitter->interval = 0.3;
  // Longer than the interval of 0.3, so the reload must cut it down to 0.3. The other emitter's
  // 0.1 is below its interval and must stay.
  emitter->countdown = 5.0;
  emitter->effect = std::make_unique<TwinkleProbe>(0);
  auto short_wait = std::make_shared<ProbeEmitter>();
  short_wait->interval = 0.3;
  short_wait->countdown = 0.1;
  // The empty entry in the middle checks that the reload steps over it and still reaches the last
  // one.
  actor->emitters = {emitter, nullptr, short_wait};
  const auto* const old_figure = actor->puppet->get();

  actor->modify(1, 2.0f, 1.0f, 0);
  ASSERT_NE(actor->puppet->get(), old_figure);
  ASSERT_NE(actor->auras[1], nullptr);
  EXPECT_NE(actor->auras[1], old_smoke);
  EXPECT_NE(actor->auras[14], nullptr);
  for (std::size_t kind = 0; kind < ui::aura_kinds; ++kind)
    if (kind != 1 && kind != 14) {
      EXPECT_EQ(actor->auras[kind], nullptr) << kind;
    }
  EXPECT_EQ(actor->auras[1]->actor.lock(), actor);
  AuraCalls().clear();
  Slot<ui::smoke_aura_t>(*actor, 1)->tick(0.0);
  ASSERT_EQ(AuraCalls().size(), 1u);
  // 3.3 is the size from record 33, while the rest is taken from the new figure, whose scale has
  // changed.
  EXPECT_FLOAT_EQ(AuraCalls()[0].first, SampleScale(*actor, 3.3f));

  EXPECT_EQ(emitter->actor.lock(), actor);
  EXPECT_EQ(emitter->invertible, actor->invertible);
  // The effect belonged to the old figure, so binding the emitter to the new one deletes it.
  EXPECT_EQ(emitter->effect, nullptr);
  EXPECT_EQ(TwinkleProbe::deleted, 1);
  EXPECT_EQ(emitter->countdown, 0.3);
  EXPECT_EQ(short_wait->countdown, 0.1);

  ProbeEmitter orphan;
  // Binding to no actor switches the emitter off for good instead of leaving a wait that could run
  // out.
  orphan.rebind({}, false);
  EXPECT_EQ(orphan.countdown, ui::aura_never);
}

TEST_F(AuraTest, TheRegistryHoldsTheLiveInvertibleAurasAndTheFastForwardTicksThem) {
  WriteAuraRecords();
  // Unregistered probes are advanced by their auras, which is what makes the fast-forward visible
  // in their updates.
  TwinkleProbe::mode_made = 0;
  const auto inverted = Add(1, 1, 2, 2);
  const auto fixed = Add(2, 4, 4, 4);
  for (const auto& actor : {inverted, fixed}) {
    for (const std::int32_t kind : {1, 4, 8}) actor->set_aura(Core(), {kind, 1.0f, 1.0f}, true);
  }
  // The loop above handles the fixed actor last, so the latest probe is its twinkle.
  TwinkleProbe* const fixed_probe = TwinkleProbe::last;
  {
    std::vector<std::shared_ptr<ui::aura_i>> listed;
    // The registry holds weak pointers, so only those that still lock are compared. Kind 8 and all
    // of the fixed actor's auras are expected to be missing.
    for (const auto& entry : ui::aura_emitters())
      if (const auto live = entry.lock()) listed.push_back(live);
    const std::vector<std::shared_ptr<ui::aura_i>> expected{Slot<ui::aura_i>(*inverted, 1),
                                                            Slot<ui::aura_i>(*inverted, 4)};
    EXPECT_EQ(listed, expected);
  }
  const auto twinkle = Slot<ui::twinkle_aura_t>(*inverted, 4);
  auto* const probe = static_cast<TwinkleProbe*>(twinkle->effect.get());

  AuraCalls().clear();
  ui::fast_forward_effects();
  // Thirty ticks of a thirtieth make one second in all.
  EXPECT_EQ(probe->updates, std::vector<double>(30, 1.0 / 30.0));
  EXPECT_TRUE(fixed_probe->updates.empty());
  // An interval of 0.1 s is three ticks. Even if rounding stretches each wait to four, ticks 1, 5,
  // 9 and so on up to 29 make eight emissions.
  EXPECT_GE(AuraCalls().size(), 8u);
  for (const AuraCall& call : AuraCalls()) EXPECT_EQ(call.point, inverted->puppet->get()->base_position);

  inverted->set_aura(Core(), {1, 1.0f, 1.0f}, false);
  inverted->set_aura(Core(), {5, 1.0f, 1.0f}, true);
  // Enrolling first drops the entries that have expired and then adds the new one, even an empty
  // one. The three left are the twinkle, the red aura and this empty entry.
  ui::enrol_aura({});
  ASSERT_EQ(ui::aura_emitters().size(), 3u);  // the cleared smoke was dropped before the red joined
  EXPECT_EQ(ui::aura_emitters()[1].lock(), Slot<ui::aura_i>(*inverted, 5));
}

}  // namespace
