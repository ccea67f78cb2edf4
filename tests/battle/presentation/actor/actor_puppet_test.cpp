// The names actors load their puppets by, the face table of a model with faces, the puppets
// read ahead for later units, what a puppet keeps loaded, the battle's shared model loader and
// the scale matrices.
#include "battle/presentation/actor/actor_puppet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle/presentation/actor/actor_fixture.h"
#include "core/graphic/matrices.h"
#include "platform/kernel/strings.h"
#include "puppet/holders/effect_holder.h"
#include "field/model/model.h"
#include "puppet/holders/model_holder.h"
#include "puppet/implement/implement.h"

namespace {

using actor_fixture::ActorTest;
using actor_fixture::LookRecord;
using tovrane::Interface::actorinf_t;

// A record built in memory (its bytes as the table holds them).
struct look_t {
  // Copies the raw bytes over the structure, so the record must be at least as long as it and
  // follow the same layout.
  explicit look_t(const test_support::FldRecord& record) { std::memcpy(&info, record.Bytes().data(), sizeof info); }
  actorinf_t info;
};

// An empty name returns before the conversion and never hands over its character pointer.
std::string Narrow(const tovrane::wstring_t& text) {
  return text.empty() ? std::string() : platform::Utf16ToUtf8(text.c_str());
}

// Offset 56 of a model's record decides which folder its name is looked up in.
test_support::FldRecord Model(const std::string& name, float side) {
  test_support::FldRecord record = LookRecord(1, 'M', 0, name);
  record.Set(56, side);
  return record;
}

// Only a negative side chooses OBJ; 0 and NaN both give ENEMY, as NaN fails every ordered
// comparison. Names come out in upper case, and a leading "..\" climbs out of the folder. Sprite
// numbers are padded to three digits, -1 names the item picture, and the unknown shape X is
// treated as a sprite.
TEST(ActorPuppetNames, ModelsSpritesAndEffectsAreNamedByTheirRecords) {
  EXPECT_EQ(Narrow(tovrane::Interface::model_path(look_t(Model("tree", 0.0f)).info)), "ENEMY\\TREE");
  EXPECT_EQ(Narrow(tovrane::Interface::model_path(look_t(Model("tree", -1.0f)).info)), "OBJ\\TREE");
  EXPECT_EQ(Narrow(tovrane::Interface::model_path(look_t(Model("tree", std::nanf(""))).info)), "ENEMY\\TREE");
  EXPECT_EQ(Narrow(tovrane::Interface::model_path(look_t(Model("..\\EFFECT\\BALL", 0.0f)).info)), "EFFECT\\BALL");
  EXPECT_EQ(Narrow(tovrane::Interface::actor_puppet_name(look_t(LookRecord(1, 'S', 12)).info)), "UNIT\\CH012");
  EXPECT_EQ(Narrow(tovrane::Interface::actor_puppet_name(look_t(LookRecord(1, 'S', -1)).info)), "BATTLE\\ITEM");
  EXPECT_EQ(Narrow(tovrane::Interface::actor_puppet_name(look_t(LookRecord(1, 'X', 3)).info)), "UNIT\\CH003");
  EXPECT_EQ(Narrow(tovrane::Interface::actor_puppet_name(look_t(LookRecord(1, 'E', 40)).info)), ".EFFECT_40");
  EXPECT_EQ(Narrow(tovrane::Interface::actor_puppet_name(look_t(Model("tree", 0.0f)).info)), "ENEMY\\TREE");
}

// Needs the full rig, since the model and its face textures are really loaded from the copied
// folders.
TEST_F(ActorTest, TheModelLoadsWithItsFacesFromItsFolderAndTheOpacityBecomesAFactor) {
  WriteLooks();
  auto& facade = Facade(presentation_rig::rig_t::form_t::full);
  const actorinf_t* const lancer = tovrane::Interface::find_actorinf(1);
  ASSERT_NE(lancer, nullptr);
  const auto loaded = tovrane::Interface::load_actor_puppet(facade.core, *lancer, true, 1.0f, 0.5f, false, true);
  ASSERT_TRUE(loaded.puppet);
  ASSERT_TRUE(loaded.opacity);
  // An opacity below 1 comes back as a factor the caller can go on changing; at exactly 1 no
  // factor is made, as the second load shows.
  EXPECT_EQ(*loaded.opacity, 0.5);
  auto* const model = dynamic_cast<tovrane::puppet::model_t*>(loaded.puppet->get()->holder());
  ASSERT_NE(model, nullptr);
  EXPECT_NE(model->model(), nullptr);
  EXPECT_NE(loaded.puppet->get()->face_table(), nullptr);
  const auto opaque = tovrane::Interface::load_actor_puppet(facade.core, *lancer, true, 1.0f, 1.0f, false, true);
  EXPECT_FALSE(opaque.opacity);
  const actorinf_t* const nothing = tovrane::Interface::find_actorinf(3);
  // Look 3 has a record but nothing to load, and the result is an empty puppet rather than an
  // error.
  EXPECT_FALSE(tovrane::Interface::load_actor_puppet(facade.core, *nothing, true, 1.0f, 0.5f, false, true).puppet);
}

// For an effect the picture number becomes the request's id, and offsets 56 and 60 become its
// value and its extra parameter; offset 56 is the field that picks the folder for a model.
TEST_F(ActorTest, AnEffectLookMakesAnEffectPuppetWithTheRecordsParameters) {
  test_support::FldRecord effect = LookRecord(9, 'E', 40);
  effect.Set(56, 1.5f).Set(60, 2.5f);
  WriteLooks({effect});
  auto& facade = Facade();
  const auto loaded = tovrane::Interface::load_actor_puppet(facade.core, *tovrane::Interface::find_actorinf(9), true,
                                                            1.0f, 1.0f, false, false);
  ASSERT_TRUE(loaded.puppet);
  const auto* const holder = dynamic_cast<const tovrane::puppet::effect_t*>(loaded.puppet->get()->holder());
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->request().id, 40);
  EXPECT_EQ(holder->request().ValueAsFloat(), 1.5f);
  EXPECT_EQ(holder->request().extra, 2.5f);
}

