// The character-model runtime's files: the same bytes read as a mesh (deformed at every
// parameter's limits and between them, drawn order and hit bounds walked), as a motion (played
// with fades, loops and events on a small fixed model) and as an expression (played likewise),
// as physics, pose and user data, and as a model settings file (every answer asked of every
// group, motion, expression and hit area it names).
#include <cstdint>
#include <map>
#include <vector>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "script/model/model_setting_json.h"
#include "script/model/runtime/user_model.h"

namespace {

using namespace tovrane::charmodel;

// Two parameters named as the seeds' motions and expressions name them, over one triangle.
constexpr char kSmallMesh[] = R"({"Canvas": {"Width": 10, "Height": 10},
  "Parameters": [{"Id": "ParamSway", "Min": -1, "Max": 1}, {"Id": "ParamOpen", "Min": 0, "Max": 10}],
  "Parts": [{"Id": "PartHair"}],
  "Drawables": [{"Id": "Face", "Part": "PartHair", "Positions": [0, 0, 1, 0, 0, 1], "Uvs": [0, 0, 1, 0, 0, 1],
    "Indices": [0, 1, 2], "Keys": [{"Parameter": "ParamSway", "Values": [-1, 1], "Offsets": [[0, 0, 0, 0, 0, 0], [1, 1, 1, 1, 1, 1]]}]}]})";

class CountingModel : public UserModel {
 public:
  void motion_event_fired(const std::string& text) override { fuzz::Consume(text.data(), text.size()); }
};

void walk(const Model& model) {
  for (const std::int32_t index : model.render_order()) {
    const auto positions = model.vertex_positions(index);
    fuzz::Consume(positions.data(), positions.size_bytes());
    fuzz::Consume(static_cast<std::uint64_t>(model.render_opacity(index) * 1000.0f));
  }
}

void as_mesh(const std::uint8_t* data, std::size_t size) {
  CountingModel owner;
  owner.load_model(data, size);
  Model* model = owner.model();
  if (!model) return;
  for (const float share : {0.0f, 0.37f, 1.0f, 2.0f}) {
    for (std::int32_t i = 0; i < model->parameter_count(); ++i) {
      const ParameterInfo& info = model->parameter_info(i);
      model->set_parameter(i, info.minimum + (info.maximum - info.minimum) * share);
    }
    model->update();
    walk(*model);
  }
  for (std::int32_t i = 0; i < model->drawable_count(); ++i)
    fuzz::Consume(owner.is_hit(model->drawable(i).id, 0.5f, 0.5f));
  fuzz::Consume(owner.model_matrix()->transform_x(1.0f) > 0.0f);
}

void play(CountingModel& owner, std::shared_ptr<MotionBase> motion) {
  motion->set_effect_ids({get_id("ParamOpen")}, {get_id("ParamSway")});
  MotionManager& manager = owner.motion_manager();
  manager.start(motion, true, 1);
  owner.model()->save_parameters();
  for (const float dt : {0.0f, 0.1f, 0.7f, 3.0f, 1000.0f}) {
    owner.model()->load_parameters();
    manager.update(*owner.model(), dt);
    owner.model()->update();
    walk(*owner.model());
  }
  manager.start(motion, false, 2);
  manager.update(*owner.model(), 0.25f);
  manager.stop_all();
}

void as_motion(const std::uint8_t* data, std::size_t size) {
  CountingModel owner;
  owner.load_model(kSmallMesh, sizeof kSmallMesh - 1);
  if (auto motion = owner.load_motion(data, size, "fuzz")) play(owner, motion);
  if (auto expression = owner.load_expression(data, size, "fuzz")) play(owner, expression);
}

void as_extras(const std::uint8_t* data, std::size_t size) {
  CountingModel owner;
  owner.load_physics(data, size);
  owner.load_pose(data, size);
  owner.load_user_data(data, size);
  if (owner.user_data())
    for (const UserDataEntry& entry : owner.user_data()->entries()) fuzz::Consume(entry.value.data(), entry.value.size());
}

// A number's bytes, whatever its size.
void note(double value) { fuzz::Consume(&value, sizeof value); }

void as_settings(const std::uint8_t* data, std::size_t size) {
  const tovrane::script::ModelSettingJsonEx settings(data, size);
  std::vector<const Id*> ids;
  std::vector<float> values;
  fuzz::Consume(settings.GetModelFileName().size() + settings.GetTextureDirectory().size());
  for (int i = 0; i < settings.GetTextureCount(); ++i) fuzz::Consume(settings.GetTextureFileName(i).size());
  for (int i = 0; i < settings.GetHitAreasCount(); ++i)
    note(settings.GetHitAreaOffsetX(i) + settings.GetHitAreaScaleY(i) + settings.GetHitAreaName(i).size());
  for (int i = 0; i < settings.GetExpressionCount(); ++i)
    note(settings.GetExpressionPartsNo(i) + settings.GetExpressionLipIds(i, ids) +
                  settings.GetExpressionLipWeights(i, values) + settings.GetExpressionLipTimers(i, values));
  for (int g = 0; g < settings.GetMotionGroupCount(); ++g) {
    const std::string group = settings.GetMotionGroupName(g);
    fuzz::Consume(settings.GetMotionMemo(group).size());
    for (int i = 0; i < settings.GetMotionCount(group); ++i)
      note(settings.GetMotionFadeInTimeValue(group, i) + settings.GetMotionJumpIndex(group, i) +
                    settings.GetMotionEndDelay(group, i) + settings.GetMotionBreathWeight(group, i) +
                    settings.GetMotionLipIds(group, i, ids) + settings.GetMotionLipTimers(group, i, values));
  }
  for (int i = 0; i < settings.GetEyeBlinkParameterCount(); ++i) fuzz::Consume(settings.GetEyeBlinkParameterId(i)->name().size());
  std::map<std::string, float> layout;
  fuzz::Consume(settings.GetLayoutMap(layout));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  as_mesh(data, size);
  as_motion(data, size);
  as_extras(data, size);
  as_settings(data, size);
  return 0;
}
