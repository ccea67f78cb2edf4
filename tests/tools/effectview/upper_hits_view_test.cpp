// The effect viewer playing the blunt hits: every id of the family shows its own look (never the
// placeholder smoke), and the logs of the upper hit of id 131 (with a picture) and the blue
// larger hit of id 659 are compared with reference texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/effect_textures.h"
#include "support/golden_text.h"
#include "tools/effectview/effectview_runner.h"

namespace upper_hits_view_test {

using effectview_runner::Outcome;
using effectview_runner::Replaced;
using effectview_runner::RunEffectView;

// Runs the effect viewer as a command line and judges it by its exit code and the text it prints.
// Each test first writes the effect textures into one folder under the test output and hands that
// folder over with --data. The parameterized cases look for a few fragments in the output, while
// the two log tests compare the whole text, so any change in the viewer's wording reaches both
// kinds.
struct ViewCase {
  int id;
  std::string arguments;
  std::vector<std::string> shows;
};

class UpperHitsView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(UpperHitsView, ShowsItsLookAndNeverThePlaceholder) {
  const ViewCase& view = GetParam();
  const std::filesystem::path data = std::filesystem::path(ZERIN_TEST_OUTPUT) / "effectview_data";
  test_support::WriteEffectTextures(data);
  // Id 135 becomes "135 --frames 60 --scale 2 --param 1 --value 10 --data '...'"; the quotes keep
  // a folder name with spaces in one piece.
  const Outcome outcome = RunEffectView(std::to_string(view.id) + " --frames 60 --scale 2 --param 1 " +
                                        view.arguments + " --data '" + data.string() + "'");
  // A failed run stops here and shows its output, instead of reporting every fragment as missing.
  ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
  // The fragments may stand anywhere and in any order, and each missing one is reported by itself.
  for (const std::string& shown : view.shows) EXPECT_NE(outcome.output.find(shown), std::string::npos) << shown;
  EXPECT_EQ(outcome.output.find("CSmokeTest"), std::string::npos);
}

// The space after the class name matters: without it this text would also be found in a line of
// CUpperHitEx2.
const std::string kHit = "live efEffect::CUpperHitEx layer 16";
const std::string kLargerHit = "live efEffect::CUpperHitEx2 layer 16";
const std::string kBurst = "efEffect::CTwinkleBom layer 16";
const std::string kRings = "mesh ring 32x1 built";
const std::string kStreaks = "particles spark_ball layer 5: 12";

// The test names come from the ids (Id130, Id131), so an id can appear only once in this list.
INSTANTIATE_TEST_SUITE_P(
    Ids, UpperHitsView,
    ::testing::Values(ViewCase{130, "", {kRings, kStreaks, "sound ef933"}}, ViewCase{131, "", {kHit, kBurst, "sound ef064"}},
                      ViewCase{132, "", {kRings, kStreaks}}, ViewCase{133, "", {kHit, kBurst}},
                      ViewCase{134, "", {"particles stone_01 layer 5: 12", "sound ef803"}},
                      ViewCase{135, "--value 10", {kStreaks, "sound ef933"}},
                      ViewCase{136, "--value 9", {kRings, kBurst}},
                      ViewCase{150, "", {kRings, kStreaks}},
                      ViewCase{151, "--value 10 --extra 0.1", {"strip run", "sound ef153", kStreaks}},
                      ViewCase{152, "--value 10", {kStreaks}},
                      ViewCase{153, "--value 9", {kRings, kBurst}},
                      ViewCase{156, "", {kHit, kBurst}}, ViewCase{609, "", {kLargerHit, kBurst, "particles circle_04"}},
                      ViewCase{659, "", {kLargerHit, kBurst, "sound ef077"}}),
    [](const auto& info) { return "Id" + std::to_string(info.param.id); });

TEST(UpperHitsViewLog, TheUpperHitOfId131AndAPicture) {
  const std::filesystem::path data = std::filesystem::path(ZERIN_TEST_OUTPUT) / "effectview_data";
  test_support::WriteEffectTextures(data);
  const std::filesystem::path folder = std::filesystem::path(ZERIN_TEST_OUTPUT) / "effectview_131";
  // A frame_9.png left by an earlier run would otherwise satisfy the file check below even if this
  // run drew nothing.
  std::filesystem::remove_all(folder);
  const Outcome outcome = RunEffectView("131 --frames 30 --scale 2 --param 1 --data '" + data.string() + "' --png '" +
                                        folder.string() + "' --at 9");
  ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "frame_9.png"));
  // The picture folder's path differs between machines, so it is replaced with OUT before the
  // comparison; the reference text holds OUT as well.
  EXPECT_TRUE(test_support::MatchesGoldenText(Replaced(outcome.output, folder.string(), "OUT"),
                                              "golden/effects/effectview_131.txt"));
}

// The blue larger hit's composition: its flash rings, the circle wave and the hit, and what the
// hit sends up, frame by frame.
TEST(UpperHitsViewLog, TheBlueLargerHitOfId659) {
  const std::filesystem::path data = std::filesystem::path(ZERIN_TEST_OUTPUT) / "effectview_data";
  test_support::WriteEffectTextures(data);
  const Outcome outcome = RunEffectView("659 --frames 24 --scale 2 --data '" + data.string() + "'");
  ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
  // The output is compared unaltered here, since this run writes no picture and has no picture
  // folder to replace.
  EXPECT_TRUE(test_support::MatchesGoldenText(outcome.output, "golden/effects/effectview_659.txt"));
}

}  // namespace upper_hits_view_test
