// The character-model runtime's files: the same bytes read as a mesh (deformed at every
// parameter's limits and between them, drawn order and hit bounds walked), as a motion (played
// with fades, loops and events on a small fixed model) and as an expression (played likewise),
// and as physics, pose and user data.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  as_mesh(data, size);
  as_motion(data, size);
  as_extras(data, size);
  return 0;
}
