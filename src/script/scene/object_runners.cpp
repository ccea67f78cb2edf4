// The object kinds' per-frame runners. Until the layers, sprites, models and their tween items
// run here, every runner answers 1 (keep the object), the lip sync and the model runtime do
// nothing, and no live capture runs.
#include "script/scene/object_list.h"

namespace tovrane::script {

int run_layer_items(CLayer&, double) { return 1; }
int run_sprite_items(CSprite&, double) { return 1; }
int run_model_items(CL2DModel&, double) { return 1; }
void lip_sync_step(double) {}
void model_runtime_step(double) {}
bool live_capture_running() { return false; }
void live_capture_advance(double) {}

}  // namespace tovrane::script
