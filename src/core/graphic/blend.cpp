// Capturing blends from the device (reusing presets) and applying them.
#include "core/graphic/blend.h"

#include "device/d3d/d3d_application.h"

namespace tovrane::graphic {
namespace {

// Where one extended-blend value lives on the device; a stage of -1 is a render state.
struct blend_ex_slot_t {
  // Also decides how `type` is read: as a D3DRENDERSTATETYPE when negative, otherwise as a
  // D3DTEXTURESTAGESTATETYPE.
  std::int32_t stage;
  DWORD type;
  // A pointer to member, so that capture, comparison and apply all run over the one table and
  // can't drift apart in order or content.
  std::uint32_t raw_blend_ex_t::*value;
};

// Values 2 to 16 in order (value 1, the separate-alpha byte, comes first and alone).
constexpr blend_ex_slot_t kBlendExSlots[] = {
    {-1, D3DRS_BLENDOP, &raw_blend_ex_t::operation},
    {-1, D3DRS_SRCBLEND, &raw_blend_ex_t::source},
    {-1, D3DRS_DESTBLEND, &raw_blend_ex_t::destination},
    {-1, D3DRS_BLENDOPALPHA, &raw_blend_ex_t::alpha_operation},
    {-1, D3DRS_SRCBLENDALPHA, &raw_blend_ex_t::alpha_source},
    {-1, D3DRS_DESTBLENDALPHA, &raw_blend_ex_t::alpha_destination},
    {-1, D3DRS_TEXTUREFACTOR, &raw_blend_ex_t::texture_factor},
    {1, D3DTSS_RESULTARG, &raw_blend_ex_t::stage1_result},
    {1, D3DTSS_COLOROP, &raw_blend_ex_t::stage1_color_op},
    {1, D3DTSS_COLORARG1, &raw_blend_ex_t::stage1_color_arg1},
    {1, D3DTSS_COLORARG2, &raw_blend_ex_t::stage1_color_arg2},
    {1, D3DTSS_ALPHAOP, &raw_blend_ex_t::stage1_alpha_op},
    {1, D3DTSS_ALPHAARG1, &raw_blend_ex_t::stage1_alpha_arg1},
    {2, D3DTSS_COLOROP, &raw_blend_ex_t::stage2_color_op},
    {2, D3DTSS_ALPHAOP, &raw_blend_ex_t::stage2_alpha_op},
};

// Gives 0 when there is no device, because `value` is set before the read.
DWORD ReadRenderState(IDirect3DDevice9* const device, const DWORD type) {
  DWORD value = 0;
  if (device) device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(type), &value);
  return value;
}

// Sends a slot to the matching getter by the sign of its stage; like the render state read, it
// yields 0 without a device.
DWORD ReadSlot(IDirect3DDevice9* const device, const blend_ex_slot_t& slot) {
  if (slot.stage < 0) return ReadRenderState(device, slot.type);
  DWORD value = 0;
  if (device) {
    device->GetTextureStageState(static_cast<DWORD>(slot.stage), static_cast<D3DTEXTURESTAGESTATETYPE>(slot.type),
                                 &value);
  }
  return value;
}

}  // namespace

// Touches just these three states: separate alpha and the texture stages stay as the device has
// them. Without a device it does nothing.
void raw_blend_t::apply() const {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  device->SetRenderState(D3DRS_SRCBLEND, source);
  device->SetRenderState(D3DRS_DESTBLEND, destination);
  device->SetRenderState(D3DRS_BLENDOP, operation);
}

const blend_ptr& default_blend() {
  static const raw_blend_t record{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 1};
  // The record is a static, so the deleter is empty: dropping the last reference must not free it.
  // It is declared before the holder and thus outlives it.
  static const blend_ptr holder(&record, [](const raw_blend_t*) {});
  return holder;
}

// Matches on the three states alone, as `found` carries id -1 and no preset would equal it with
// the id included. Whatever `holder` held before is replaced on both paths.
bool current_blend(blend_ptr& holder) {
  IDirect3DDevice9* const device = GetD3DDevice();
  const raw_blend_t found{ReadRenderState(device, D3DRS_SRCBLEND), ReadRenderState(device, D3DRS_DESTBLEND),
                          ReadRenderState(device, D3DRS_BLENDOP), -1};
  const auto& presets = raw_blend_presets();
  // Starts at 1 because presets 0 and 1 are both alpha blending: a device set to that reports id
  // 1, not 0.
  for (std::size_t id = 1; id < presets.size(); ++id) {
    const raw_blend_t& preset = *presets[id];
    if (preset.source == found.source && preset.destination == found.destination &&
        preset.operation == found.operation) {
      holder = presets[id];
      return true;
    }
  }
  holder = std::make_shared<const raw_blend_t>(found);
  return true;
}

