// The effect viewer as a developer runs it: the thunder ball of id 36 for 40 frames with two
// pictures (its log compared with a reference text), and its refusal of bad arguments.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/effect_textures.h"
#include "support/golden_text.h"

namespace effectview_program_test {

struct Outcome {
  int exit_code = -1;
  std::string output;
};

// Runs the viewer with the arguments (a shell word list) and reads its standard output.
Outcome RunEffectView(const std::string& arguments) {
  Outcome outcome;
  std::string command = "'";
  command.append(ZERIN_EFFECTVIEW).append("' ").append(arguments).append(" 2>/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char chunk[4096];
  std::size_t read = 0;
  while ((read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) outcome.output.append(chunk, read);
  const int status = pclose(pipe);
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// The text with every occurrence of `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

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
