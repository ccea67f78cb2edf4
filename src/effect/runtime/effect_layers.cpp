// Drawing: one effect, every slot of the current layer, and a layer pass with the device
// states of its layer, each put back at the end of its case.
#include "core/graphic/saved_states.h"
#include "device/d3d/d3d_application.h"
#include "effect/runtime/effect_table.h"
#include "effect/view/effect_view.h"

namespace tovrane {
namespace {

using graphic::render_setting;
using graphic::scoped_states_t;

// Draws the table with the pass's layer, then again with `second_layer` (for layers 1, 2, 4, 5).
void DrawTwice(EffectTable& table, const std::int32_t second_layer, const bool first_doubled) {
  if (first_doubled) {
    const scoped_states_t modulate_2x{graphic::stage_setting(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X)};
    EffectTable::DrawAll();
  } else {
    EffectTable::DrawAll();
  }
  table.draw_layer = second_layer;
  EffectTable::DrawAll();
}

void DrawLayerCase(EffectTable& table, const std::int32_t layer) {
  switch (layer) {
    case 0: {
      const scoped_states_t states{render_setting(D3DRS_ALPHAREF, 8),
                                   render_setting(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL),
                                   render_setting(D3DRS_ALPHATESTENABLE, TRUE),
                                   render_setting(D3DRS_ALPHABLENDENABLE, TRUE),
                                   render_setting(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
                                   render_setting(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA)};
      EffectTable::DrawAll();
      return;
    }
    case 1: DrawTwice(table, 1, false); return;
    case 2: DrawTwice(table, 3, false); return;
    case 4: DrawTwice(table, 4, true); return;
    case 5: DrawTwice(table, 3, true); return;
    case 7: {
      const scoped_states_t states{render_setting(D3DRS_SPECULARENABLE, FALSE), render_setting(D3DRS_FOGENABLE, FALSE),
                                   render_setting(D3DRS_LIGHTING, FALSE)};
      EffectTable::DrawAll();
      return;
    }
    default: EffectTable::DrawAll(); return;
  }
}

}  // namespace

void DrawEffect(CEffect* const effect) {
  if (!effect || effect->clock < 0.0 || !(effect->flags & EffectStarted)) return;
  const EffectTable& table = EffectTable::Instance();
  if ((effect->draw_mask & table.draw_mask) && effect->layer == table.draw_layer) effect->Draw();
}

void EffectTable::DrawAll() {
  const EffectTable& table = Instance();
  // Read anew for every slot: a draw may register effects (they have not started yet).
  for (std::size_t i = 0; i < table.entries.size(); ++i) DrawEffect(table.entries[i]);
}

bool DrawEffectLayer(const std::int32_t layer, const std::uint32_t mask) {
  EffectTable& table = EffectTable::Instance();
  const bool layer_3_inside = (layer == 2 || layer == 5) && table.LiveCount(3) != 0;
  if (table.LiveCount(layer) == 0 && !layer_3_inside) return true;
  if (table.entries.empty() || table.free_indices.size() >= table.entries.size()) return true;
  EffectView::Update();
  IDirect3DDevice9* const device = GetD3DDevice();
  D3DXMATRIX world;
  const bool world_saved = device && SUCCEEDED(device->GetTransform(D3DTS_WORLD, &world));
  table.draw_layer = layer;
  table.draw_mask = mask;
  DrawLayerCase(table, layer);
  table.draw_layer = layer;
  if (world_saved) D3D_SetTransform(D3DTS_WORLD, &world);
  EffectView::Valid() = 0;
  return true;
}

}  // namespace tovrane
