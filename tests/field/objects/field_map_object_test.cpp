// The field object: its settings path, the black border of a moved viewport, the overlay's
// capture rate, and what its render hook draws at the stages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/map/field_state.h"
#include "field/objects/current_field_setting.h"
#include "field/objects/field_map_object.h"
#include "field/objects/field_objects_fixture.h"
#include "field/render/render_fixture.h"

namespace field_map_object_test {

using namespace tovrane;

namespace {

using dunsoke::CFieldObj;

// Field state, object list and overlay clock are shared by the whole process, so each test begins
// from a reset and leaves one behind. SetUp empties the lists after the base fixture is up, and
// TearDown empties them before the base takes its parts down. Fields made by LoadedField are not
// put in the object list; only the test's shared pointer owns them.
class FieldMapObjectTest : public field_test::RenderFieldTest {
 protected:
  void SetUp() override {
    RenderFieldTest::SetUp();
    field_objects_test::ResetFieldObjects();
    // The overlay clock is shared state that ResetFieldObjects does not touch, so it needs its own
    // reset.
    dunsoke::FieldOverlayClock() = 0.0;
  }
  void TearDown() override {
    field_objects_test::ResetFieldObjects();
    RenderFieldTest::TearDown();
  }
  // Writes a model of one textured quad and loads it. A failed load is reported with EXPECT, since
  // ASSERT cannot be used in a function that returns a value; the field is returned either way.
  std::shared_ptr<CFieldObj> LoadedField() {
    auto field = std::make_shared<CFieldObj>();
    EXPECT_TRUE(field->Load(Write("floor.x", field_test::QuadsModel({{"Floor", "stone.bmp"}}, "-100.0")).c_str()));
    return field;
  }
};

// Writes down the stage draws it receives with the alpha and depth states of that moment.
class StateRecordingObject : public dunsoke::CObject {
 public:
  // The states are read back from the device inside the call, because the field changes them
  // between its two draws. One string per call lets a test compare order, arguments and states at
  // once.
  void Draw(const int pass, const int layer) override {
    IDirect3DDevice9Ex* const device = GetD3DDevice();
    DWORD func = 0, ref = 0, zwrite = 0, test = 0;
    device->GetRenderState(D3DRS_ALPHAFUNC, &func);
    device->GetRenderState(D3DRS_ALPHAREF, &ref);
    device->GetRenderState(D3DRS_ZWRITEENABLE, &zwrite);
    device->GetRenderState(D3DRS_ALPHATESTENABLE, &test);
    draws.push_back(std::to_string(pass) + "," + std::to_string(layer) + " func" + std::to_string(func) + " ref" +
                    std::to_string(ref) + " zwrite" + std::to_string(zwrite) + " test" + std::to_string(test));
  }
  void DrawShadow() override { draws.push_back("shadow"); }
  std::vector<std::string> draws;
};

class RefusingField : public CFieldObj {
 public:
  // Turns down every stage whatever its arguments, so OnRenderStage's own handling of a refusal is
  // what gets tested.
  bool AcceptRenderStage(std::int32_t, std::uint32_t, CFieldMap*) override { return false; }
};

TEST(FieldSettingsPath, TheModelsNameGetsEnvAndTheTextExtension) {
  EXPECT_EQ(dunsoke::MakeFieldSettingsPath(u"stage.x"), u"stage_env.txt");
  EXPECT_EQ(dunsoke::MakeFieldSettingsPath(u"mesh\\testfield.x"), u"mesh\\testfield_env.txt");
  // The dot in the folder v1.2 is not an extension: only a dot in the last path component is cut,
  // otherwise this path would end at "/data/v1".
  EXPECT_EQ(dunsoke::MakeFieldSettingsPath(u"/data/v1.2/stage"), u"/data/v1.2/stage_env.txt");
}

TEST_F(FieldMapObjectTest, LoadFieldSettingsReadsTheTextBesideTheModel) {
  std::ofstream(program() / "mesh" / "stage_env.txt") << "@bg_color 150 190 230\n";
  const std::u16string model = Write("stage.x", field_test::QuadsModel({{"Floor", ""}}));
  // A value other than the default is planted before each load, so that a load that skipped the
  // reset would show.
  CurrentFieldSetting().specular = 7;
  EXPECT_TRUE(dunsoke::LoadFieldSettings(model.c_str()));
  EXPECT_EQ(CurrentFieldSetting().specular, 0) << "reset before reading";
  // 150, 190 and 230 are 0x96, 0xBE and 0xE6. The mask leaves the top byte out of the comparison.
  EXPECT_EQ(CurrentFieldSetting().bg_color & 0xFFFFFFu, 0x96BEE6u);
  CurrentFieldSetting().specular = 7;
  EXPECT_FALSE(dunsoke::LoadFieldSettings(u"/nowhere/stage.x"));
  EXPECT_EQ(CurrentFieldSetting().specular, 0) << "the defaults after a failed load";
}

TEST_F(FieldMapObjectTest, AViewportAwayFromTheCornerIsClearedBlackFirst) {
  const std::shared_ptr<CFieldObj> field = LoadedField();
  // White fills the whole target, so any pixel Render clears or draws over stands out. The
  // viewport covers x from 100 to 200 and y from 0 to 100: the first probe lies left of it, the
  // last one below it.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  CurrentFieldSetting().bg_color = 0;
  const RECT viewport{100, 0, 200, 100};
  device_->BeginScene();
  field->Render(&viewport, nullptr);
  const test_support::Picture picture = EndScene();
  EXPECT_EQ(Pixel(picture, 50, 50), 0xFFFFFFu) << "outside the viewport";
  EXPECT_EQ(Pixel(picture, 150, 50), 0x000000u) << "inside it";
  EXPECT_EQ(Pixel(picture, 150, 150), 0xFFFFFFu);
}

TEST_F(FieldMapObjectTest, TheOverlayCapturesOnEverySixtiethOfASecondPassed) {
  // A step of 1/30 s passes two sixtieths, so each of the four frames captures. Two steps of 1/120
  // s make one sixtieth, so only the second and fourth do.
  for (const auto& [step, expected] : {std::pair{1.0 / 30.0, std::string("1111")}, {1.0 / 120.0, std::string("0101")}}) {
    const std::shared_ptr<CFieldObj> field = LoadedField();
    field->overlay_alpha = 0.5f;
    // Without this the second round would start from the time the first one left on the shared
    // clock.
    dunsoke::FieldOverlayClock() = 0.0;
    field->Update(step);  // makes the texture
    std::string captured;
    for (int frame = 0; frame < 4; ++frame) {
      // Cleared by hand before each update, so a set bit can only come from the update that
      // follows.
      field->render_options &= ~dunsoke::FIELD_OVERLAY_PENDING;
      field->Update(step);
      captured += (field->render_options & dunsoke::FIELD_OVERLAY_PENDING) ? '1' : '0';
    }
    EXPECT_EQ(captured, expected) << "step " << step;
  }
}

TEST_F(FieldMapObjectTest, StageNineDrawsEveryObjectTwiceWithItsStates) {
  const std::shared_ptr<CFieldObj> field = LoadedField();
  auto object = field_objects_test::Listed<StateRecordingObject>();
  // These three values differ from what the first draw needs. That way the second draw shows
  // whether the caller's states were put back.
  device_->SetRenderState(D3DRS_ALPHAREF, 7);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  EXPECT_TRUE(field->OnRenderStage(9, 0, nullptr));
  // The opaque draw keeps pixels with alpha of at least 96 and writes depth. The blended draw
  // takes the rest with LESS and finds the caller's reference 7, depth write and alpha test again.
  const std::string first = "0,1 func" + std::to_string(D3DCMP_GREATEREQUAL) + " ref96 zwrite1 test1";
  const std::string second = "1,1 func" + std::to_string(D3DCMP_LESS) + " ref7 zwrite0 test0";
  EXPECT_EQ(object->draws, (std::vector<std::string>{first, second}));
  DWORD func = 0;
  // The comparison function is not put back: LESS stays on the device after the stage.
  device_->GetRenderState(D3DRS_ALPHAFUNC, &func);
  EXPECT_EQ(func, static_cast<DWORD>(D3DCMP_LESS));
  object->draws.clear();
  EXPECT_TRUE(field->OnRenderStage(14, 0, nullptr));
  EXPECT_EQ(object->draws.size(), 2u);
  object->draws.clear();
  EXPECT_TRUE(field->OnRenderStage(9, 0x10000000, nullptr)) << "shadow passes draw nothing";
  EXPECT_TRUE(object->draws.empty());
}

TEST_F(FieldMapObjectTest, AFieldThatRefusesAStageDrawsNothingAtAnyStage) {
  RefusingField field;
  auto object = field_objects_test::Listed<StateRecordingObject>();
  // The range takes in 9 and 14, the stages at which an accepting field draws its objects. The
  // hook still returns true when the stage is refused.
  for (std::int32_t stage = 0; stage <= 32; ++stage) EXPECT_TRUE(field.OnRenderStage(stage, 0, nullptr));
  EXPECT_TRUE(object->draws.empty());
}

TEST_F(FieldMapObjectTest, AnEndingFieldTakesItsRenderHookWithIt) {
  {
    // The inner scope holds the only shared pointer, so the field is destroyed at its closing
    // brace.
    const std::shared_ptr<CFieldObj> field = LoadedField();
    device_->BeginScene();
    field->Render(nullptr, nullptr);
    EndScene();
    // Render leaves the field's bare address in the shared state. The hook must be gone once the
    // field is, or a later frame would call it with a dangling pointer.
    EXPECT_EQ(FieldState().render_user, field.get());
  }
  EXPECT_EQ(FieldState().render_hook, nullptr);
}

}  // namespace

}  // namespace field_map_object_test
