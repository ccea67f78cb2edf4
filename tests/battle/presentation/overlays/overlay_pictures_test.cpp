// The overlays as a player sees them on a dressed floor: condition icons over a walker with a
// falling HP gauge and its orange figure under its feet, and a second walker's text footer
// shown while bit 5 of the mode word is set; at the rig's size and at 1920 x 1080.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "battle/presentation/actor/actor_fixture.h"
#include "battle/presentation/overlays/footer.h"
#include "battle/presentation/overlays/picture_overlays.h"
#include "core/draw/screen_transform.h"
#include "gui/widget/font_text.h"
#include "gui/widget/widget_records.h"
#include "gui/widget/gauges.h"
#include "gui/widget/image_box.h"
#include "presentation_rig/plays.h"
#include "support/fld_writer.h"
#include "support/golden_picture.h"

namespace {

namespace ui = tovrane::Interface;

constexpr float kCentred = std::numeric_limits<float>::quiet_NaN();

// A picture of `width` x `height`: `fill` inside a one-pixel `border`.
test_support::Picture Framed(int width, int height, std::uint32_t fill, std::uint32_t border) {
  test_support::Picture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      picture.pixels[static_cast<std::size_t>(y * width + x)] = edge ? border : fill;
    }
  return picture;
}

// A disc of `colour` on transparency, `size` across.
test_support::Picture Disc(int size, std::uint32_t colour) {
  test_support::Picture picture{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), 0u)};
  const double r = size / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - r, dy = y + 0.5 - r;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d < r) picture.pixels[static_cast<std::size_t>(y * size + x)] = d > r - size / 10.0 ? 0xFFFFFFFFu : colour;
    }
  return picture;
}

class OverlayPictures : public actor_fixture::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    WriteLooks();
    saved_visible_ = tovrane::Settings().BtlTextVisible;
    tovrane::Settings().BtlTextVisible = 1;
    // The floor's dressing, as the game ships it.
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy(built / "mesh", program() / "mesh", options);
    std::filesystem::copy(built / "bmp", program() / "bmp", options);
    WritePictures();
  }
  void TearDown() override {
    walker_.reset();
    guard_.reset();
    rig_.reset();
    tovrane::core::test::ResetScreenTransform();
    tovrane::fld_t_unload(tovrane::master_table<tovrane::imageinf_t>());
    tovrane::Settings().BtlTextVisible = saved_visible_;
    ActorTest::TearDown();
  }

  void Save(const std::string& name, const test_support::Picture& picture) {
    std::filesystem::create_directories(program() / "bmp");
    ASSERT_TRUE(test_support::SavePicturePng((program() / "bmp" / (name + ".png")).string(), picture));
  }

  // The image table's rows: two condition icons (3, 5), the anger marks (1019, 1020), the footer
  // backs (1212-1221) and gauges (1222-1231), the second sets orange.
  void WritePictures() {
    Save("cond3", Disc(128, 0xFF30B040));
    Save("cond5", Disc(128, 0xFF3050E0));
    Save("mark", Disc(96, 0xFFE03030));
    Save("footer_back", Framed(64, 8, 0xFF202020, 0xFF000000));
    Save("footer_gauge", Framed(64, 8, 0xFF40D060, 0xFF000000));
    Save("footer_gauge_alt", Framed(64, 8, 0xFFFF952B, 0xFF000000));
    struct row_t {
      std::int32_t id;
      const char* file;
    };
    std::vector<row_t> rows{{3, "cond3"}, {5, "cond5"}, {1019, "mark"}, {1020, "mark"}};
    for (std::int32_t id = 1212; id <= 1221; ++id) rows.push_back({id, "footer_back"});
    for (std::int32_t id = 1222; id <= 1231; ++id) rows.push_back({id, id < 1227 ? "footer_gauge" : "footer_gauge_alt"});
    std::vector<test_support::FldRecord> records;
    for (const row_t& row : rows) {
      test_support::FldRecord record(64);
      record.Set(0, row.id).Set(8, kCentred).Set(12, kCentred);
      record.Set(16, 0.0f).Set(20, 0.0f).Set(24, kCentred).Set(28, kCentred);
      const std::string file = row.file;
      for (std::size_t i = 0; i < file.size() && i < 32; ++i) record.Set(32 + i, file[i]);
      records.push_back(record);
    }
    WriteLoose("data/btImage.dat", test_support::Fld1(64, records).Bytes());
    tovrane::fld_t_unload(tovrane::master_table<tovrane::imageinf_t>());
  }

  // The walker with its gauge and icons and the guard with its text, in the largest room of
  // floor 1 (seed 1, 2, 3, 4), the gauge rolled down to 31 percent.
  void Stage(std::uint32_t width, std::uint32_t height) {
    tovrane::core::test::ResetScreenTransform();  // made for the first screen size of the program
    rig_ = std::make_unique<presentation_rig::rig_t>(presentation_rig::rig_t::form_t::full, width, height);
    ASSERT_TRUE(rig_->build_floor(1, xorshift128_t{1, 2, 3, 4}));
    ui::implement_t& facade = Facade();
    D3DXVECTOR3 middle;
    ASSERT_TRUE(presentation_rig::look_at_largest_room(*rig_, middle));
    auto light = std::make_shared<int>(0);
    facade.light(light, presentation_rig::room_light(middle), 0.0, 0.0);
    const tovrane::h_rect_t<int>& room = *presentation_rig::largest_room(*rig_);
    const auto [x, y] = presentation_rig::middle_cell(room);
    walker_ = Add(1, 2, x - 1, y);
    guard_ = Add(2, 2, x + 1, y);
    ASSERT_TRUE(walker_ && guard_);
    walker_->life_keep.push_back(light);
    walker_->marker_state.marker = 8;
    walker_->footer_hp(0, 40.0, 40.0);
    guard_->marker_state.marker = 2;
    guard_->footer(tovrane::to_basic_string_t(u"Guard"));
    facade.mode |= 0x20u;
    rig_->run(0.1);
    walker_->footer_hp(1, 12.7, 40.0);
    rig_->run(2.0);
    walker_->conditions({5, 3, 5}, {});
    rig_->step(1.0 / 60.0);
    rig_->picture();  // the frame before: every frame is drawn in the game
  }

  std::int32_t saved_visible_ = 1;
  std::shared_ptr<ui::actor_t> walker_, guard_;
};

TEST_F(OverlayPictures, IconsGaugeFigureAndTextFollowTheirFigures) {
  Stage(320, 180);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(walker_->footer_overlay->hp);
  EXPECT_EQ(walker_->footer_overlay->hp->value.shown, 31.0);
  EXPECT_EQ(walker_->conditions_overlay->current_id, 3);
  EXPECT_TRUE(test_support::MatchesGolden(SavedFrame(), "actor_overlays.png", 8, 1.0 / 200));
  EXPECT_TRUE(guard_->footer_overlay->text->visible());
  EXPECT_TRUE(walker_->footer_overlay->text->visible());
}

TEST_F(OverlayPictures, AtScreenScaleOneAndAHalfTheOverlaysKeepTheirPlaces) {
  Stage(1920, 1080);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(test_support::MatchesGolden(SavedFrame(), "actor_overlays_scaled.png", 8, 1.0 / 200));
}

}  // namespace