void apply_blend_preset(const std::int32_t index) {
  const auto& presets = raw_blend_presets();
  // The sign is tested before the cast to an unsigned type. With seven presets, 0 to 6 pass, so
  // preset 0 can be applied although a capture does not return it.
  if (index < 0 || static_cast<std::size_t>(index) >= presets.size()) return;
  presets[static_cast<std::size_t>(index)]->apply();
}

// Fills a local record first and allocates a shared one only if no preset matches. Without a
// device every value stays 0 and is still compared with the presets.
bool raw_blend_ex_t::capture(blend_ex_ptr& holder) {
  IDirect3DDevice9* const device = GetD3DDevice();
  raw_blend_ex_t found{};
  // Read apart from the table because this field is a single byte, while the slots point to 32-bit
  // members. The cast keeps the low byte, enough for TRUE (1) and FALSE (0).
  found.separate_alpha = static_cast<std::uint8_t>(ReadRenderState(device, D3DRS_SEPARATEALPHABLENDENABLE));
  for (const blend_ex_slot_t& slot : kBlendExSlots) found.*slot.value = ReadSlot(device, slot);
  found.id = -1;
  const auto& presets = raw_blend_ex_presets();
  for (std::size_t id = 1; id < presets.size(); ++id) {
    if (presets[id]->same_values(found)) {
      holder = presets[id];
      return true;
    }
  }
  holder = std::make_shared<const raw_blend_ex_t>(found);
  return true;
}

// Writes back what capture reads, in the same order, so applying a captured record restores all
// sixteen states. The id is never sent to the device.
void raw_blend_ex_t::apply() const {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, separate_alpha);
  for (const blend_ex_slot_t& slot : kBlendExSlots) {
    if (slot.stage < 0) {
      device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(slot.type), this->*slot.value);
    } else {
      device->SetTextureStageState(static_cast<DWORD>(slot.stage), static_cast<D3DTEXTURESTAGESTATETYPE>(slot.type),
                                   this->*slot.value);
    }
  }
}

// Leaves the id out on purpose: a fresh capture has id -1 and must still match a preset with, say,
// id 3. A state added to the record needs a slot in the table, or it is neither compared, captured
// nor applied.
bool raw_blend_ex_t::same_values(const raw_blend_ex_t& other) const {
  if (separate_alpha != other.separate_alpha) return false;
  for (const blend_ex_slot_t& slot : kBlendExSlots) {
    if (this->*slot.value != other.*slot.value) return false;
  }
  return true;
}

blend_ex_ptr make_raw_blend_ex(const std::int32_t id, const bool separate_alpha, const std::uint32_t operation,
                               const std::uint32_t source, const std::uint32_t destination,
                               const std::uint32_t alpha_operation, const std::uint32_t alpha_source,
                               const std::uint32_t alpha_destination, const std::uint32_t stage1_color_op,
                               const std::uint32_t stage1_color_arg1, const std::uint32_t stage1_color_arg2,
                               const std::uint32_t stage1_alpha_op, const std::uint32_t stage1_alpha_arg1) {
  // The initialisers are positional and must follow the field order of the record, where the id
  // comes last although it is the first parameter. Nearly all are plain 32-bit values, so two
  // swapped ones would still compile.
  return std::make_shared<const raw_blend_ex_t>(raw_blend_ex_t{
      static_cast<std::uint8_t>(separate_alpha ? 1 : 0), operation, source, destination, alpha_operation,
      alpha_source, alpha_destination, 0xFFFFFFFFu, D3DTA_CURRENT, stage1_color_op, stage1_color_arg1,
      stage1_color_arg2, stage1_alpha_op, stage1_alpha_arg1, D3DTOP_DISABLE, D3DTOP_DISABLE, id});
}

const blend_ex_ptr& default_blend_ex() {
  // Copied from preset 1 on the first call and kept for the rest of the run; later calls return
  // the same holder.
  static const raw_blend_ex_t record = [] {
    raw_blend_ex_t preset = *raw_blend_ex_presets()[1];
    preset.id = 1;
    return preset;
  }();
  static const blend_ex_ptr holder(&record, [](const raw_blend_ex_t*) {});
  return holder;
}

}  // namespace tovrane::graphic