// A loaded look is shared by later requests, while a failed one leaves an entry that the next
// request tries to fill again.
TEST_F(ActorTest, APreloadLoadsOnceAndAnIdWithoutRecordIsTriedAgain) {
  WriteLooks();
  auto& facade = Facade();
  const std::shared_ptr<void> walker = facade.presentation_preload(2);
  ASSERT_TRUE(walker);
  EXPECT_EQ(facade.presentation_preload(2), walker);
  // The preload is handed out as an untyped pointer, so this cast holds only as long as it points
  // at an actor puppet.
  const auto* const parked = static_cast<tovrane::Interface::actor_puppet_t*>(walker.get());
  // Until a unit needs it, the puppet waits 1000 below the floor with an opacity of 0, so it
  // cannot show in the scene.
  EXPECT_EQ(parked->puppet->get()->base_position, D3DXVECTOR3(0.0f, -1000.0f, 0.0f));
  ASSERT_TRUE(parked->opacity);
  EXPECT_EQ(*parked->opacity, 0.0);
  EXPECT_FALSE(facade.presentation_preload(7));
  // The failed id keeps an entry without a puppet. Once a record for 7 is written, the same call
  // succeeds.
  ASSERT_EQ(facade.preloads->count(7), 1u);
  WriteLooks({LookRecord(7, 'S', 1)});
  EXPECT_TRUE(facade.presentation_preload(7));
  facade.presentation_preload_list({1, 2, 404});
  // The entries are 1, 2, 7 and 404: the list adds 1 and the unknown 404, and leaves the walker's
  // existing puppet in place.
  EXPECT_EQ(facade.preloads->size(), 4u);
  EXPECT_EQ(facade.preloads->at(2), walker);
}

// A model's count of references, read without changing it.
std::int32_t ModelReferences(tovrane::CModel* model) {
  // Release returns the count left after it, so taking one reference and giving it back reads the
  // number and leaves it unchanged. The model must not be null.
  model->AddRef();
  return model->Release();
}

