// The pop-up numbers and labels.
#include "effect/classes/specials/popup.h"

#include <cmath>
#include <numbers>

#include "effect/channels/channels.h"
#include "effect/particles/billboard.h"
#include "effect/particles/vertex_manager.h"
#include "effect/view/effect_view.h"

namespace tovrane::efEffect {
namespace {

constexpr std::int32_t kPopupLayer = 16;
constexpr std::int32_t kRegisterFreeSlot = 1;
constexpr double kDigitLife = 0.7;
constexpr double kLabelLife = 1.2;
constexpr double kEchoLife = 0.5;
// Below this view distance the pop-ups keep their world size. Beyond it they grow with the
// distance, so at 80 units the factor is 2.
constexpr float kNearDistance = 40.0f;
// The sheet holds ten digit cells of 32 across. Its rows are 40 apart, so the fifth starts at 160
// and has only 32 left of the 192.
constexpr float kSheetWidth = 320.0f;
constexpr float kSheetHeight = 192.0f;

// The view distance's growth factor: 1 up to 40 units, d / 40 beyond.
float DistanceFactor(const float distance) { return distance > kNearDistance ? distance / kNearDistance : 1.0f; }

// Adds the particle with its texture; a refused particle is dropped.
void Spawn(const WCHAR* texture, CBillboard* particle) {
  particle->depth_test = 0;
  // A refused particle is deleted here, so callers finish its channels and clock before this call
  // and must not touch the pointer afterwards.
  if (CVertexMgr::AddTextured(texture, particle) == nullptr) delete particle;
}

CBillboard* NewParticle(const D3DXVECTOR3& at, const D3DXVECTOR2& half_size, const D3DCOLOR colour,
                        const float uv[4], const double life) {
  BillboardDesc desc;
  InitBillboardDesc(&desc, at, half_size, colour, uv, 0.0f);
  return new CBillboard(desc, PopupParticleLayer, life);
}

}  // namespace

// The first hop peaks at 1 when x = 0.15, then falls only to 0.5 because its second half is
// squeezed into the upper half. A smaller hop peaks at 0.75 when x = 0.4 and lands on 0.5 again,
// so the pieces join without a jump.
float EasePopupBounce(const double x) {
  if (x < 0.3) {
    const double y = x / 0.3;
    const double a = std::fabs(std::sin(std::numbers::pi * y));
    return static_cast<float>(y < 0.5 ? a : 0.5 * a + 0.5);
  }
  if (x < 0.5) return static_cast<float>(0.5 + 0.25 * std::fabs(std::sin(std::numbers::pi * (x - 0.3) / 0.2)));
  return 0.5f;
}

float EaseRamp30(const double x) { return x < 0.3 ? static_cast<float>(x / 0.3) : 1.0f; }

// Slow at first, then fast: x = 0.1 gives 0.25 and x = 0.2 gives 1.
float EaseSquareRamp20(const double x) {
  if (x >= 0.2) return 1.0f;
  const double y = x / 0.2;
  return static_cast<float>(y * y);
}

// The result equals (dz, 0, -dx) over the horizontal length, found through a yaw angle. Looking
// along +z gives (1, 0, 0) and looking along +x gives (0, 0, -1).
D3DXVECTOR3 PopupRightAxis(const D3DXVECTOR3& view_direction) {
  const double dx = view_direction.x;
  const double dz = view_direction.z;
  const double horizontal = std::sqrt(dx * dx + dz * dz);
  // Written as a negated test so that a NaN length also takes the fallback, along with the zero
  // length that would divide by zero below.
  if (!(horizontal > 0.0) || !std::isfinite(horizontal)) return {1.0f, 0.0f, 0.0f};
  // Rounding can push the quotient just past 1, where acos would give NaN, hence the clamp.
  double yaw = std::acos(std::fmax(-1.0, std::fmin(1.0, dx / horizontal))) * 57.29578 - 90.0;
  // acos cannot tell +z from -z, so directions with negative z are mirrored: looking along -z
  // turns yaw 0 into 180 and the axis into (-1, 0, 0).
  if (dz < 0.0) yaw = 180.0 - yaw;
  yaw *= 0.017453292;
  return {static_cast<float>(std::cos(yaw)), 0.0f, static_cast<float>(std::sin(yaw))};
}

// No digits are stored, so a kind from 0 to 4 passed to this constructor draws nothing.
CPopup::CPopup(const D3DXVECTOR3* at, const std::int32_t kind)
    : CEffect(kPopupLayer, 1, 1, 0.0, kRegisterFreeSlot), kind(kind), row(kind) {
  position = *at;
  digits.fill(-1);
}

CPopup::CPopup(const D3DXVECTOR3* at, const std::int32_t number, const std::int32_t kind, const bool emphasised)
    : CEffect(kPopupLayer, 1, 1, 0.0, kRegisterFreeSlot), kind(kind), row(kind), emphasised(emphasised) {
  position = *at;
  // The magnitude in unsigned arithmetic, so the most negative int has one too.
  remaining = number < 0 ? 0u - static_cast<std::uint32_t>(number) : static_cast<std::uint32_t>(number);
  digits.fill(-1);
  // The loop below takes no digit from zero, so a single 0 is stored by hand.
  if (remaining == 0) {
    digits[0] = 0;
    digit_count = 1;
    return;
  }
  // The magnitude is at most 2147483648, which has ten digits, so the cap never cuts a number
  // short. 305 is stored as 5, 0, 3.
  while (remaining != 0 && digit_count < PopupMaxDigits) {
    digits[digit_count++] = static_cast<std::int32_t>(remaining % 10u);
    remaining /= 10u;
  }
}

void CPopup::SpawnDigits(const float scale) {
  const D3DXVECTOR3 right = PopupRightAxis(EffectView::Instance().direction);
  const float w = scale * 0.84f * 0.93f;
  const float h = scale * 1.05f * 0.93f;
  // The edges lie one texel inside the cell, which keeps neighbouring digits out of filtered
  // samples.
  const float top = (40.0f * static_cast<float>(row) + 1.0f) / kSheetHeight;
  // Row 4 ends at 160 + 32 = 192, the sheet's lower edge; 39 would run past it.
  const float bottom = (40.0f * static_cast<float>(row) + (row == 4 ? 32.0f : 39.0f)) / kSheetHeight;
  for (; digit_cursor < digit_count; ++digit_cursor) {
    const std::uint32_t i = digit_cursor;
    const float digit = static_cast<float>(digits[i]);
    // Index 0 is the units digit and goes furthest right, and the row is centred on the position.
    // Three digits at scale 1 sit at 1.12, 0 and -1.12.
    const float offset = static_cast<float>(digit_count - 1) * 0.56f * scale - static_cast<float>(i) * 1.12f * scale;
    D3DXVECTOR3 centre = position + right * offset;
    const float uv[4] = {(32.0f * digit + 1.0f) / kSheetWidth, top, (32.0f * digit + 31.0f) / kSheetWidth, bottom};
    CBillboard* particle = nullptr;
    if (emphasised) {
      centre.y += 0.75f * scale;
      // Starts at three times the final size; the channel below brings it down to w by h.
      particle = NewParticle(centre, D3DXVECTOR2(3.0f * w, 3.0f * h), 0xFFFFFFFFu, uv, kDigitLife);
      particle->half_size_channel = {ChannelLerp2, EaseSquareRamp20, {w, h}, {}};
      particle->alpha_channel = {ChannelEnvelope, EaseLinear, {0.2f}, {0.75f}};
    } else {
      particle = NewParticle(centre, D3DXVECTOR2(w, h), 0xFFFFFFFFu, uv, kDigitLife);
      particle->position_channel = {ChannelRate3, EaseSquareRoot, {0.0f, 1.5f * scale, 0.0f}, {}};
      particle->alpha_channel = {ChannelEnvelope, EaseLinear, {0.0f}, {0.75f}};
    }
    Spawn(u"bt_number", particle);
  }
}

void CPopup::SpawnLabel(const float scale, const float distance) {
  const WCHAR* texture = kind == PopupMissLabel ? u"bt_miss" : u"B_lvup";
  const float rise = 3.0f * scale;
  const float half_width = distance > kNearDistance ? distance / kNearDistance * 2.625f : 3.5f;
  const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};

