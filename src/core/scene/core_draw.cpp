// A scene core's draw: the clear (or the process below, for a see-through scene), the 2D
// nodes with or without a 3D part, and the life list that tells whether the scene lives on.
#include <algorithm>

#include "app/process/process.h"
#include "core/draw/scene_draw.h"
#include "core/scene/core.h"
#include "core/scene3d/has_3d.h"
#include "core/services/script_queue.h"
#include "device/d3d/d3d_application.h"

namespace tovrane::core {

bool core_t::draw(CProcess* const process) {
  const std::shared_ptr<core_t> keep_alive = shared_from_this();  // a node may end the scene
  IDirect3DDevice9* const device = GetD3DDevice();
  if (drawing_off_) {
    prepare_nodes();
  } else {
    if (!see_through_) {
      if (device) device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    } else if (process && GetTopProcess() == process) {
      draw_process_below(process);
      if (device) device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    }
    draw_nodes();
  }
  if (script_queue_) script_queue_->draw_rule();
  release_graveyard();
  started_ = false;
  return keep_life_list();
}

// The highest other process that draws, drawn once while this one's draw flag is off.
void core_t::draw_process_below(CProcess* const process) {
  const std::vector<CProcess*>& stack = ProcessStack();
  const auto below = std::find_if(stack.rbegin(), stack.rend(), [process](const CProcess* candidate) {
    return candidate && candidate != process && candidate->draw_flag;
  });
  if (below == stack.rend()) return;
  const bool own_flag = process->draw_flag != 0;
  process->draw_flag = 0;
  (*below)->draw();
  if (own_flag) process->draw_flag = 1;
}

void core_t::draw_nodes() {
  const std::shared_ptr<draw::container_t> list = draw_list_;  // kept while walked
  if (!part_3d_) {
    draw_2d_scene(*list);
    return;
  }
  part_3d_->draw([list] { prepare_before_3d(*list); },
                 [list](const has_3d_t::LAYER layer) { draw_after_3d_layer(*list, layer); });
}

void core_t::prepare_nodes() {
  const std::shared_ptr<draw::container_t> list = draw_list_;  // kept while walked
  if (!part_3d_) {
    prepare_2d_scene(*list);
    return;
  }
  part_3d_->prepare_without_drawing([list] { prepare_before_3d(*list); });
  skip_2d_scene(*list);
}

bool core_t::keep_life_list() {
  auto& entries = life_list_.entries;
  const auto expired = [](const std::weak_ptr<void>& entry) { return entry.expired(); };
  if (entries.size() > static_cast<std::size_t>(life_list_.purge_threshold)) {
    entries.erase(std::remove_if(entries.begin(), entries.end(), expired), entries.end());
    life_list_.purge_threshold = static_cast<std::int32_t>(entries.size()) + 32;
  } else {
    while (!entries.empty() && expired(entries.back())) entries.pop_back();
  }
  return !entries.empty();
}

}  // namespace tovrane::core
