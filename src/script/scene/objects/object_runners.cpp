// The per-frame steps of the scene that belong to no object: the lip sync and the model runtime
// (the model manager advances every model). The object kinds' runners are in layer_items.cpp
// and sprite_model_items.cpp; the live capture's clock in layer_commands.cpp.
#include "script/scene/objects/object_list.h"

#include "script/model/lapp_model_manager.h"

namespace tovrane::script {

void model_runtime_step(double dt) {
  if (LAppModelManager::HasInstance()) LAppModelManager::GetInstance()->UpdateAllModels(dt);
}

}  // namespace tovrane::script
