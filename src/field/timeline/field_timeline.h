// FieldTimeline: timed keys that animate field objects. Each object has at most one track: a
// clock, the base values of its six channels and an ordered list of keys that tween channels,
// switch flags, set links and the speed, start motions and make the camera save or restore the
// field view. A step evaluates the track afresh from its base values, so the result depends on
// the clock and the keys only, not on the frame rate. Main thread only; the list is not locked.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::dunsoke {

class CObject;

enum FieldKeyType : std::int32_t {
  KEY_END = 1,          // every step once begun: the track goes after the step
  KEY_SPEED = 2,        // once: SetSpeed (parameter double)
  KEY_UPDATE_FLAG = 3,  // once: FOBJ_UPDATE := bit 0 of the parameter byte
  KEY_DRAW_FLAG = 4,    // once: FOBJ_DRAW := bit 0 of the parameter byte
  KEY_USER_FLAG = 5,    // once: FOBJ_USER := bit 0 of the parameter byte
  KEY_LINK = 6,         // once: SetLink (first parameter int, second parameter int)
  KEY_POSITION = 7,     // every step: tweens toward the parameter floats (NaN: left alone)
  KEY_OFFSET = 8,
  KEY_SCALE = 9,
  KEY_PIVOT = 10,
  KEY_ROTATION = 11,  // pitch, yaw, roll
  KEY_COLOR = 12,     // four components
  KEY_MOTION = 13,    // once: ClearMotion, SetMotion (parameter text, loop byte, clock - start)
  KEY_SAVE = 14,      // once: SaveState
  KEY_RESTORE = 15,   // every step once begun: RestoreState, then the channels are read back
};

using FieldEasing = float (*)(double progress);

struct FieldKey {
  std::int32_t type = 0;
  double start = 0.0;     // clock seconds at which the key begins
  double duration = 0.0;  // length of the tween
  FieldEasing easing = nullptr;
  char script_easing[36] = {};  // a global script function used without `easing`; empty: linear
  std::uint8_t parameters[16] = {};
  std::uint8_t loop = 0;  // of a motion key

  // The parameters read as the key's type takes them.
  D3DXVECTOR4 Targets() const;
  std::int32_t Int(int index) const;
  double Double() const;
  std::uint8_t Byte() const { return parameters[0]; }
  // The motion name: the text up to its NUL, within the 16 bytes.
  std::string_view Text() const;

  void SetTargets(float x, float y, float z, float w = 0.0f);
  void SetInts(std::int32_t first, std::int32_t second);
  void SetDouble(double value);
  void SetByte(std::uint8_t value);
  // Cut to 15 characters.
  void SetText(std::string_view text);
  // Cut to 35 characters.
  void SetScriptEasing(std::string_view name);
};
static_assert(sizeof(FieldKey) == 88);
static_assert(std::is_trivially_copyable_v<FieldKey>);

// The six channels a track animates.
struct FieldChannels {
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 offset{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
  D3DXVECTOR3 pivot{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 rotation{0.0f, 0.0f, 0.0f};  // pitch, yaw, roll
  D3DXCOLOR color{1.0f, 1.0f, 1.0f, 1.0f};
};

struct FieldTrack {
  std::weak_ptr<CObject> object;
  double clock = 0.0;  // seconds already run
  FieldChannels base;  // the channels at clock 0
  std::vector<FieldKey> keys;
};

class FieldTimeline {
 public:
  // The tracks in order.
  static std::vector<FieldTrack>& Tracks();
  // The first track whose object is `object`, or null. The pointer lasts until the list changes.
  static FieldTrack* Find(const CObject* object);
  // Removes the first track of the object; the others keep their order.
  static bool Remove(const CObject* object);
  // Advances the object's track by `step` and applies it; true when a track with keys ran.
  static bool Step(const std::shared_ptr<CObject>& object, double step);
};

// The progress itself for an empty name, without a script engine or when the call fails;
// otherwise the first result of the global script function called with the progress, when that
// is a number, else 0.
float EvalScriptEasing(const char* name, double progress);

}  // namespace tovrane::dunsoke
