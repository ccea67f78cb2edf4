// The effect viewer playing the knife skills and knife flurries from the project's fixed seed:
// each id's log (per frame the live effects, what ended, the particles added by texture and layer,
// and the sounds) is compared with its reference text, and none shows the placeholder smoke.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/effect_textures.h"
#include "support/golden_text.h"
#include "tools/effectview/effectview_runner.h"

namespace knife_skills_view_test {

using effectview_runner::Outcome;
using effectview_runner::RunEffectView;

struct KnifeLogCase {
  int id;
  std::string arguments;  // beyond the id, the frames and the data folder
  std::string name;       // of the reference text
};

class KnifeSkillsLog : public ::testing::TestWithParam<KnifeLogCase> {};

TEST_P(KnifeSkillsLog, MatchesItsReferenceLog) {
  const KnifeLogCase& c = GetParam();
  const std::filesystem::path data = std::filesystem::path(ZERIN_TEST_OUTPUT) / "effectview_data";
  test_support::WriteEffectTextures(data);
  const Outcome outcome =
      RunEffectView(std::to_string(c.id) + " --frames 36 " + c.arguments + " --data '" + data.string() + "'");
  ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(outcome.output.find("CSmokeTest"), std::string::npos);
  EXPECT_TRUE(test_support::MatchesGoldenText(outcome.output, "golden/effects/knife/" + c.name + ".txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Ids, KnifeSkillsLog,
    ::testing::Values(KnifeLogCase{65, "--scale 2", "id65"}, KnifeLogCase{66, "", "id66"},
                      KnifeLogCase{157, "--scale 2", "id157"}, KnifeLogCase{159, "--scale 2", "id159"},
                      KnifeLogCase{203, "--scale 2", "id203"}, KnifeLogCase{204, "--scale 2 --value -30 --param -1", "id204"},
                      KnifeLogCase{206, "--scale 2 --param 0.5", "id206"}, KnifeLogCase{207, "--scale 2", "id207"},
                      KnifeLogCase{228, "--scale 2", "id228"}, KnifeLogCase{229, "--scale 2", "id229"},
                      KnifeLogCase{230, "--scale 2 --value 4 --extra 0.05", "id230"},
                      KnifeLogCase{243, "--scale 1.5", "id243"}, KnifeLogCase{246, "--value 3 --extra 0.1", "id246"},
                      KnifeLogCase{250, "", "id250"}, KnifeLogCase{251, "--scale 2 --value 90", "id251"},
                      KnifeLogCase{303, "--scale 3", "id303"}, KnifeLogCase{304, "--value 45 --param -1", "id304"},
                      KnifeLogCase{376, "", "id376"}, KnifeLogCase{378, "--value 2 --extra 0.2", "id378"},
                      KnifeLogCase{389, "", "id389"}, KnifeLogCase{398, "--scale 2", "id398"},
                      KnifeLogCase{435, "--scale 2", "id435"}, KnifeLogCase{658, "--scale 2", "id658"},
                      KnifeLogCase{724, "--scale 2 --value 120", "id724"}, KnifeLogCase{727, "--scale 2", "id727"}),
    [](const auto& info) { return info.param.name; });

}  // namespace knife_skills_view_test
