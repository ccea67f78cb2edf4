// A battle presentation with actors: a temporary program folder holding the shipped puppets
// (definitions, models, sprites) and a "btActor" table written by the test, the floor grid set
// to the size asked, and the presentation rig's facade.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "battle/stratum/grid_types.h"
#include "core/scene3d/render_state.h"
#include "presentation_rig/rig.h"
#include "support/fld_writer.h"
#include "support/golden_picture.h"
#include "support/picture_files.h"
#include "support/program_folder.h"

namespace actor_fixture {

// The record of a model ('M') or sprite ('S') unit look; floats left out are 0.
inline test_support::FldRecord LookRecord(std::int32_t id, std::int32_t shape, std::int32_t picture,
                                          const std::string& model_name = "") {
  test_support::FldRecord record(132);
  record.Set(0, id).Set(4, shape).Set(8, picture).Set(64, 1.0f).Set(80, 1.0f);
  for (std::size_t i = 0; i < model_name.size() && i < 31; ++i) record.Set(12 + i, model_name[i]);
  const char stand[] = "stand";  // upper-cased when it is asked for
  for (std::size_t i = 0; i < sizeof stand; ++i) record.Set(44 + i, stand[i]);
  return record;
}

// The product of the live opacity factors of the actor's puppet.
inline float CombinedOpacity(const tovrane::Interface::actor_t& actor) {
  const auto* list = actor.puppet->get()->opacity_list();
  if (list == nullptr) return 1.0f;
  double product = 1.0;
  for (const auto& entry : list->entries)
    if (const auto value = entry.lock()) product *= *value;
  return static_cast<float>(product);
}

// A view of `width` x `height` pixels in which every world point (x, y, z) lands on pixel
// (width / 2 + x, height / 2 - y) at depth `depth`.
inline void SetFlatView(float width, float height, float depth) {
  tovrane::core::view_t& view = tovrane::core::view_record().current;
  view.viewport = {0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  m._11 = 2.0f / width;
  m._22 = 2.0f / height;
  m._33 = 0.0f;
  m._43 = depth;
  view.view_projection_world = m;
}

class ActorTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    shipped_ = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();  // the build, beside the program
    ProgramFolderTest::SetUp();
    CopyShipped("data/btPuppet.dat");
    for (const char* folder : {"mesh", "mesh/enemy", "sprite", "sprite/unit", "sprite/battle", "bmp/battle"})
      CopyFolder(folder);
    ResetTables();
    tovrane::stratum::grid_width = 10;
    tovrane::stratum::grid_height = 10;
  }
  void TearDown() override {
    rig_.reset();
    ResetTables();
    tovrane::stratum::grid_width = 0;
    tovrane::stratum::grid_height = 0;
    ProgramFolderTest::TearDown();
  }

  static void ResetTables() { tovrane::master_table<tovrane::Interface::actorinf_t>().reset(); }

  // The lancer model (1, faces on), the walker sprite (2) and a look with nothing to load (3),
  // with the records the test adds.
  void WriteLooks(std::vector<test_support::FldRecord> more = {}) {
    test_support::FldRecord lancer = LookRecord(1, 'M', 0, "lancer");
    lancer.Set(68, 3.0f).Set(84, 1.2f).Set(88, 8.0f).Set(129, std::uint8_t{1});
    test_support::FldRecord walker = LookRecord(2, 'S', 1);
    walker.Set(64, 8.0f).Set(68, 2.0f).Set(84, std::numeric_limits<float>::quiet_NaN()).Set(88, 6.0f);
    std::vector<test_support::FldRecord> records{lancer, walker, LookRecord(3, 'S', 999)};
    records.insert(records.end(), more.begin(), more.end());
    WriteLoose("data/btActor.dat", test_support::Fld1(132, records).Bytes());
    ResetTables();
  }

  tovrane::Interface::implement_t& Facade(presentation_rig::rig_t::form_t form = presentation_rig::rig_t::form_t::bare) {
    if (!rig_) rig_ = std::make_unique<presentation_rig::rig_t>(form);
    return *rig_->make_interface().impl;
  }

  // A unit of look `look` on cell (x, y) facing `direction`.
  std::shared_ptr<tovrane::Interface::actor_t> Add(std::int32_t unit, std::int32_t look, std::int32_t x,
                                                    std::int32_t y, std::int32_t direction = 4,
                                                    std::int32_t footprint = 1, float scale = 1.0f) {
    auto init = std::make_shared<tovrane::Interface::unit_actor_init_t>(tovrane::gameid::UNIT_ID{unit}, look, 0, x,
                                                                        y, 100.0, false);
    init->direction = direction;
    init->footprint = footprint;
    init->scale = scale;
    return Facade().add_actor(init);
  }

  // The rig's frame as its program writes it, read back.
  test_support::Picture SavedFrame() const {
    const std::string frame = (program() / "frame.png").string();
    EXPECT_TRUE(rig_->save(frame));
    test_support::Picture picture;
    EXPECT_TRUE(test_support::LoadPicturePng(frame, picture));
    return picture;
  }

  std::unique_ptr<presentation_rig::rig_t> rig_;

 private:
  void CopyShipped(const std::string& relative) const {
    const std::filesystem::path to = program() / relative;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(shipped_ / relative, to, std::filesystem::copy_options::overwrite_existing);
  }
  void CopyFolder(const std::string& relative) const {
    const std::filesystem::path from = shipped_ / relative;
    if (!std::filesystem::is_directory(from)) return;
    for (const auto& entry : std::filesystem::directory_iterator(from))
      if (entry.is_regular_file()) CopyShipped(relative + "/" + entry.path().filename().string());
  }

  std::filesystem::path shipped_;
};

}  // namespace actor_fixture
