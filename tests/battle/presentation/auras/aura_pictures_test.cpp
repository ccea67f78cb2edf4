// The aura play as a player sees it on a dressed floor: half a second in, the rings of sparks of
// the smoke, red, watery, pulse and element auras rising around their figures, the twinkle's
// effect on its figure and the anger marks over the fifth.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/presentation/actor/actor_fixture.h"
#include "battle/presentation/auras/auras.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "core/draw/screen_transform.h"
#include "effect/factory/effect_makers.h"
#include "effect/runtime/effect_table.h"
#include "gui/widget/widget_records.h"
#include "presentation_rig/plays.h"
#include "support/golden_picture.h"

namespace {

namespace ui = tovrane::Interface;

class AuraPictures : public actor_fixture::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    // The game's own tables, pictures and the floor's dressing, as the game ships them.
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
    for (const char* table : {"data/btActor.dat", "data/btSingly.dat", "data/btImage.dat"})
      std::filesystem::copy_file(built / table, program() / table, options);
    std::filesystem::copy(built / "mesh", program() / "mesh", options);
    std::filesystem::copy(built / "bmp", program() / "bmp", options);
    ResetTables();
    tovrane::master_table<ui::singlyinf_t>().reset();
    tovrane::fld_t_unload(tovrane::master_table<tovrane::imageinf_t>());
  }
  void TearDown() override {
    rig_.reset();
    tovrane::core::test::ResetScreenTransform();
    tovrane::ClearAllEffects();
    tovrane::efEffect::test::ResetEffectMakers();
    tovrane::master_table<ui::singlyinf_t>().reset();
    tovrane::fld_t_unload(tovrane::master_table<tovrane::imageinf_t>());
    ui::aura_emitters().clear();
    ActorTest::TearDown();
  }
};

TEST_F(AuraPictures, HalfASecondIntoTheAuraPlay) {
  tovrane::core::test::ResetScreenTransform();  // made for the first screen size of the program
  rig_ = std::make_unique<presentation_rig::rig_t>(presentation_rig::rig_t::form_t::full, 320, 180);
  ASSERT_TRUE(rig_->build_floor(1, xorshift128_t{1, 2, 3, 4}));
  ASSERT_GT(presentation_rig::start_play("aura", *rig_), 0.0);
  rig_->picture();  // the play's first frame, as the program draws it
  for (int step = 0; step < 30; ++step) rig_->step(1.0 / 60.0);
  const auto& actors = rig_->facade.impl->actors;
  ASSERT_EQ(actors.size(), 5u);
  const auto angry = std::dynamic_pointer_cast<ui::angry_aura_t>(actors.at(tovrane::gameid::UNIT_ID{5})->auras[8]);
  ASSERT_TRUE(angry && angry->overlay);
  EXPECT_TRUE(actors.at(tovrane::gameid::UNIT_ID{2})->is_frozen());
  EXPECT_NE(actors.at(tovrane::gameid::UNIT_ID{3})->auras[4], nullptr);
  EXPECT_TRUE(test_support::MatchesGolden(SavedFrame(), "actor_auras.png", 8, 1.0 / 200));
}

}  // namespace
