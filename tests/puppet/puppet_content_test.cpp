// The program's own puppets as the build ships them: the definitions "data\btPuppet.dat", the
// lancer model, the walker sprite and the test field they stand on.
#include <gtest/gtest.h>

#include <memory>

#include "core/sprite/sprite.h"
#include "device/objects/object_fixture.h"
#include "field/map/field_map.h"
#include "field/model/model.h"
#include "fieldbase/field_setting.h"
#include "fieldbase/text/material_extend.h"
#include "puppet/definitions/definition.h"
#include "puppet/holders/model_holder.h"
#include "puppet/holders/sprite_holder.h"
#include "puppet/implement/puppet.h"
#include "puppet/locaters/locater.h"
#include "shipped_puppets.h"

namespace puppet_content_test {

using namespace tovrane;
using namespace tovrane::puppet;

namespace {

// Gives each test a fresh program folder with the shipped files in it, so the tests read the same
// definitions and meshes as the program.
class ShippedPuppets : public object_test::ObjectTest {
 protected:
  void SetUp() override {
    // The base prepares the program folder and the device, so it has to run before the files are
    // copied there.
    ObjectTest::SetUp();
    test::CopyShippedPuppets(program());
  }
};

TEST_F(ShippedPuppets, TheDefinitionsNameTheLancerAndTheWalker) {
  const std::shared_ptr<implement_t::shared_t> table = get_definitions();
  // The counts are asserted first because at() throws on a missing key, which would hide the plain
  // reason for the failure.
  ASSERT_EQ(table->count('M'), 1u);
  ASSERT_EQ(table->count('S'), 1u);
  const definition_t& lancer = table->at('M').at(wstring_t(u"lancer"));
  EXPECT_EQ(lancer.locater_names.size(), 6u);
  const auto attack = lancer.animations.find(string_t("ATTACK01"));
  ASSERT_NE(attack, lancer.animations.end());
  const auto& parts = *attack->second->timing->parts;
  ASSERT_EQ(parts.size(), 2u) << "the attack once, then standing";
  // Compared for equality and not by mask, so any further flag on the attack part fails here.
  EXPECT_EQ(parts[0].flags, anime_part_named | anime_part_counted);
  EXPECT_EQ(parts[1].name, string_t("STAND"));
  EXPECT_EQ(table->at('S').at(wstring_t(u"walker")).animations.size(), 4u);
}

TEST_F(ShippedPuppets, TheLancerPlaysItsFourSetsAndFindsItsPoints) {
  // The puppet is made without a core, so nothing advances it by itself and the test has to step
  // it by hand.
  puppet_t lancer(nullptr, 'M', wstring_t(u"lancer"), 1.0f, false, true);
  ASSERT_TRUE(lancer);
  holder_t* const holder = lancer.get()->holder();
  ASSERT_NE(holder, nullptr);
  for (const auto& [name, seconds] : {std::pair{"STAND", 1.0}, {"MOVE", 0.6}, {"ATTACK01", 0.8}, {"DAMAGE", 0.4}})
    EXPECT_NEAR(holder->anime_length(string_t(name)), seconds, 1e-6) << name;
  // A token for the owner that get_locater() asks for. It stays alive for the whole test, longer
  // than the locaters made with it.
  const auto owner = std::make_shared<int>(0);
  for (const char* frame : {"body", "head", "hand_R", "weapon_tip", "foot_L", "foot_R"}) {
    const std::unique_ptr<locater_t> locater = holder->get_locater(owner, frame);
    ASSERT_NE(locater, nullptr) << frame;
    EXPECT_NE(locater->matrix(), nullptr) << frame;
  }
  EXPECT_TRUE(lancer.play(string_t("ATTACK01")).first);
  // Moves 0.3 s into the 0.8 s attack, to the pose in which the height of the spear tip is
  // measured.
  lancer.step_now(0.3);
  const std::unique_ptr<locater_t> tip = holder->get_locater(owner, "weapon_tip");
  ASSERT_NE(tip, nullptr);
  // position() returns a pointer that may be null, so it is asserted before the line below reads
  // through it.
  ASSERT_NE(tip->position(), nullptr);
  EXPECT_GT(tip->position()->y, 2.0f) << "the spear is raised in the thrust";
}

TEST_F(ShippedPuppets, TheWalkerHasItsFourAnimationsInEveryDirection) {
  sprite_t walker(wstring_t(u"walker"), 0);
  ASSERT_NE(walker.sprite(), nullptr);
  for (const auto& [name, seconds] : {std::pair{"STAND", 1.0}, {"RUN", 0.6}, {"ATTACK0", 0.8}, {"DAMAGE", 0.4}}) {
    EXPECT_NEAR(walker.anime_length(string_t(name)), seconds, 1e-9) << name;
    // The length is found under the bare name, while the records carry a direction from 0 to 4,
    // for example "RUN_0" to "RUN_4". A direction missing from the sprite would not show in the
    // length check.
    for (int d = 0; d < 5; ++d) {
      const std::string variant = std::string(name) + "_" + std::to_string(d);
      EXPECT_NE(walker.sprite()->find_animation_record(variant.c_str()), nullptr) << variant;
    }
  }
}

TEST_F(ShippedPuppets, TheTestFieldLoadsWithItsEnvironment) {
  SFieldSetting settings;
  // The settings are read before the mesh because the map's Load() takes them as an argument.
  ASSERT_TRUE(settings.Load((platform::Utf8ToUtf16(program().string()) + u"/mesh/testfield_env.txt").c_str()));
  EXPECT_EQ(settings.bg_color, 0xFF96BEE6u);
  const std::u16string path = platform::Utf8ToUtf16((program() / "mesh" / "testfield.x").string());
  const std::unique_ptr<CXFileExtend> extension = load_material_extension(path.c_str());
  // The map is given back with Release() and not with delete, so it is held by a plain pointer.
  auto* const map = new CFieldMap();
  CModel* const model = map->Load(path.c_str(), extension.get(), &settings, nullptr, false, 0);
  // An expectation and not an assertion: a failed load must still reach the Release() below, or
  // the map would leak into the following tests.
  EXPECT_NE(model, nullptr);
  map->Release();
}

}  // namespace

}  // namespace puppet_content_test
