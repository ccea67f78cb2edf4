// The field's implementation of the core's field scene.
#include "field/service/field_scene_service.h"

#include "core/scene3d/field_scene.h"
#include "field/map/field_map.h"
#include "field/map/field_state.h"
#include "field/model/model.h"
#include "field/model/model_info.h"
#include "field/render/render_field.h"

namespace tovrane::field {
namespace {

// A core pass hook and its receiver, called from the render-hook slot with the stage and the
// pass flags.
struct PassHook {
  core::field_pass_hook_t hook = nullptr;
  void* receiver = nullptr;
};

// With no hook the answer is true; otherwise the hook's own result goes back to the renderer.
bool CallPassHook(const std::int32_t stage, const std::uint32_t pass_flags, CFieldMap*, void* user) {
  const PassHook* const pass = static_cast<const PassHook*>(user);
  return !pass->hook || pass->hook(stage, static_cast<std::int32_t>(pass_flags), pass->receiver);
}

// The slot keeps the pointer, not a copy, so the pass must outlive its installation. A null pass
// or an empty hook clears the slot.
void Install(PassHook* pass) {
  FieldSharedState& state = FieldState();
  state.render_hook = pass && pass->hook ? &CallPassHook : nullptr;
  state.render_user = pass && pass->hook ? pass : nullptr;
}

class FieldSceneService final : public core::field_scene_t {
 public:
  // The caller receives a newly allocated map.
  core::field_map_t* create_map() override { return new CFieldMap(); }

  void render(core::field_map_t& map, const SFieldSetting& settings, const D3DVIEWPORT9& viewport,
              const core::field_pass_hook_t hook, void* const receiver) override {
    // This pass lives on the stack, so the global one must replace it before returning. Until then
    // the global hook is not called.
    PassHook pass{hook, receiver};
    Install(&pass);
    // Right and bottom are exclusive: X 10 with width 100 gives 110. The viewport's depth range is
    // not passed on.
    const RECT rectangle{static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
                         static_cast<LONG>(viewport.X + viewport.Width), static_cast<LONG>(viewport.Y + viewport.Height)};
    RenderField(nullptr, &settings, &rectangle, static_cast<CFieldMap*>(&map));
    Install(&global_);  // the global hook again, as set_global_pass_hook left it
  }

  void advance(core::field_map_t& map, const double seconds) override {
    UpdateAllModels(static_cast<CFieldMap*>(&map), seconds);
  }

  void set_global_pass_hook(const core::field_pass_hook_t hook, void* const receiver) override {
    global_ = {hook, receiver};
    Install(&global_);
  }

  bool model_table_hold() const override { return ModelMaximaHeld(); }
  void set_model_table_hold(const bool hold) override { HoldModelMaxima(hold); }
  void recompute_model_table() override { UpdateLayerMaxima(); }

 private:
  PassHook global_;
};

FieldSceneService& Service() {
  // Lives until the program ends, so the slot's pointer to the global hook stays valid between
  // renders.
  static FieldSceneService service;
  return service;
}

}  // namespace

void InstallFieldScene() { core::install_field_scene(&Service()); }

void RemoveFieldScene() {
  // Does nothing if another scene has been installed since. The hook is cleared first, so the slot
  // no longer refers to its receiver.
  if (core::field_scene() == &Service()) {
    Service().set_global_pass_hook(nullptr, nullptr);
    core::install_field_scene(nullptr);
  }
}

}  // namespace tovrane::field
