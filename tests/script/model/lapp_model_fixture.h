// A small character model written into a test's program folder: a square head with eye, mouth,
// breath and angle parameters; motion groups for chaining, queueing, lip sync and breathing;
// expressions in two parts; and the model runtime started for the test with a timer and view.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "script/model/lapp_allocator.h"
#include "script/model/lapp_model.h"
#include "script/model/lapp_model_manager.h"
#include "script/model/runtime/framework.h"
#include "support/program_folder.h"
#include "tlib/sys/random.h"

namespace tovrane::script::test {

inline const char* const kTestMesh = R"({
  "Canvas": {"Width": 200, "Height": 200},
  "Parameters": [
    {"Id": "ParamX", "Min": -10, "Max": 10},
    {"Id": "ParamEyeLOpen", "Min": 0, "Max": 1, "Default": 1},
    {"Id": "ParamEyeROpen", "Min": 0, "Max": 1, "Default": 1},
    {"Id": "ParamBreath", "Min": 0, "Max": 1},
    {"Id": "ParamAngleX", "Min": -30, "Max": 30},
    {"Id": "ParamAngleY", "Min": -30, "Max": 30},
    {"Id": "ParamAngleZ", "Min": -30, "Max": 30},
    {"Id": "ParamBodyAngleX", "Min": -10, "Max": 10},
    {"Id": "ParamEyeBallX", "Min": -1, "Max": 1},
    {"Id": "ParamEyeBallY", "Min": -1, "Max": 1},
    {"Id": "ParamMouthA", "Min": 0, "Max": 1},
    {"Id": "ParamMouthB", "Min": 0, "Max": 1},
    {"Id": "ParamSmile", "Min": 0, "Max": 1},
    {"Id": "ParamCheek", "Min": 0, "Max": 1}
  ],
  "Drawables": [
    {"Id": "Head", "Positions": [-50, -50, 50, -50, 50, 50, -50, 50], "Uvs": [0, 0, 1, 0, 1, 1, 0, 1],
     "Indices": [0, 1, 2, 0, 2, 3]}
  ]
})";

// A one-second motion holding ParamX at `value` (and, with `eye`, the left eye at 0.6).
inline std::string test_motion(float value, float duration = 1.0f, bool eye = false) {
  std::string curves = R"({"Target": "Parameter", "Id": "ParamX", "Keys": [{"Time": 0, "Value": )" +
                       std::to_string(value) + R"(}, {"Time": 1, "Value": )" + std::to_string(value) + "}]}";
  if (eye) curves += R"(, {"Target": "Parameter", "Id": "ParamEyeLOpen", "Keys": [{"Time": 0, "Value": 0.6}]})";
  return R"({"Duration": )" + std::to_string(duration) + R"(, "FadeInTime": 0, "FadeOutTime": 0, "Curves": [)" +
         curves + "]}";
}

inline const char* const kTestSettings = R"({
  "FileReferences": {
    "Moc": "t.mesh.json",
    "Motions": {
      "Idle": [{"File": "motions/idle0.anim.json", "Memo": "standing"}, {"File": "motions/idle1.anim.json"},
               {"File": "motions/idle2.anim.json", "JumpIndex": 0, "EndDelay": 1.5}],
      "Tap": [{"File": "motions/tap0.anim.json"}, {"File": "motions/tap1.anim.json", "JumpIndex": 0},
              {"File": "motions/tap2.anim.json"}],
      "Still": [{"File": "motions/still.anim.json", "EndDelay": -1}],
      "Eyes": [{"File": "motions/eyes.anim.json", "FadeInTime": 0.5, "EndDelay": 10}],
      "Talk": [{"File": "motions/talk.anim.json", "LipId": ["ParamMouthA", "ParamMouthB"], "LipTimer": [1.0, -1]}],
      "Quiet": [{"File": "motions/quiet.anim.json", "BreathWeight": 0}]
    },
    "Expressions": [{"Name": "smile", "File": "smile.expr.json"},
                    {"Name": "blush", "File": "blush.expr.json", "PartsNo": 1}]
  },
  "Groups": [{"Target": "Parameter", "Name": "EyeBlink", "Ids": ["ParamEyeLOpen", "ParamEyeROpen"]}],
  "HitAreas": [{"Id": "Head", "Name": "Head"}]
})";

// The runtime started with the program's allocator, a model timer, a 1280 x 720 view and the
// test model's files under "model\t\".
class LAppModelTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ASSERT_TRUE(charmodel::start_up(&GetLAppAllocator(), GetLAppAllocator().options));
    create_model_timer();
    InitializeModelView(1280.0f, 720.0f, 1280.0f, 720.0f);
    crt_srand(1);
    WriteModel(kTestSettings);
  }
  void TearDown() override {
    ShutdownModelRuntime();  // deletes the models and disposes the runtime
    ProgramFolderTest::TearDown();
  }

  void WriteModel(const std::string& settings) {
    WriteLoose("model/t/t.model3.json", settings);
    WriteLoose("model/t/t.mesh.json", kTestMesh);
    WriteLoose("model/t/motions/idle0.anim.json", test_motion(1));
    WriteLoose("model/t/motions/idle1.anim.json", test_motion(2));
    WriteLoose("model/t/motions/idle2.anim.json", test_motion(3));
    WriteLoose("model/t/motions/tap0.anim.json", test_motion(4));
    WriteLoose("model/t/motions/tap1.anim.json", test_motion(5));
    WriteLoose("model/t/motions/tap2.anim.json", test_motion(6));
    WriteLoose("model/t/motions/still.anim.json", test_motion(7));
    WriteLoose("model/t/motions/eyes.anim.json", test_motion(8, 1.0f, true));
    WriteLoose("model/t/motions/talk.anim.json", test_motion(9, 3.0f));
    WriteLoose("model/t/motions/quiet.anim.json", test_motion(-1));
    WriteLoose("model/t/smile.expr.json", R"({"FadeInTime": 0, "Parameters": [{"Id": "ParamSmile", "Value": 1, "Blend": "Overwrite"}]})");
    WriteLoose("model/t/blush.expr.json", R"({"FadeInTime": 0, "Parameters": [{"Id": "ParamCheek", "Value": 1, "Blend": "Overwrite"}]})");
  }

  // A model loaded from the test files; owned by the manager.
  LAppModel* Load() {
    auto* model = new LAppModel();
    if (!model->LoadModelFile(u"model\\t\\t.model3.json", 1)) {
      delete model;
      return nullptr;
    }
    return model;
  }

  // Steps every model by `seconds` in frames of `frame` seconds.
  void Run(double seconds, double frame = 0.05) {
    for (double t = frame / 2; t < seconds; t += frame) LAppModelManager::GetInstance()->UpdateAllModels(frame);
  }

  static float Value(const LAppModel& model, const char* id) {
    return model.model()->parameter_value(charmodel::get_id(id));
  }
};

}  // namespace tovrane::script::test
