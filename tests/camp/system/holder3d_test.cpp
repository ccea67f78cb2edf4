// The camp's 3D holder: made on the bridge's first request, its perspective and camera, the
// background picture drawn over the whole screen with the picture's share of its texture, and
// the device state put back afterwards.
#include "camp/system/holder3d.h"

#include <gtest/gtest.h>

#include <memory>

#include "camp/camp_fixture.h"
#include "device/d3d/texture.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "support/golden_picture.h"
#include "support/picture_files.h"
#include "support/surface_picture.h"
#include "platform/kernel/strings.h"
#include "support/temp_home.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"

namespace {

// A facility with a picture of its own.
class pictured_facility_t : public camp_test::test_facility_t, public tovrane::camp::has_bg_name_t {
 public:
  const tovrane::wstring_t& bg_name() const override { return name; }
  tovrane::wstring_t name;
};

class CampHolderTest : public camp_test::CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    CreateScreen(1280, 720);
    tovrane::camp::install_camp_system();
  }
  void TearDown() override {
    tovrane::camp::set_make_camp_io_holder3d({});
    if (picture_) picture_->Release();
    if (folder_set_) tovrane::files::test::SetProgramFolder(u"");
    CampTest::TearDown();
  }

  // A 1000 x 500 picture (red, green, blue and white quarters) in the corner of a 1024 x 512
  // texture whose margin stays transparent, cached under the name the facility gives.
  void MakePicture() {
    ASSERT_EQ(tovrane::D3D_CreateTexture(&picture_, 1024, 512, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), S_OK);
    const std::vector<std::uint8_t> bytes = test_support::MakeBmp(1000, 500, [](const int x, const int y) -> std::uint32_t {
      const bool right = x >= 500, bottom = y >= 250;
      return bottom ? (right ? 0xffffffu : 0x0000ffu) : (right ? 0x00ff00u : 0xff0000u);
    });
    const RECT corner{0, 0, 1000, 500};
    ASSERT_EQ(picture_->Load(bytes.data(), static_cast<UINT>(bytes.size()), &corner), S_OK);
    picture_->image_width = 1000;
    picture_->image_height = 500;
    // Listed as a loaded picture of that name, so the holder's load finds it in the cache.
    picture_->flags &= ~tovrane::D3DTextureMadeEmpty;
    // The facility names the picture as the story names its pictures; the texture is kept under
    // the file that name stands for beside the program.
    tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(home_.path().string()) + u"/");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    folder_set_ = true;
    picture_name_ = tovrane::to_basic_string_t(u"camp\\holder_test_background");
    const WCHAR* const path = CreateFileName(ResourceFileNames, menu2::kPictureFileKind, picture_name_.c_str());
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(picture_->SetKey(path));
  }
  // Opens a camp whose facility refuses (no menus) over a new bridge.
  std::shared_ptr<tovrane::camp::camp_io_t> OpenCamp(std::shared_ptr<camp_test::test_facility_t> facility) {
    auto bridge = std::make_shared<tovrane::camp::camp_io_t>();
    facility->refuse = true;
    EXPECT_EQ(tovrane::camp::start_camp_process(bridge, std::move(facility)), 1);
    return bridge;
  }

  tovrane::D3DTexture* picture_ = nullptr;
  tovrane::wstring_t picture_name_;
  test_support::TempHome home_;
  bool folder_set_ = false;
};

