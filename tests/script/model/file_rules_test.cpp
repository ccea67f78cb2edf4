// Every refusal rule of the model, motion and expression readers, each on a small document:
// the whole file is refused with one log line naming the rule. Physics and pose files are read
// and noted, user data is kept.
#include <string>

#include <gtest/gtest.h>

#include "script/model/model_fixture.h"
#include "script/model/runtime/user_model.h"

namespace tovrane::charmodel {
namespace {

// Feeds small JSON documents to the loaders of a UserModel and checks both what is kept and what
// is logged. The string builders wrap a fragment in an otherwise acceptable document, so that a
// case fails for the rule it names. Two parameterized suites, one for models and one for motions
// and expressions, expect a null result and a single log line containing the case's rule text. The
// remaining tests load documents that are accepted, and check limits, notes, user data, memory
// balance and hit tests.
struct RefusalCase {
  const char* name;
  std::string document;
  const char* rule;  // part of the one log line
};

// The fragment is pasted after the Id and its comma, so it must hold complete members without a
// comma at either end. The document declares only parameter P and part Body, which makes Q and
// Legs unknown ids in the cases below.
std::string mesh_with(const std::string& drawable) {
  return R"({"Canvas": {"Width": 10, "Height": 10},
    "Parameters": [{"Id": "P", "Min": 0, "Max": 1}], "Parts": [{"Id": "Body"}],
    "Drawables": [{"Id": "D", )" + drawable + "}]}";
}

// Six position numbers make three vertices, so valid indices are 0 to 2 and an offset list needs
// six numbers.
const std::string kTriangle = R"("Positions": [0, 0, 1, 0, 0, 1], "Uvs": [0, 0, 1, 0, 0, 1])";

// The caller supplies the rest of the key, Values and Offsets, without the closing brace; this
// adds the brace and closes the list.
std::string key_with(const std::string& key) { return kTriangle + R"(, "Keys": [{"Parameter": "P", )" + key + "}]"; }

// Returns the array with its brackets. The comma goes before every element but the first, as JSON
// allows none at the end, and a count of 0 gives an empty array.
std::string many(const std::string& element, std::size_t count) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) list += (i ? "," : "") + element;
  return "[" + list + "]";
}

// Numbering the ids P0, P1 and so on keeps them distinct, so the entry limit is the only rule a
// large count can break.
std::string many_parameters(std::size_t count) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) list += (i ? "," : "") + std::string(R"({"Id": "P)") + std::to_string(i) + R"(", "Min": 0, "Max": 1})";
  return R"({"Canvas": {"Width": 10, "Height": 10}, "Parameters": [)" + list + "]}";
}

// Empty position and UV lists are accepted, which keeps a document of more than a thousand
// drawables small.
std::string many_drawables(std::size_t count) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i)
    list += (i ? "," : "") + std::string(R"({"Id": "D)") + std::to_string(i) + R"(", "Positions": [], "Uvs": []})";
  return R"({"Canvas": {"Width": 10, "Height": 10}, "Drawables": [)" + list + "]}";
}

// Every key names the same parameter P. That is allowed, as the limit test loads 64 of them, so
// only the number of keys matters.
std::string key_list(std::size_t count) {
  return kTriangle + R"(, "Keys": )" + many(R"({"Parameter": "P", "Values": [0], "Offsets": [[0, 0, 0, 0, 0, 0]]})", count);
}

// Values count up from 0 because equal neighbours are refused, and each gets its own offset list
// to satisfy the one-per-value rule. They run past P's Max of 1, which does not stop the file from
// loading.
std::string many_values(std::size_t count) {
  std::string values, offsets;
  for (std::size_t i = 0; i < count; ++i) {
    values += (i ? "," : "") + std::to_string(i);
    offsets += (i ? "," : "") + std::string("[0, 0, 0, 0, 0, 0]");
  }
  return key_with(R"("Values": [)" + values + R"(], "Offsets": [)" + offsets + "]");
}

// Adds only the parameter interface, since RuntimeTest already supplies the gtest base class.
// Plain TEST_F tests also use this fixture; they have no parameter and must not call GetParam().
class ModelRefusalTest : public test::RuntimeTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ModelRefusalTest, RefusesTheWholeFileWithOneLine) {
  UserModel owner;
  owner.load_model(GetParam().document.data(), GetParam().document.size());
  // The owner is new, so both pointers staying null shows that a refused file leaves no half-built
  // model or matrix behind.
  EXPECT_EQ(owner.model(), nullptr);
  EXPECT_EQ(owner.model_matrix(), nullptr);
  // A fatal check, because the next line reads the first entry and would go out of range on an
  // empty list.
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_NE(lines()[0].find(GetParam().rule), std::string::npos) << lines()[0];
}