// Measures ownership by reference counts: keeping the resources adds exactly one reference to a
// face and one to the model, and clearing the list gives both back.
TEST_F(ActorTest, KeptResourcesHoldTheFaceTexturesAndTheModelOrTheSprite) {
  WriteLooks();
  auto& facade = Facade(presentation_rig::rig_t::form_t::full);
  const auto lancer =
      tovrane::Interface::load_actor_puppet(facade.core, *tovrane::Interface::find_actorinf(1), true, 1.0f, 1.0f,
                                            false, true);
  ASSERT_TRUE(lancer.puppet);
  std::vector<tovrane::texture_ptr_t> faces;
  lancer.puppet->get()->collect_textures(faces);
  // The comparisons below use the first face, so an empty list has to stop the test here.
  ASSERT_FALSE(faces.empty());
  auto* const figure = dynamic_cast<tovrane::puppet::model_t*>(lancer.puppet->get()->holder());
  ASSERT_TRUE(figure && figure->model());
  // Both starting counts are read before anything is kept. They include the references held by the
  // puppet and by the local list of faces, so only the differences matter.
  const std::int32_t model_references = ModelReferences(figure->model());
  const long face_references = faces.front().use_count();

  std::vector<std::shared_ptr<void>> resources;
  tovrane::Interface::keep_puppet_resources(*lancer.puppet->get(), resources);
  ASSERT_EQ(resources.size(), faces.size() + 1) << "every face texture, then the model";
  EXPECT_EQ(resources.front().get(), faces.front().get());
  // The kept entry is the model itself and not a copy, which is why its own count rises.
  EXPECT_EQ(resources.back().get(), figure->model());
  EXPECT_EQ(faces.front().use_count(), face_references + 1);
  EXPECT_EQ(ModelReferences(figure->model()), model_references + 1);
  resources.clear();
  EXPECT_EQ(faces.front().use_count(), face_references);
  EXPECT_EQ(ModelReferences(figure->model()), model_references);

  const auto walker =
      tovrane::Interface::load_actor_puppet(facade.core, *tovrane::Interface::find_actorinf(2), true, 1.0f, 1.0f,
                                            false, true);
  ASSERT_TRUE(walker.puppet);
  // The list was emptied above, so the single entry found in it comes from the sprite.
  tovrane::Interface::keep_puppet_resources(*walker.puppet->get(), resources);
  EXPECT_EQ(resources.size(), 1u) << "a copy of the sprite, no faces";
}

// The loader belongs to the lists that keep it. The global access finds it but does not own it, so
// it is gone once the last list is.
TEST(PuppetAccelerator, TheBattlesLoaderLivesWhileABattleKeepsIt) {
  // Holds only if no earlier test still keeps a loader.
  EXPECT_FALSE(tovrane::puppet::get_load_accelerator());
  {
    std::vector<std::shared_ptr<void>> keep;
    tovrane::Interface::puppet_accelerator_make(keep);
    ASSERT_EQ(keep.size(), 1u);
    const auto storage = tovrane::puppet::get_load_accelerator();
    EXPECT_EQ(storage, keep.front());
    std::vector<std::shared_ptr<void>> second;
    tovrane::Interface::puppet_accelerator_make(second);
    // A second battle made while the first is alive joins the existing loader instead of replacing
    // it.
    EXPECT_EQ(second.front(), keep.front());
  }
  // The inner block has ended, and with it both lists and the local pointer, which would also have
  // kept the loader alive.
  EXPECT_FALSE(tovrane::puppet::get_load_accelerator());
}

// Compares pointers: a scale of 1 in both directions returns the one shared matrix, while any real
// scale gets a matrix of its own.
TEST(ScaleMatrix, UnscaledIsTheSharedIdentity) {
  EXPECT_EQ(tovrane::Interface::make_scale_matrix(1.0f, 1.0f), tovrane::graphic::shared_view_matrix());
  const auto scaled = tovrane::Interface::make_scale_matrix(2.0f, 0.5f);
  EXPECT_NE(scaled, tovrane::graphic::shared_view_matrix());
  EXPECT_EQ(scaled->_11, 2.0f);
  EXPECT_EQ(scaled->_22, 0.5f);
  // The two factors apply to width and height; depth keeps its scale of 1.
  EXPECT_EQ(scaled->_33, 1.0f);
}

}  // namespace
