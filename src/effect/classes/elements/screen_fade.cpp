// The screen fade's envelope and fill, and the field fade's lifetime.
#include "effect/classes/elements/screen_fade.h"

#include <algorithm>
#include <array>

#include "device/d3d/d3d_application.h"
#include "effect/channels/channels.h"
#include "effect/easing/effect_easing.h"

namespace tovrane::efEffect {
namespace {

constexpr std::uint32_t kFadeGroup = 1;
constexpr std::uint32_t kFadeDrawMask = 1;
constexpr std::int32_t kFieldFadeLayer = 16;
constexpr std::int32_t kFadeRegisterFreeSlot = 1;

// One device state of the fill: read (when it can be), set whatever the read gave, and put back
// only when it was read, so a state that cannot be read stays as the fade set it.
struct FillState {
  // The kind decides which pair of device calls is used and which enumeration the plain number in
  // type is cast to.
  enum class Kind : std::uint8_t { Render, Stage0 } kind;
  DWORD type;
  DWORD value;
  DWORD saved = 0;
  bool was_read = false;

  void Apply(IDirect3DDevice9* device) {
    if (kind == Kind::Render) {
      const auto state = static_cast<D3DRENDERSTATETYPE>(type);
      was_read = SUCCEEDED(device->GetRenderState(state, &saved));
      device->SetRenderState(state, value);
    } else {
      const auto state = static_cast<D3DTEXTURESTAGESTATETYPE>(type);
      was_read = SUCCEEDED(device->GetTextureStageState(0, state, &saved));
      device->SetTextureStageState(0, state, value);
    }
  }
  void Restore(IDirect3DDevice9* device) const {
    if (!was_read) return;
    if (kind == Kind::Render) {
      device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(type), saved);
    } else {
      device->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(type), saved);
    }
  }
};

}  // namespace

CScreenFade::CScreenFade(const D3DCOLOR colour, const double duration, const float fade_in, const float fade_out_start)
    : CEffect(ScreenFadeLayer, kFadeGroup, kFadeDrawMask, 0.0, kFadeRegisterFreeSlot),
      duration(duration),
      colour(colour),
      base_alpha(colour >> 24),
      fade_in(fade_in),
      fade_out_start(fade_out_start) {}

// The frame time is not needed because the clock already includes it. A duration of 0 ends the
// fade at its first update.
bool CScreenFade::Update(double /*dt*/) { return clock < duration; }

std::uint32_t CScreenFade::CurrentAlpha() const {
  constexpr float kFullBase = 1.0f;
  float g = 0.0f;
  ChannelEnvelope(&g, &kFullBase, clock, duration, EaseLinear, &fade_in, &fade_out_start);
  const float alpha = static_cast<float>(base_alpha) * g;
  // The envelope stays within 0 to 1; a duration that gives no number fills nothing.
  return alpha > 0.0f ? static_cast<std::uint32_t>(std::min(alpha, 255.0f)) : 0u;
}

bool CScreenFade::Draw() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  // Without a device the frame is skipped, but the effect stays alive and its clock goes on.
  if (device == nullptr) return true;
  using Kind = FillState::Kind;
  // The blend factors weigh the fill by its alpha and the picture by the rest. With the depth test
  // and depth writes off, the fill covers the picture whatever its depth and leaves the depth
  // buffer unchanged.
  std::array<FillState, 5> states{{{Kind::Stage0, D3DTSS_COLOROP, D3DTOP_MODULATE},
                                   {Kind::Render, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                   {Kind::Render, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                   {Kind::Render, D3DRS_ZENABLE, D3DZB_FALSE},
                                   {Kind::Render, D3DRS_ZWRITEENABLE, FALSE}}};
  for (FillState& state : states) state.Apply(device);
  // The shift binds tighter than the or, so the current alpha replaces the colour's own alpha
  // byte: 0xC8FF0000 at alpha 100 is filled as 0x64FF0000.
  D3D_ColorFill(nullptr, (colour & 0x00FFFFFFu) | CurrentAlpha() << 24);
  for (auto state = states.rbegin(); state != states.rend(); ++state) state->Restore(device);
  return true;
}

CFieldFade::CFieldFade(const double duration, const float target, const double start_delay)
    : CEffect(kFieldFadeLayer, kFadeGroup, kFadeDrawMask, 0.0, kFadeRegisterFreeSlot),
      duration(duration),
      start_delay(start_delay),
      target_value(target) {}

bool CFieldFade::Update(double /*dt*/) {
  if (start_delay > clock) return true;
  // Leaves before the division below can divide by 0.
  if (duration == 0.0) return false;
  // With a delay of 1 s and a duration of 2 s, a clock of 2 s gives 0.5 and the entry lives on; at
  // 3 s it reaches 1 and ends.
  const double p = std::min(1.0, (clock - start_delay) / duration);
  return p < 1.0;
}

CScreenFade* CreateScreenFade(const D3DCOLOR colour, const double duration, const double fade_in,
                              const double fade_out_start) {
  return new CScreenFade(colour, duration, static_cast<float>(fade_in), static_cast<float>(fade_out_start));
}

CFieldFade* CreateFieldFade(const double duration, const float target, const double start_delay) {
  // Callers must expect null here. A zero duration with a delay still makes an entry, which lasts
  // for the delay.
  if (duration == 0.0 && start_delay == 0.0) return nullptr;
  return new CFieldFade(duration, target, start_delay);
}

void InstallFadeMakers(const AddEffectMaker& /*add_maker*/, const AddEffectComposition& /*add_composition*/) {}

}  // namespace tovrane::efEffect
