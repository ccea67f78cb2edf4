// The effect viewer as a developer runs it: the thunder ball of id 36 for 40 frames with two
// pictures (its log compared with a reference text), and its refusal of bad arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/effect_textures.h"
#include "support/golden_text.h"
#include "tools/effectview/effectview_runner.h"

namespace effectview_program_test {

using effectview_runner::Outcome;
using effectview_runner::Replaced;
using effectview_runner::RunEffectView;

TEST(EffectViewProgram, TheThunderBallsLogAndTwoPictures) {
  const std::filesystem::path folder = std::filesystem::path(ZERIN_TEST_OUTPUT) / "effectview_36";
  std::filesystem::remove_all(folder);
  const Outcome outcome = RunEffectView("36 --frames 40 --png '" + folder.string() + "' --at 10,20");
  ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "frame_10.png"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "frame_20.png"));
  EXPECT_TRUE(test_support::MatchesGoldenText(Replaced(outcome.output, folder.string(), "OUT"),
                                              "golden/effects/effectview_36.txt"));
}

TEST(EffectViewProgram, RefusesBadArgumentsWithExitCodeTwo) {
  for (const char* arguments : {"0", "734", "", "36 --frames 0", "36 --png somewhere", "36 --at 1,2",
                                "36 --value 1 --value-int 2", "36 --seed 1,2,3", "36 --pos 1,2", "36 --dt nan",
                                "36 --bogus 1", "36 --at 3,2 --png x", "36 --scale 1e30", "36 --pos 0,inf,0"}) {
    EXPECT_EQ(RunEffectView(arguments).exit_code, 2) << arguments;
  }
}

// The spawner ids with the stand-in pictures: their particles or ring, never the placeholder.
TEST(EffectViewProgram, TheSpawnerIdsShowTheirParticles) {
  const std::filesystem::path data = std::filesystem::path(ZERIN_TEST_OUTPUT) / "effectview_data";
  test_support::WriteEffectTextures(data);
  for (const int id : {6, 139, 172, 320, 505}) {
    const Outcome outcome = RunEffectView(std::to_string(id) + " --frames 20 --data '" + data.string() + "'");
    ASSERT_EQ(outcome.exit_code, 0) << id;
    const std::string shows = id == 320 ? "mesh ring 32x1 built" : id == 139 ? "particles smoke layer 2" : "particles ";
    EXPECT_NE(outcome.output.find(shows), std::string::npos) << id << "\n" << outcome.output;
    EXPECT_EQ(outcome.output.find("CSmokeTest"), std::string::npos) << id;
  }
}

}  // namespace effectview_program_test