TEST_F(CampHolderTest, TheBridgeMakesTheHolderOnceWithTheCampsViewAndNoneWithoutACamp) {
  tovrane::camp::camp_io_t unlinked;
  EXPECT_EQ(unlinked.scene_3d(), nullptr);
  const auto bridge = OpenCamp(std::make_shared<camp_test::test_facility_t>());
  tovrane::core::has_3d_t* const part = bridge->scene_3d();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(bridge->scene_3d(), part);
  EXPECT_EQ(bridge->menu_scale(), 1.0f);
  auto* const holder = dynamic_cast<tovrane::camp::camp_holder3d_t*>(bridge->holder.get());
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->priority(), static_cast<std::int32_t>(0x80000001u));
  EXPECT_EQ(holder->background(), nullptr);
  const tovrane::core::has_3d_t::context_t& context = holder->part().context();
  EXPECT_FLOAT_EQ(context.applied.perspective.fov, 0.4363323f);
  EXPECT_FLOAT_EQ(context.applied.perspective.aspect, 16.0f / 9.0f);
  EXPECT_EQ(context.applied.perspective.near_plane, 1.0f);
  EXPECT_EQ(context.applied.perspective.far_plane, 2000.0f);
  EXPECT_FLOAT_EQ(context.camera->pitch, 0.6981317f);
  EXPECT_EQ(context.camera->distance, 70.0f);
  EXPECT_EQ(context.camera->target_x, 0.0f);
  EXPECT_EQ(context.camera->target_z, 0.0f);
}

TEST_F(CampHolderTest, TheBackgroundQuadShowsThePictureOverTheWholeScreen) {
  MakePicture();
  auto facility = std::make_shared<pictured_facility_t>();
  facility->name = picture_name_;
  const auto bridge = OpenCamp(facility);
  ASSERT_NE(bridge->scene_3d(), nullptr);
  auto* const holder = dynamic_cast<tovrane::camp::camp_holder3d_t*>(bridge->holder.get());
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(holder->background(), nullptr);
  EXPECT_EQ(holder->background()->image_width, 1000u);
  EXPECT_EQ(holder->background()->surface_width, 1024u);
  EXPECT_FLOAT_EQ(holder->quad()[2].u, 1000.0f / 1024.0f);
  EXPECT_FLOAT_EQ(holder->quad()[2].v, 500.0f / 512.0f);

  IDirect3DDevice9Ex* const device = Device();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff404040, 1.0f, 0);
  device->BeginScene();
  const device_snapshot_t before = device_snapshot_t::Of(device);
  holder->draw_layer(tovrane::core::has_3d_t::LAYER{1});  // only layer 0 has the picture
  holder->draw_layer(tovrane::core::has_3d_t::LAYER{0});
  EXPECT_TRUE(device_snapshot_t::Of(device) == before);
  device->EndScene();
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &target), S_OK);
  const test_support::Picture drawn = test_support::RenderTargetPicture(device, target);
  target->Release();
  ASSERT_EQ(drawn.width, 1280);
  // One pixel in eight each way keeps the reference small; the quarters meet at the centre.
  test_support::Picture sampled{160, 90, {}};
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 160; ++x) sampled.pixels.push_back(drawn.pixels[static_cast<std::size_t>(y * 8 + 4) * 1280 + x * 8 + 4]);
  EXPECT_EQ(sampled.pixels[0] & 0xffffff, 0xff0000u);
  EXPECT_EQ(sampled.pixels[159] & 0xffffff, 0x00ff00u);
  EXPECT_EQ(sampled.pixels[89 * 160] & 0xffffff, 0x0000ffu);
  EXPECT_EQ(sampled.pixels[89 * 160 + 159] & 0xffffff, 0xffffffu);
  // The texture's margin never shows: every sample is one of the picture's colours.
  for (const std::uint32_t pixel : sampled.pixels) {
    const std::uint32_t rgb = pixel & 0xffffff;
    EXPECT_TRUE(rgb == 0xff0000u || rgb == 0x00ff00u || rgb == 0x0000ffu || rgb == 0xffffffu) << std::hex << rgb;
  }
  EXPECT_EQ(sampled.pixels[44 * 160 + 79] & 0xffffff, 0xff0000u);  // just above and left of the centre
  EXPECT_EQ(sampled.pixels[45 * 160 + 80] & 0xffffff, 0xffffffu);
  EXPECT_TRUE(test_support::MatchesGolden(sampled, "camp_background_quad.png", 8, 0.01));
}

}  // namespace
