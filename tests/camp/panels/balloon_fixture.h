// Balloon tests: a camp whose facility makes the description balloon (and opens no menu), over
// a program folder of its own for the battle configuration and the balloon's frame picture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "camp/camp_fixture.h"
#include "camp/panels/balloon_viewer.h"
#include "core/draw/scene_draw.h"
#include "data/config/bt_config.h"
#include "platform/kernel/strings.h"
#include "support/golden_picture.h"
#include "support/surface_picture.h"
#include "support/temp_home.h"
#include "tlib/files/archive.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"

namespace camp_test {

class balloon_facility_t final : public test_facility_t {
 public:
  balloon_facility_t() { refuse = true; }
  std::shared_ptr<tovrane::camp::balloon_viewer_t> make_balloon_panel(system_t& system) override {
    return tovrane::camp::make_balloon_viewer(system);
  }
};

class BalloonCampTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    std::filesystem::create_directories(program());
    tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(program().string()) + u"/");
    tovrane::files::test::SetLanguageFolder(u"lang_ja-JP");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    tovrane::btconfig_unload();
  }
  void TearDown() override {
    camp_.reset();
    CampTest::TearDown();
    tovrane::btconfig_unload();
    tovrane::files::test::ResetArchives();
    tovrane::files::test::SetProgramFolder(u"");
    tovrane::files::test::SetLanguageFolder(u"");
  }

  std::filesystem::path program() const { return home_.path() / "program"; }
  // Starts the camp and finds its balloon.
  void OpenCamp() {
    ASSERT_EQ(tovrane::camp::start_camp_process(std::make_shared<tovrane::camp::camp_io_t>(),
                                                 std::make_shared<balloon_facility_t>()),
              1);
    camp_ = tovrane::camp::current_camp_system();
    ASSERT_NE(camp_, nullptr);
    balloon_ = camp_->balloon_panel.get();
    ASSERT_NE(balloon_, nullptr);
  }
  // One frame of the balloon.
  static tovrane::advancer::state_t Frame(const bool running = true, const double seconds = 1.0 / 60.0) {
    tovrane::advancer::state_t state;
    state.running = running;
    state.frame_time = seconds;
    state.delta = running ? seconds : 0.0;
    return state;
  }
  void Advance(const int frames, const bool running = true, const double seconds = 1.0 / 60.0) {
    for (int i = 0; i < frames; ++i) balloon_->advance(Frame(running, seconds));
  }
  // The camp's draw list drawn alone over the blue-grey test screen; the whole screen, read back.
  test_support::Picture DrawCampScreen() const {
    return test_support::DrawnScreen(Device(), [&] { tovrane::core::draw_2d_scene(camp_->draw_list()); });
  }
  // The standard frame's pictures in the program folder: its fill, edges and corners.
  void WriteFramePictures() const {
    std::filesystem::create_directories(program() / "bmp");
    const std::uint32_t colours[4] = {0xe0182838u, 0xffc0b090u, 0xffc0b090u, 0xffe8d8a8u};
    for (int i = 0; i < 4; ++i) {
      const test_support::Picture picture{16, 16, std::vector<std::uint32_t>(256, colours[i])};
      ASSERT_TRUE(test_support::SavePicturePng((program() / "bmp" / ("frame" + std::to_string(i) + ".png")).string(),
                                               picture));
    }
  }

  test_support::TempHome home_;
  std::shared_ptr<system_t> camp_;
  tovrane::camp::balloon_viewer_t* balloon_ = nullptr;
};

}  // namespace camp_test
