// The model settings' answers and their defaults.
#include "script/model/model_setting_json.h"

#include <gtest/gtest.h>

#include <string>

#include "model_fixture.h"

namespace model_setting_json_test {

using namespace tovrane::script;

namespace {

using tovrane::charmodel::get_id;

// Turns an inline JSON text into a settings object for the tests below, which check what each
// getter answers for present, missing, wrongly typed and out-of-range values. The tests pass
// temporaries whose bytes are gone once the declaration ends, so later answers have to come from
// what was parsed. Each test runs inside a started runtime whose kept log lines are cleared first,
// which lets the invalid document be recognised by its single message.
ModelSettingJsonEx Read(const std::string& text) { return ModelSettingJsonEx(text.data(), text.size()); }

class ModelSettingTest : public tovrane::charmodel::test::RuntimeTest {};

// The object is cut off after its colon, so parsing fails. The getters must still be callable on
// the unusable settings and answer 0 and the empty string.
TEST_F(ModelSettingTest, InvalidJsonIsLoggedAndUnusable) {
  const ModelSettingJsonEx settings = Read("{\"FileReferences\": ");
  EXPECT_FALSE(settings.IsValid());
  // This has to be an assertion, since the next line indexes the first entry.
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], "Invalid Json document.\n");
  EXPECT_EQ(settings.GetMotionCount("Idle"), 0);
  EXPECT_EQ(settings.GetModelFileName(), "");
}

// A root-level layout is refused and must leave the caller's map alone. Because the same map is
// passed again, the exact comparison at the end also relies on it still being empty. A value that
// is not a number keeps its key and reads as 0.
TEST_F(ModelSettingTest, LayoutIsReadOnlyInsideFileReferences) {
  std::map<std::string, float> layout;
  EXPECT_FALSE(Read(R"({"Layout": {"Width": 2}})").GetLayoutMap(layout));
  EXPECT_TRUE(layout.empty());
  EXPECT_TRUE(Read(R"({"FileReferences": {"Layout": {"Width": 2, "X": "a"}}})").GetLayoutMap(layout));
  EXPECT_EQ(layout, (std::map<std::string, float>{{"Width", 2.0f}, {"X", 0.0f}}));
}

// A missing key and a key of another type give different answers. A missing fade time is -1 and a
// missing breath weight 1, while a string in either place reads as 0.
TEST_F(ModelSettingTest, MotionEntriesAnswerTheirKeysDefaults) {
  const ModelSettingJsonEx s = Read(R"({"FileReferences": {"Motions": {"G": [
      {"File": "a.json", "FadeOutTime": "x", "JumpIndex": "2", "BreathWeight": "x", "Memo": "note",
       "LipWeight": [0.5, "x"], "LipTimer": [2, null], "LipId": ["A", "B"]},
      {"FadeInTime": 0.25, "JumpIndex": 1, "EndDelay": 1.5, "BreathWeight": 0.5}]}}})");
  ASSERT_TRUE(s.IsValid());
  EXPECT_EQ(s.GetMotionCount("G"), 2);
  EXPECT_EQ(s.GetMotionCount("None"), 0);
  EXPECT_EQ(s.GetMotionFileName("G", 0), "a.json");
  EXPECT_FLOAT_EQ(s.GetMotionFadeInTimeValue("G", 0), -1.0f);   // missing
  EXPECT_FLOAT_EQ(s.GetMotionFadeOutTimeValue("G", 0), 0.0f);   // another type
  EXPECT_FLOAT_EQ(s.GetMotionFadeInTimeValue("G", 1), 0.25f);
  EXPECT_EQ(s.GetMotionJumpIndex("G", 0), 0);                   // a string is no integer
  EXPECT_EQ(s.GetMotionJumpIndex("G", 1), 1);
  EXPECT_EQ(s.GetMotionJumpIndex("G", 5), -1);                  // past the end: missing
  EXPECT_FLOAT_EQ(s.GetMotionEndDelay("G", 0), 0.0f);
  EXPECT_FLOAT_EQ(s.GetMotionEndDelay("G", 1), 1.5f);
  EXPECT_FLOAT_EQ(s.GetMotionBreathWeight("G", 0), 0.0f);
  EXPECT_FLOAT_EQ(s.GetMotionBreathWeight("G", 1), 0.5f);
  EXPECT_FLOAT_EQ(s.GetMotionBreathWeight("G", 9), 1.0f);
  // The memo is asked for by group alone; here the answer comes from the group's first entry.
  EXPECT_EQ(s.GetMotionMemo("G"), "note");
  EXPECT_EQ(s.GetMotionMemo("None"), "");
  // Inside these lists a wrongly typed element takes the list's own default, not 0: "x" becomes
  // weight 1 and null becomes timer -1. The vector is reused, so the second comparison also shows
  // that old contents are replaced instead of appended to.
  std::vector<float> values;
  EXPECT_EQ(s.GetMotionLipWeights("G", 0, values), 2);
  EXPECT_EQ(values, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_EQ(s.GetMotionLipTimers("G", 0, values), 2);
  EXPECT_EQ(values, (std::vector<float>{2.0f, -1.0f}));
  std::vector<const tovrane::charmodel::Id*> ids;
  EXPECT_EQ(s.GetMotionLipIds("G", 0, ids), 2);
  EXPECT_EQ(ids[1], get_id("B"));
  EXPECT_EQ(s.GetMotionLipIds("G", 1, ids), 0);
}

