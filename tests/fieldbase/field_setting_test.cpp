// The field settings' defaults as one table.
#include "fieldbase/field_setting.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>

#include "app/settings/settings_values.h"
#include "support/test_names.h"

namespace field_setting_test {

using namespace tovrane;

namespace {

// Checks the start values of SFieldSetting by building a fresh record for each table row, reading
// one value through the row's lambda and comparing it with the expected number. Floats, integers,
// colours and the light type all pass through double, so one table can hold them. A separate test
// changes the stored screen size before it builds a record, because the aspect is taken from there
// at construction. The table's aspect row depends on that test putting the settings back.
struct default_case_t {
  std::string name;
  // A double holds each float and each 32-bit integer exactly, so the conversion loses nothing:
  // 0xFF000000 arrives as 4278190080.
  std::function<double(const SFieldSetting&)> read;
  double expected;
};

class FieldSettingDefaults : public ::testing::TestWithParam<default_case_t> {};

// The comparison allows only a few double steps of difference, so an expected value for a float
// member needs the f suffix. 0.1f and 0.1 already differ by about 1e-9, which is far too much
// here.
TEST_P(FieldSettingDefaults, HoldTheirStartValue) {
  const SFieldSetting settings;
  EXPECT_DOUBLE_EQ(GetParam().read(settings), GetParam().expected);
}

// Most array rows are named from one while the lambda indexes from zero, so "four values 4" reads
// four_values[3]; the light rows use the index itself.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldSettingDefaults,
    ::testing::Values(
        default_case_t{"bg image value 1", [](const SFieldSetting& s) { return s.bg_image_values[0]; }, 1.0},
        default_case_t{"bg color", [](const SFieldSetting& s) { return s.bg_color; }, 0.0},
        default_case_t{"bg form flat", [](const SFieldSetting& s) { return s.bg_form; }, 0.0},
        default_case_t{"four values 1", [](const SFieldSetting& s) { return s.four_values[0]; }, 1000.0},
        default_case_t{"four values 4", [](const SFieldSetting& s) { return s.four_values[3]; }, 9.0},
        default_case_t{"camera target min", [](const SFieldSetting& s) { return s.camera_target_min.y; }, -FLT_MAX},
        default_case_t{"camera target max", [](const SFieldSetting& s) { return s.camera_target_max.z; }, FLT_MAX},
        default_case_t{"camera axis max", [](const SFieldSetting& s) { return s.camera_axis_max; }, 6.2831855f},
        default_case_t{"camera angle min", [](const SFieldSetting& s) { return s.camera_angle_min; }, 0.34906584f},
        default_case_t{"camera angle max", [](const SFieldSetting& s) { return s.camera_angle_max; }, 0.6981317f},
        default_case_t{"camera zoom min", [](const SFieldSetting& s) { return s.camera_zoom_min; }, 80.0},
        default_case_t{"camera zoom max", [](const SFieldSetting& s) { return s.camera_zoom_max; }, 240.0},
        default_case_t{"camera speed 6", [](const SFieldSetting& s) { return s.camera_speeds[5]; }, 1.0},
        default_case_t{"perspective speed 4", [](const SFieldSetting& s) { return s.perspective_speeds[3]; }, 1.0},
        default_case_t{"camera angle", [](const SFieldSetting& s) { return s.camera.angle; }, 0.34906584f},
        default_case_t{"camera zoom", [](const SFieldSetting& s) { return s.camera.zoom; }, 80.0},
        default_case_t{"field of view", [](const SFieldSetting& s) { return s.perspective.fov; }, 0.19634955f},
        default_case_t{"aspect of 1280 x 720", [](const SFieldSetting& s) { return s.perspective.aspect; },
                       1280.0f / 720.0f},
        default_case_t{"far plane", [](const SFieldSetting& s) { return s.perspective.far_plane; }, 2000.0},
        default_case_t{"light 0 directional", [](const SFieldSetting& s) { return s.lights[0].Type; },
                       D3DLIGHT_DIRECTIONAL},
        default_case_t{"light 0 diffuse", [](const SFieldSetting& s) { return s.lights[0].Diffuse.g; }, 0.7f},
        default_case_t{"light 0 direction", [](const SFieldSetting& s) { return s.lights[0].Direction.z; }, 1.0},
        default_case_t{"light 1 empty", [](const SFieldSetting& s) { return s.lights[1].Type; }, 0.0},
        default_case_t{"light set", [](const SFieldSetting& s) { return s.light_enabled[0]; }, 0.0},
        default_case_t{"ambient opaque black", [](const SFieldSetting& s) { return s.ambient; }, 0xFF000000u},
        default_case_t{"shadow value 3", [](const SFieldSetting& s) { return s.shadow_values[2]; }, 0.1f},
        default_case_t{"no shadow map", [](const SFieldSetting& s) { return s.shadow_map_density; }, 0.0},
        default_case_t{"light factor", [](const SFieldSetting& s) { return s.light_factor; }, 1.0}),
    test_support::ByName());

TEST(FieldSetting, TheAspectFollowsTheStoredScreenSize) {
  // Both sizes must be set before the record is built. 1024 x 768 gives about 1.333, clearly apart
  // from the 1.778 of 1280 x 720.
  tovrane::Settings().ScreenWidth = 1024;
  tovrane::Settings().ScreenHeight = 768;
  const SFieldSetting settings;
  // Resetting here puts back default settings for later tests, and it also shows that the record
  // keeps its own aspect once built.
  tovrane::Settings() = {};
  EXPECT_FLOAT_EQ(settings.perspective.aspect, 1024.0f / 768.0f);
}

}  // namespace

}  // namespace field_setting_test