  CBillboard* label =
      NewParticle(position, D3DXVECTOR2(half_width / 2.0f, half_width / 4.0f), 0xFFFFFFFFu, uv, kLabelLife);
  label->position_channel = {ChannelRate3, EasePopupBounce, {0.0f, rise, 0.0f}, {}};
  label->half_size_channel = {ChannelLerp2, EaseRamp30, {half_width, half_width / 2.0f}, {}};
  label->alpha_channel = {ChannelEnvelope, EaseLinear, {0.0f}, {0.8f}};
  Spawn(texture, label);

  // The echoes wait at half the rise, matching the 0.5 at which EasePopupBounce settles.
  const int echoes = kind == PopupMissLabel ? 1 : 2;
  const D3DXVECTOR3 echo_at(position.x, position.y + rise / 2.0f, position.z);
  for (int j = 0; j < echoes; ++j) {
    CBillboard* echo = NewParticle(echo_at, D3DXVECTOR2(half_width, half_width / 2.0f), 0x28FFFFFFu, uv, kEchoLife);
    echo->half_size_channel = {ChannelLerp2, EaseSquareRoot, {2.0f * half_width, half_width}, {}};
    echo->alpha_channel = {ChannelEnvelope, EaseLinear, {0.0f}, {0.5f}};
    // A negative clock delays the start. 0.36 s is 30 per cent of the label's 1.2 s, when
    // EaseRamp30 has brought it to full size; a second echo follows 0.1 s later.
    echo->clock = -0.36 - 0.1 * j;
    Spawn(texture, echo);
  }
}

bool CPopup::Update(double /*dt*/) {
  // The distance is read once, so particles already spawned keep their size if the camera moves
  // later.
  const float distance = EffectView::Instance().distance;
  const float scale = (emphasised ? 1.5f : 1.0f) * DistanceFactor(distance);
  if (kind >= 0 && kind <= 4) {
    SpawnDigits(scale);
  } else if (kind == PopupMissLabel || kind == PopupLevelUpLabel) {
    SpawnLabel(scale, distance);
  }
  return false;
}

}  // namespace tovrane::efEffect
