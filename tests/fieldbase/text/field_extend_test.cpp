// The field settings text: every key, the edge cases of its values, and SFieldSetting::Load.
#include "fieldbase/text/field_extend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/kernel/debug_output.h"
#include "support/program_folder.h"

namespace field_extend_test {

using namespace tovrane;

namespace {

// Parses short field texts into an SFieldSetting and compares both the stored values and the
// captured debug output. ParseField runs one text, Message cuts the error line down to its last
// part, and the FieldKeys table uses both to cover accepted and refused texts. The later tests
// look at what a failed parse leaves behind, read a whole fixture, and go through
// SFieldSetting::Load with real files. Angles are written in degrees in the text but stored in
// radians, so expectations multiply by this factor.
constexpr float Degree = 3.14159265358979f / 180.0f;

// The outcome of one parse, kept together so that a test can look at the record even when ok is
// false.
struct Parsed {
  bool ok = false;
  SFieldSetting setting;
  std::u16string log;
};

std::unique_ptr<Parsed> ParseField(const std::string& text) {
  // The capture has to exist before the parse, or the error line would be missed.
  platform::test::DebugOutputCapture log;
  auto parsed = std::make_unique<Parsed>();
  // The loader writes through this pointer while it parses, so the record must outlive it. The
  // record sits on the heap and keeps its address when the unique_ptr is returned.
  CFieldExtend loader(&parsed->setting);
  parsed->ok = loader.ParseBuffer(text.data(), text.size());
  parsed->log = log.Text();
  return parsed;
}

std::u16string Message(const Parsed& parsed) {
  // The search starts at "line(" because the file part of the line also ends in "): ". In
  // "CFieldExtend: error: file(*): line(1): X" the first match would be the one after the star.
  const std::size_t at = parsed.log.find(u"): ", parsed.log.find(u"line("));
  // A log without an error line comes back whole, so a failed comparison shows what was really
  // written.
  if (at == std::u16string::npos) return parsed.log;
  // The 5 is made of the three characters of "): " before the message and the two of the closing
  // line break. With one character X as message, at is 36 and the log is 42 long, which leaves 42
  // - 36 - 5 = 1.
  return parsed.log.substr(at + 3, parsed.log.size() - at - 5);
}

// Degrees turned into radians may round differently from the loader's result, hence the tolerance.
// It is absolute and suits values of a few radians, such as 370 degrees at about 6.46. A NaN
// compares false and so fails the check.
bool Near(float a, float b) { return std::fabs(a - b) < 1e-5f; }

// One text with one expected outcome. Setting check marks the text as accepted; a null check marks
// it as refused and makes message count.
struct field_case_t {
  std::string name;
  std::string text;
  // Optional values keep their defaults when the next key comes early: "@glare 0.5 @fog 1 2 3 4 5"
  // changes one glare value and still reads the fog. Text order is not array order for glare,
  // where 1 2 3 7 8 gives floats {3, 1, 2} and integers {7, 8}.
  std::function<bool(const SFieldSetting&)> check;  // for an accepted text
  // The message ends with the word that did not fit, or with null when the text ran out, as in
  // "@fog 10 20 1 2", which lacks its fifth value. A surplus word after a complete key is read as
  // a key of its own, so "@shadowmap 0.5 0.2 flat" gives the general message and not one about the
  // shadow map.
  std::u16string message{};                         // for a refused one
};

class FieldKeys : public ::testing::TestWithParam<field_case_t> {};

TEST_P(FieldKeys, StoreOrRefuse) {
  const field_case_t& c = GetParam();
  const auto parsed = ParseField(c.text);
  if (c.check) {
    // The log is printed on failure by narrowing each character, so its ASCII parts, such as the
    // line number, stay readable.
    EXPECT_TRUE(parsed->ok) << std::string(parsed->log.begin(), parsed->log.end());
    EXPECT_TRUE(c.check(parsed->setting));
  } else {
    EXPECT_FALSE(parsed->ok);
    EXPECT_EQ(Message(*parsed), c.message);
  }
}

using S = const SFieldSetting&;

// 300 is 0x12C and just its low byte 0x2C reaches bg_color, under an alpha of 0xFF. A @camera_axis
// end below its start moves up a full turn: 350 10 becomes 350 to 370 degrees, while 10 350 stays.
// With 1e30 0 the end must still come out finite and not below the start. @light divides colours
// by 255, so 51 gives 0.2, and its ambient is a tenth of the colour, so 255 gives 0.1. Names are
// used unchanged as test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldKeys,
    ::testing::Values(
        field_case_t{"empty_text", "// nothing", [](S s) { return s.bg_color == 0 && s.shadow_map_density == 0.0f; }},
        field_case_t{"title_seven_integers", "@title t 1 2 3 4 5 6 7 @specular", [](S s) { return s.specular == 1; }},
        field_case_t{"title_twelve_then_dropped", "@title t 1 2 3 4 5 6 7 8 9 10 11 12 x @specular", [](S s) { return s.specular == 1; }},
        field_case_t{"title_five_integers", "@title t 1 2 3 4 5", nullptr, u"タイトルの指定が間違ってます。null"},
        field_case_t{"title_keyword_name", "@title @fog", nullptr, u"タイトルの指定が間違ってます。@fog"},
        field_case_t{"bg_image", "@bg_image sky.png 2 3", [](S s) { return s.bg_image_name == u"sky.png" && s.bg_image_values == std::array<float, 2>{2, 3} && s.bg_color == 0xFFFFFFFF; }},
        field_case_t{"bg_image_after_black", "@bg_color 0 0 0 @bg_image a 1 1", [](S s) { return s.bg_color == 0xFF000000; }},
        field_case_t{"bg_image_short", "@bg_image a 1", nullptr, u"バックグラウンド画像の指定が間違ってます。null"},
        field_case_t{"bg_color_low_bits", "@bg_color 300 0 0", [](S s) { return s.bg_color == 0xFF2C0000; }},
        field_case_t{"bg_color_word", "@bg_color 1 x 2", nullptr, u"バックグラウンド色の指定が間違ってます。x"},
        field_case_t{"bg_form_sphere", "@bg_form SPHERE", [](S s) { return s.bg_form == 2; }},
        field_case_t{"bg_form_landscape", "@bg_form landscape 0.5", [](S s) { return s.bg_form == 3 && s.landscape == 0.5f; }},
        field_case_t{"bg_form_landscape_then_key", "@bg_form landscape @specular", [](S s) { return s.bg_form == 3 && s.specular == 1; }},
        field_case_t{"bg_form_word", "@bg_form cw", nullptr, u"バックグラウンド形状の指定が間違ってます。cw"},
        field_case_t{"sky", "@sky \"s 1\" 4 5", [](S s) { return s.sky_name == u"s 1" && s.sky_values == std::array<float, 2>{4, 5}; }},
        field_case_t{"sky_end", "@sky", nullptr, u"空の指定が間違ってます。null"},
        field_case_t{"camera", "@camera 1 2 3 90 45 100", [](S s) { return s.camera.target.y == 2.0f && Near(s.camera.axis, 90 * Degree) && Near(s.camera.angle, 45 * Degree) && s.camera.zoom == 100.0f; }},
        field_case_t{"camera_short", "@camera 1 2 3 90 45", nullptr, u"カメラの指定が間違ってます。null"},
        field_case_t{"camera_pos", "@camera_pos -1 -2 -3 1 2 3", [](S s) { return s.camera_target_min.z == -3.0f && s.camera_target_max.x == 1.0f; }},
        field_case_t{"camera_pos_word", "@camera_pos a", nullptr, u"カメラ位置範囲の指定が間違ってます。a"},
        field_case_t{"camera_axis_wraps", "@camera_axis 350 10", [](S s) { return Near(s.camera_axis_min, 350 * Degree) && Near(s.camera_axis_max, 370 * Degree); }},
        field_case_t{"camera_axis_in_order", "@camera_axis 10 350", [](S s) { return Near(s.camera_axis_max, 350 * Degree); }},
        field_case_t{"camera_axis_huge", "@camera_axis 1e39 0", nullptr, u"カメラ方角範囲の指定が間違ってます。1e39"},
        field_case_t{"camera_axis_far_apart", "@camera_axis 1e30 0", [](S s) { return std::isfinite(s.camera_axis_max) && s.camera_axis_max >= s.camera_axis_min; }},
        field_case_t{"camera_angle", "@camera_angle 10 80", [](S s) { return Near(s.camera_angle_min, 10 * Degree) && Near(s.camera_angle_max, 80 * Degree); }},
        field_case_t{"camera_angle_end", "@camera_angle 10", nullptr, u"カメラ仰角範囲の指定が間違ってます。null"},
        field_case_t{"camera_zoom", "@camera_zoom 5 50", [](S s) { return s.camera_zoom_min == 5.0f && s.camera_zoom_max == 50.0f; }},
        field_case_t{"camera_zoom_word", "@camera_zoom 5 @fog", nullptr, u"カメラズーム範囲の指定が間違ってます。@fog"},
        field_case_t{"camera_speed", "@camera_speed 1 2 3 4 5 6", [](S s) { return s.camera_speeds[5] == 6.0f; }},
        field_case_t{"camera_speed_short", "@camera_speed 1", nullptr, u"カメラ速度の指定が間違ってます。null"},
        field_case_t{"camera_offset", "@camera_offset 1 2 3", [](S s) { return s.camera_offset.z == 3.0f; }},
        field_case_t{"camera_offset_word", "@camera_offset x", nullptr, u"カメラオフセットの指定が間違ってます。x"},
        field_case_t{"perspective_three", "@perspective 45 1 1000", [](S s) { return Near(s.perspective.fov, 45 * Degree) && s.perspective.aspect == CurrentScreenAspect() && s.perspective.far_plane == 1000.0f; }},
        field_case_t{"perspective_four", "@perspective 45 1 1000 1.5", [](S s) { return s.perspective.aspect == 1.5f && s.perspective.near_plane == 1.0f; }},
        field_case_t{"perspective_word", "@perspective 45 1 1000 w", nullptr, u"パースの指定が間違ってます。w"},
        field_case_t{"light", "@light 255 0 51 0 90", [](S s) { const auto& l = s.lights[0]; return l.Diffuse.r == 1.0f && l.Specular.b == 0.2f && Near(l.Ambient.r, 0.1f) && l.Ambient.a == 0.1f && Near(l.Direction.y, 1.0f) && s.light_enabled[0] == 1; }},
        field_case_t{"light_short", "@light 1 2 3 4", nullptr, u"ライトの指定が間違ってます。null"},
        field_case_t{"light_diffuse", "@light_diffuse 0 255 0", [](S s) { return s.lights[0].Diffuse.g == 1.0f && s.lights[0].Diffuse.a == 1.0f && s.light_enabled[0] == 1; }},
        field_case_t{"light_diffuse_word", "@light_diffuse a", nullptr, u"ライトのディフューズの指定が間違ってます。a"},
        field_case_t{"light_specular", "@light_specular 0 0 255", [](S s) { return s.lights[0].Specular.b == 1.0f && s.light_enabled[0] == 0; }},
        field_case_t{"light_specular_end", "@light_specular", nullptr, u"ライトのスペキュラの指定が間違ってます。null"},
        field_case_t{"light_ambient", "@light_ambient 255 255 255", [](S s) { return s.lights[0].Ambient.r == 1.0f && s.lights[0].Ambient.a == 1.0f; }},
        field_case_t{"light_ambient_word", "@light_ambient 1 1 z", nullptr, u"ライトのアンビエントの指定が間違ってます。z"},
        field_case_t{"light_dir_90_0", "@light_dir 90 0", [](S s) { const auto& d = s.lights[0].Direction; return Near(d.x, 0) && Near(d.y, 0) && Near(d.z, 1); }},
        field_case_t{"light_dir_0_90", "@light_dir 0 90", [](S s) { const auto& d = s.lights[0].Direction; return Near(d.x, 0) && Near(d.y, 1) && Near(d.z, 0); }},
        field_case_t{"light_dir_end", "@light_dir 0", nullptr, u"ライトの方向の指定が間違ってます。null"},
        field_case_t{"ambient", "@ambient 1 2 3", [](S s) { return s.ambient == 0xFF010203; }},
        field_case_t{"ambient_word", "@ambient q", nullptr, u"アンビエントの指定が間違ってます。q"},
        field_case_t{"specular", "@specular", [](S s) { return s.specular == 1; }},
        field_case_t{"fog", "@fog 10 20 1 2 3", [](S s) { return s.fog == 1 && s.fog_start == 10.0f && s.fog_end == 20.0f && s.fog_color == 0xFF010203; }},
        field_case_t{"fog_short", "@fog 10 20 1 2", nullptr, u"フォグの指定が間違ってます。null"},
        field_case_t{"shadow_two", "@shadow 1 2", [](S s) { return s.shadow_values == std::array<float, 3>{1, 2, 0.1f}; }},
        field_case_t{"shadow_three", "@shadow 1 2 3", [](S s) { return s.shadow_values[2] == 3.0f; }},
        field_case_t{"shadow_word", "@shadow 1 2 x", nullptr, u"影の指定が間違ってます。x"},
        field_case_t{"shadowmap_alone", "@shadowmap", [](S s) { return s.shadow_map_density == 0.7f && s.shadow_map_bias == 0.01f; }},
        field_case_t{"shadowmap_then_key", "@shadowmap 0.5 @specular", [](S s) { return s.shadow_map_density == 0.5f && s.shadow_map_bias == 0.01f && s.specular == 1; }},
        field_case_t{"shadowmap_then_word", "@shadowmap 0.5 0.2 flat", nullptr, u"拡張データの記述が間違ってます。flat"},
        field_case_t{"glare_alone", "@glare", [](S s) { return s.glare_floats == std::array<float, 3>{0.06f, 0.3f, 0.0f} && s.glare_ints == std::array<std::int32_t, 2>{4, 2}; }},
        field_case_t{"glare_then_fog", "@glare 0.5 @fog 1 2 3 4 5", [](S s) { return s.glare_floats == std::array<float, 3>{0.06f, 0.5f, 0.0f} && s.glare_ints[0] == 4 && s.fog == 1; }},
        field_case_t{"glare_all", "@glare 1 2 3 7 8", [](S s) { return s.glare_floats == std::array<float, 3>{3, 1, 2} && s.glare_ints == std::array<std::int32_t, 2>{7, 8}; }},
        field_case_t{"glare_word", "@glare 1 x", nullptr, u"グレアの指定が間違ってます。x"},
        field_case_t{"material_key", "@blend copy", nullptr, u"拡張データの記述が間違ってます。@blend"},
        field_case_t{"value_word", "flat", nullptr, u"拡張データの記述が間違ってます。flat"}),
    [](const auto& info) { return info.param.name; });

TEST(FieldText, FailingKeyChangesNothingButTheForm) {
  // @fog needs five values but meets @bg_form after three. The ambient colour before it is already
  // stored, while the fog members must still equal those of a fresh record, so a key may store
  // only after its values have been read.
  const auto parsed = ParseField("@ambient 1 2 3 @fog 1 2 3 @bg_form landscape x");
  EXPECT_FALSE(parsed->ok);
  const SFieldSetting defaults;
  EXPECT_EQ(parsed->setting.ambient, 0xFF010203u);  // before the error
  EXPECT_EQ(parsed->setting.fog, defaults.fog);
  EXPECT_EQ(parsed->setting.fog_color, defaults.fog_color);
  // The form is the exception: the word landscape sets bg_form to 3 before its optional number is
  // read, so the bad x leaves the form changed and the landscape value at 0.
  const auto form = ParseField("@bg_form landscape x");
  EXPECT_EQ(form->setting.bg_form, 3);
  EXPECT_EQ(form->setting.landscape, 0.0f);
  // The whole line is compared here, since the table looks only at the message. A star stands in
  // for the path when the text comes from a buffer.
  EXPECT_EQ(form->log, u"CFieldExtend: error: file(*): line(1): バックグラウンド形状の指定が間違ってます。x\r\n");
}

TEST(FieldText, NonFiniteAxisIsRefused) {
  // The start 0 is a valid value, so the refusal is down to inf as the end. The stored end must
  // stay at its default of a full turn.
  const auto parsed = ParseField("@camera_axis 0 inf");
  EXPECT_FALSE(parsed->ok);
  EXPECT_EQ(parsed->setting.camera_axis_max, SFieldSetting{}.camera_axis_max);
}

TEST(FieldText, FixtureReadsWhole) {
  // Binary mode hands the parser the bytes as they are, line ends included. The path is joined at
  // compile time, so ZERIN_TEST_DATA has to be a string literal.
  std::ifstream in(ZERIN_TEST_DATA "/fieldbase/field_env.txt", std::ios::binary);
  // A file that cannot be opened yields an empty string here; the value checks below then fail,
  // since bg_form, for one, starts at 0 and not 3.
  const auto parsed = ParseField(std::string(std::istreambuf_iterator<char>(in), {}));
  EXPECT_TRUE(parsed->ok) << std::string(parsed->log.begin(), parsed->log.end());
  const SFieldSetting& s = parsed->setting;
  EXPECT_EQ(s.bg_color, 0xFFFFFFFFu);
  EXPECT_EQ(s.bg_form, 3);
  EXPECT_EQ(s.sky_name, u"clouds.png");
  // The aspect is the optional fourth value of @perspective; with three values it would be the
  // current screen's.
  EXPECT_EQ(s.perspective.aspect, 1.5f);
  EXPECT_EQ(s.fog_color, 0xFF0A141Eu);
  EXPECT_EQ(s.shadow_map_density, 0.6f);
  EXPECT_EQ(s.glare_ints[1], 1);
}

// Supplies WriteLoose and ProgramW, so that Load works on files written by the test itself.
class FieldFile : public test_support::ProgramFolderTest {};

TEST_F(FieldFile, LoadReadsTheFileIntoTheRecord) {
  // WriteLoose takes a name relative to the program folder, while Load gets the full path built
  // from ProgramW. The CR LF pairs also check that both characters separate words.
  WriteLoose("field/f_env.txt", "@bg_color 1 2 3\r\n@specular\r\n");
  SFieldSetting setting;
  const std::u16string path = ProgramW() + u"field/f_env.txt";
  EXPECT_TRUE(setting.Load(path.c_str()));
  EXPECT_EQ(setting.bg_color, 0xFF010203u);
  EXPECT_EQ(setting.specular, 1);
}

// Load returns false both for a missing file and for a bad text, so the silent log is what tells
// the two apart.
TEST_F(FieldFile, MissingFileIsFalseWithoutMessage) {
  platform::test::DebugOutputCapture log;
  SFieldSetting setting;
  const std::u16string path = ProgramW() + u"field/none_env.txt";
  EXPECT_FALSE(setting.Load(path.c_str()));
  EXPECT_EQ(log.Text(), u"");
}

TEST_F(FieldFile, ErrorLineNamesTheFile) {
  WriteLoose("field/bad_env.txt", "@specular\n\n@fog 1");
  platform::test::DebugOutputCapture log;
  SFieldSetting setting;
  const std::u16string path = ProgramW() + u"field/bad_env.txt";
  EXPECT_FALSE(setting.Load(path.c_str()));
  // The path must appear just as it was passed to Load, and null shows that the text ended before
  // the second fog value.
  EXPECT_EQ(log.Text(), u"CFieldExtend: error: file(" + path + u"): line(3): フォグの指定が間違ってます。null\r\n");
}

}  // namespace

}  // namespace field_extend_test