// Several cases sit just past an edge. 1e39 is valid JSON and fits a double, but exceeds the
// largest float, about 3.4e38. Index 3 is the first one past a triangle's vertices 0 to 2. 2 x
// 65537 = 131074 position numbers is one vertex over the limit of 131072 / 2 = 65536; its empty
// Uvs also differ in count, so the size limit has to be reported first. Forty nested brackets are
// balanced, yet count as no JSON document because of their depth.
INSTANTIATE_TEST_SUITE_P(
    Rules, ModelRefusalTest,
    ::testing::Values(
        RefusalCase{"NotJson", "{\"Canvas\": ", "not a JSON document"},
        RefusalCase{"NotAnObject", "[1, 2]", "not a JSON object"},
        RefusalCase{"TooDeep", std::string(40, '[') + std::string(40, ']'), "not a JSON document"},
        RefusalCase{"NoCanvas", R"({"Drawables": []})", "Canvas: missing"},
        RefusalCase{"FlatCanvas", R"({"Canvas": {"Width": 10, "Height": 0}})", "a side that is not above 0"},
        RefusalCase{"NonFiniteNumber", mesh_with(R"("Positions": [0, 1e39, 1, 0, 0, 1], "Uvs": [0, 0, 1, 0, 0, 1])"),
                    "Drawables[0].Positions[1]: a number that is not finite"},
        RefusalCase{"PastFloatRange", mesh_with(R"("Opacity": 1e300, )" + kTriangle), "a number that is not finite"},
        RefusalCase{"OddPositionCount", mesh_with(R"("Positions": [0, 0, 1], "Uvs": [0, 0, 1])"), "an odd count"},
        RefusalCase{"UnequalUvCount", mesh_with(R"("Positions": [0, 0, 1, 0], "Uvs": [0, 0])"), "a count unlike the positions'"},
        RefusalCase{"IndexPastTheVertices", mesh_with(kTriangle + R"(, "Indices": [0, 1, 3])"), "an index at or past the vertex count"},
        RefusalCase{"NegativeIndex", mesh_with(kTriangle + R"(, "Indices": [0, 1, -1])"), "an index at or past the vertex count"},
        RefusalCase{"PartialTriangle", mesh_with(kTriangle + R"(, "Indices": [0, 1])"), "a partial triangle"},
        RefusalCase{"ValuesNotAscending", mesh_with(key_with(R"("Values": [0, 0], "Offsets": [[0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0]])")),
                    "values not ascending"},
        RefusalCase{"OffsetListOfTheWrongLength", mesh_with(key_with(R"("Values": [0], "Offsets": [[0, 0]])")), "an offset list of the wrong length"},
        RefusalCase{"OffsetListsPerValue", mesh_with(key_with(R"("Values": [0, 1], "Offsets": [[0, 0, 0, 0, 0, 0]])")), "not one offset list per value"},
        RefusalCase{"OpacitiesPerValue", mesh_with(key_with(R"("Values": [0], "Offsets": [[0, 0, 0, 0, 0, 0]], "Opacities": [1, 1])")),
                    "not one opacity per value"},
        RefusalCase{"UnknownParameter", mesh_with(kTriangle + R"(, "Keys": [{"Parameter": "Q", "Values": [0], "Offsets": [[0, 0, 0, 0, 0, 0]]}])"),
                    "an unknown parameter id"},
        RefusalCase{"UnknownPart", mesh_with(R"("Part": "Legs", )" + kTriangle), "an unknown part id"},
        RefusalCase{"UnknownBlend", mesh_with(R"("Blend": "Screen", )" + kTriangle), "not Normal, Additive or Multiply"},
        RefusalCase{"MinAboveMax", R"({"Canvas": {"Width": 1, "Height": 1}, "Parameters": [{"Id": "P", "Min": 2, "Max": 1}]})", "Min above Max"},
        RefusalCase{"IdGivenTwice", R"({"Canvas": {"Width": 1, "Height": 1}, "Parts": [{"Id": "A"}, {"Id": "A"}]})", "an id given twice"},
        RefusalCase{"TooManyParameters", many_parameters(1025), "more than 1024 entries"},
        RefusalCase{"TooManyDrawables", many_drawables(1025), "more than 1024 entries"},
        RefusalCase{"TooManyVertices", mesh_with(R"("Positions": )" + many("0", 2 * 65537) + R"(, "Uvs": [])"), "more than 131072 entries"},
        RefusalCase{"TooManyKeys", mesh_with(key_list(65)), "Keys: more than 64 entries"},
        RefusalCase{"TooManyValues", mesh_with(many_values(33)), "Values: more than 32 entries"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Each document holds exactly the largest accepted count, one less than its refused counterpart
// above. A single owner takes all four in turn, so loading again over an earlier model has to work
// too.
TEST_F(ModelRefusalTest, TheLimitsThemselvesAreTaken) {
  UserModel owner;
  for (const std::string& document : {many_parameters(1024), many_drawables(1024), mesh_with(key_list(64)), mesh_with(many_values(32))}) {
    owner.load_model(document.data(), document.size());
    EXPECT_NE(owner.model(), nullptr);
  }
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(lines().empty()) << lines().front();
}

// Text passed as more lands before Curves and has to end with its own comma.
std::string motion_with(const std::string& keys, const std::string& more = "") {
  return R"({"Duration": 1, )" + more + R"("Curves": [{"Target": "Parameter", "Id": "P", "Keys": )" + keys + "}]}";
}

class MotionRefusalTest : public test::RuntimeTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MotionRefusalTest, RefusesTheWholeFileWithOneLine) {
  UserModel owner;
  // The start of the case name picks the loader, so an expression case must keep the Expression
  // prefix or its document goes to the motion reader.
  const bool expression = std::string(GetParam().name).starts_with("Expression");
  const std::string& document = GetParam().document;
  // The name face appears in the log line, and the ExpressionNotJson case matches on it.
  if (expression) EXPECT_EQ(owner.load_expression(document.data(), document.size(), "face"), nullptr);
  else EXPECT_EQ(owner.load_motion(document.data(), document.size(), nullptr), nullptr);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_NE(lines()[0].find(GetParam().rule), std::string::npos) << lines()[0];
}

// 1e999 overflows even a double and already fails as JSON, while -1e39 parses and is then refused
// as not finite. Two keys at time 1 break the order, since times must rise strictly. The handle
// case has keys at times 0 and 1 with a second handle at 1.5, beyond the later key.
INSTANTIATE_TEST_SUITE_P(
    Rules, MotionRefusalTest,
    ::testing::Values(
        RefusalCase{"NoDuration", R"({"Curves": []})", "Duration: missing"},
        RefusalCase{"ZeroDuration", R"({"Duration": 0})", "Duration: not above 0"},
        RefusalCase{"LoopNotAFlag", R"({"Duration": 1, "Loop": 1})", "not true or false"},
        RefusalCase{"UnknownTarget", R"({"Duration": 1, "Curves": [{"Target": "Bone", "Id": "P", "Keys": [{"Time": 0, "Value": 0}]}]})",
                    "not Parameter, PartOpacity or Model"},
        RefusalCase{"UnknownModelCurve", R"({"Duration": 1, "Curves": [{"Target": "Model", "Id": "Opacity", "Keys": [{"Time": 0, "Value": 0}]}]})",
                    "a model curve other than EyeBlink or LipSync"},
        RefusalCase{"NoKeys", motion_with("[]"), "Keys: empty"},
        RefusalCase{"KeyTimesNotAscending", motion_with(R"([{"Time": 1, "Value": 0}, {"Time": 1, "Value": 1}])"), "key times not ascending"},
        RefusalCase{"UnknownCurve", motion_with(R"([{"Time": 0, "Value": 0, "Curve": "Cubic"}])"), "not Linear, Step, InverseStep or Bezier"},
        RefusalCase{"ShortHandles", motion_with(R"([{"Time": 0, "Value": 0, "Curve": "Bezier", "Handles": [0, 0]}, {"Time": 1, "Value": 1}])"),
                    "not four numbers"},
        RefusalCase{"HandleOutsideItsKeys",
                    motion_with(R"([{"Time": 0, "Value": 0, "Curve": "Bezier", "Handles": [0.5, 0, 1.5, 1]}, {"Time": 1, "Value": 1}])"),
                    "a handle outside its keys"},
        RefusalCase{"NonFiniteValue", motion_with(R"([{"Time": 0, "Value": -1e39}])"), "a number that is not finite"},
        RefusalCase{"NumberPastDouble", motion_with(R"([{"Time": 0, "Value": 1e999}])"), "not a JSON document"},
        RefusalCase{"EventWithoutText", R"({"Duration": 1, "Events": [{"Time": 0.5, "Value": 3}]})", "Events[0].Value: not a text"},
        RefusalCase{"TooManyEvents", R"({"Duration": 1, "Events": )" + many(R"({"Time": 0, "Value": ""})", 1025) + "}", "more than 1024 entries"},
        RefusalCase{"ExpressionUnknownBlend", R"({"Parameters": [{"Id": "P", "Value": 1, "Blend": "Screen"}]})", "not Add, Multiply or Overwrite"},
        RefusalCase{"ExpressionNoValue", R"({"Parameters": [{"Id": "P"}]})", "Parameters[0].Value: missing"},
        RefusalCase{"ExpressionNotJson", "{,}", "expression file \"face\" refused"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Lowers the threshold to Debug so that the notes about physics and pose files reach the captured
// lines.
class NotedFileTest : public test::RuntimeTest {
  LogLevel level() const override { return LogLevel::Debug; }
};

TEST_F(NotedFileTest, PhysicsAndPoseAreReadNotedAndChangeNothing) {
  UserModel owner;
  const std::string mesh = test::read_fixture("fixture.mesh.json");
  owner.load_model(mesh.data(), mesh.size());
  const std::string settings = R"({"Version": 3, "Settings": [{"Id": "Hair"}]})";
  owner.load_physics(settings.data(), settings.size());
  owner.load_pose(settings.data(), settings.size());
  ASSERT_NE(owner.physics(), nullptr);
  ASSERT_NE(owner.pose(), nullptr);
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_NE(lines()[0].find("physics"), std::string::npos);
  EXPECT_NE(lines()[1].find("pose"), std::string::npos);
  // Set before both calls, so that a write by physics or pose would show. The exact comparison
  // works because 0.5 has an exact float form.
  owner.model()->set_parameter(get_id("ParamSway"), 0.5f);
  owner.physics()->evaluate(*owner.model(), 0.1f);
  owner.pose()->update_parameters(*owner.model(), 0.1f);
  EXPECT_EQ(owner.model()->parameter_value(get_id("ParamSway")), 0.5f);
  // A failed load also drops the physics object from the earlier good one, so a pointer taken from
  // physics() should not be kept across loads.
  owner.load_physics("nope", 4);
  EXPECT_EQ(owner.physics(), nullptr);
}

// Runs on the fixture that leaves the level alone: the same kind of load that gives a note under
// NotedFileTest still succeeds here, but writes no line.
TEST_F(ModelRefusalTest, MessagesBelowTheOptionsLevelAreNotWritten) {
  UserModel owner;
  const std::string settings = "{}";
  owner.load_physics(settings.data(), settings.size());  // a detailed note only
  EXPECT_NE(owner.physics(), nullptr);
  EXPECT_TRUE(lines().empty());
}

TEST_F(NotedFileTest, UserDataIsKept) {
  UserModel owner;
  const std::string data = R"({"UserData": [{"Target": "ArtMesh", "Id": "Face", "Value": "blush"}]})";
  owner.load_user_data(data.data(), data.size());
  ASSERT_NE(owner.user_data(), nullptr);
  ASSERT_EQ(owner.user_data()->entries().size(), 1u);
  EXPECT_EQ(owner.user_data()->entries()[0].id, "Face");
  EXPECT_EQ(owner.user_data()->entries()[0].value, "blush");
}

TEST_F(NotedFileTest, ArraysComeFromTheStartedAllocatorAndGoBack) {
  {
    UserModel owner;
    const std::string mesh = test::read_fixture("fixture.mesh.json");
    owner.load_model(mesh.data(), mesh.size());
    ASSERT_NE(owner.model(), nullptr);
    // Without this, the zero balance below would also pass if the model had never used this
    // allocator.
    EXPECT_GT(allocator.made, 10);
  }
  // Checked after the inner block, whose end destroys the owner; while the model lives, its arrays
  // are still held.
  EXPECT_EQ(allocator.held, 0);
}

TEST_F(NotedFileTest, TheDrawableHitTestUsesItsCurrentBounds) {
  UserModel owner;
  const std::string mesh = test::read_fixture("fixture.mesh.json");
  owner.load_model(mesh.data(), mesh.size());
  const Id* face = get_id("Face");
  EXPECT_TRUE(owner.is_hit(face, 5.0f, 5.0f));
  EXPECT_FALSE(owner.is_hit(face, 15.0f, 5.0f));
  owner.model()->set_parameter(get_id("ParamSway"), 1.0f);
  // Bounds follow the deformed vertices, so the model is updated after the parameter change. The
  // point at x = 15, a miss before, is then inside Face.
  owner.model()->update();
  EXPECT_TRUE(owner.is_hit(face, 15.0f, 5.0f));
  EXPECT_FALSE(owner.is_hit(get_id("Nobody"), 0.0f, 0.0f));
  // Only the mesh was loaded, with no settings to name a hit area, so Head misses although the
  // same point hit the Face drawable above.
  EXPECT_FALSE(owner.hit_test("Head", 5.0f, 5.0f));
}

}  // namespace
}  // namespace tovrane::charmodel