// Groups and hit areas sit at the root, beside the file references. The number in the texture list
// still counts as an entry, so the count is 2 while its name is empty. Hit area offsets default to
// 0 and scales to 1, but a scale of another type reads as 0.
TEST_F(ModelSettingTest, ExpressionsHitAreasAndIdGroups) {
  const ModelSettingJsonEx s = Read(R"({
    "FileReferences": {"Moc": "m.json", "Textures": ["tex/a.png", 3], "Physics": "p.json", "UserData": "u.json",
                       "Expressions": [{"Name": "smile", "File": "s.json"}, {"Name": "blush", "PartsNo": 1,
                                        "LipId": ["M"], "LipWeight": [0.5]}]},
    "Groups": [{"Name": "LipSync", "Ids": ["M"]}],
    "HitAreas": [{"Id": "Head", "Name": "head", "OffsetX": 4, "ScaleY": "x"}]})");
  EXPECT_EQ(s.GetModelFileName(), "m.json");
  EXPECT_EQ(s.GetTextureCount(), 2);
  EXPECT_EQ(s.GetTextureDirectory(), "tex");
  EXPECT_EQ(s.GetTextureFileName(1), "");
  EXPECT_EQ(s.GetPhysicsFileName(), "p.json");
  EXPECT_EQ(s.GetPoseFileName(), "");
  EXPECT_EQ(s.GetUserDataFile(), "u.json");
  EXPECT_EQ(s.GetExpressionCount(), 2);
  EXPECT_EQ(s.GetExpressionPartsNo(0), 0);
  EXPECT_EQ(s.GetExpressionPartsNo(1), 1);
  std::vector<float> weights;
  EXPECT_EQ(s.GetExpressionLipWeights(1, weights), 1);
  EXPECT_EQ(s.GetEyeBlinkParameterCount(), 0);  // no "EyeBlink" group
  EXPECT_EQ(s.GetLipSyncParameterCount(), 1);
  EXPECT_EQ(s.GetLipSyncParameterId(0), get_id("M"));
  EXPECT_EQ(s.GetHitAreasCount(), 1);
  EXPECT_EQ(s.GetHitAreaId(0), get_id("Head"));
  EXPECT_FLOAT_EQ(s.GetHitAreaOffsetX(0), 4.0f);
  EXPECT_FLOAT_EQ(s.GetHitAreaOffsetY(0), 0.0f);
  EXPECT_FLOAT_EQ(s.GetHitAreaScaleX(0), 1.0f);
  EXPECT_FLOAT_EQ(s.GetHitAreaScaleY(0), 0.0f);
}

// Both numbers lie outside the range of int and float, where a plain C++ conversion is undefined,
// so they are held at the nearest finite limit. The comparisons are exact because the limits
// themselves are expected.
TEST_F(ModelSettingTest, HugeNumbersAreHeldWithinRange) {
  const ModelSettingJsonEx s = Read(R"({"FileReferences": {"Motions": {"G": [{"JumpIndex": 1e300, "EndDelay": -1e300}]}}})");
  EXPECT_EQ(s.GetMotionJumpIndex("G", 0), std::numeric_limits<int>::max());
  EXPECT_EQ(s.GetMotionEndDelay("G", 0), -std::numeric_limits<float>::max());
}

}  // namespace

}  // namespace model_setting_json_test
