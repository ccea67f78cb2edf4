// The sliding cut-in of id 557 as the effect viewer shows it: its probe log frame by frame (the
// cut-in, its streak band, its sound and its end), and its pictures at 0.1, 0.5, 0.9, 1.05 and
// 1.5 s drawn with a generated 1024-pixel-high picture and streak texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "effect/factory/effect_factory.h"
#include "effect/golden_fixture.h"
#include "effect/sound/effect_sound.h"
#include "effect/view/effect_view.h"
#include "effectview/view_frame.h"
#include "support/effect_textures.h"
#include "support/golden_text.h"
#include "support/picture_files.h"
#include "tools/effectview/probe_fixture.h"
#include "tools/effectview/probe_log_runner.h"

namespace cut_in_view_test {

constexpr double kStep = 1.0 / 60.0;

// An RGBA picture of the size whose pixels `pixel` gives as 0xAARRGGBB from (u, v) in 0 to 1.
template <class Pixel>
void WritePicture(const std::filesystem::path& file, const int width, const int height, Pixel pixel) {
  test_support::PngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.color_type = 6;
  std::vector<std::uint16_t> samples;
  samples.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t argb = pixel((x + 0.5) / width, (y + 0.5) / height);
      samples.insert(samples.end(), {static_cast<std::uint16_t>(argb >> 16 & 0xFF), static_cast<std::uint16_t>(argb >> 8 & 0xFF),
                                     static_cast<std::uint16_t>(argb & 0xFF), static_cast<std::uint16_t>(argb >> 24)});
    }
  }
  std::filesystem::create_directories(file.parent_path());
  test_support::WriteBytes(file, test_support::MakePng(layout, samples));
}

// Picture 10 (512 x 1024): an opaque ellipse shaded from orange at the top to violet at the
// bottom with a dark band across, transparent around it; and the streak texture: white bands
// across v, so that its scrolling shows.
void WriteCutInPictures(const std::filesystem::path& program) {
  WritePicture(program / "bmp" / "effect" / "cut010.png", 512, 1024, [](const double u, const double v) {
    const double r = std::hypot((u - 0.5) / 0.5, (v - 0.5) / 0.5);
    if (r > 1.0) return std::uint32_t{0};
    const bool band = std::fabs(v - 0.4) < 0.05;
    const auto red = static_cast<std::uint32_t>(band ? 40 : 240 - 80 * v);
    const auto green = static_cast<std::uint32_t>(band ? 40 : 160 * (1.0 - v));
    const auto blue = static_cast<std::uint32_t>(band ? 40 : 60 + 180 * v);
    return 0xFF000000u | red << 16 | green << 8 | blue;
  });
  WritePicture(program / "bmp" / "effect" / "cutin.png", 64, 64, [](const double /*u*/, const double v) {
    const auto alpha = static_cast<std::uint32_t>(255.0 * std::pow(std::fabs(std::sin(3.0 * 3.14159265 * v)), 4.0));
    return alpha << 24 | 0xFFFFFFu;
  });
}

using CutInProbeLogTest = EffectProbeTest;

TEST_F(CutInProbeLogTest, TheSlideOfId557MatchesItsReferenceLog) {
  WritePng("bmp/effect/cut010.png", 16, 32);
  tovrane::EffectRequest request;
  request.id = 557;
  const probe_log_runner::ProbeRun run = probe_log_runner::RunProbeLog(request, 150);
  // The first update runs at clock 0: the clock first past 1.8 s, 1.8167, comes in frame 110.
  EXPECT_EQ(run.frames, 110);
  EXPECT_EQ(run.refused, 0);
  EXPECT_TRUE(test_support::MatchesGoldenText(run.log, "golden/effects/elements/cut_in_557.txt"));
}

class CutInGoldenTest : public EffectGoldenTest {
 protected:
  void SetUp() override {
    EffectGoldenTest::SetUp();
    test_support::WriteEffectTextures(program());
    WriteCutInPictures(program());
    tovrane::efEffect::test::SetEffectSoundPlayer([](const WCHAR*, LONG, DWORD, float) { return HRESULT{0}; });
  }
  void TearDown() override {
    tovrane::efEffect::test::SetEffectSoundPlayer({});
    EffectGoldenTest::TearDown();
  }
};

TEST_F(CutInGoldenTest, Id557SlidesInDriftsFlashesAndLeaves) {
  struct Shot {
    int frame;
    const char* name;
  };
  constexpr Shot kShots[] = {{6, "0100"}, {30, "0500"}, {54, "0900"}, {63, "1050"}, {90, "1500"}};
  tovrane::EffectRequest request;
  request.id = 557;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  tovrane::EffectView::Update();
  tovrane::UpdateAllEffects(0.0);
  int frame = 0;
  for (const Shot& shot : kShots) {
    for (; frame < shot.frame; ++frame) {
      tovrane::EffectView::Update();
      tovrane::UpdateAllEffects(kStep);
    }
    effectview::DrawEffectFrame(device_);
    EXPECT_TRUE(test_support::MatchesGolden(Frame(), std::string("effects/elements/cut_in_10_") + shot.name + ".png", 4,
                                            1.0 / 500))
        << shot.name;
  }
}

}  // namespace cut_in_view_test
