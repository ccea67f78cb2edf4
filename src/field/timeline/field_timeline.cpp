// The field timeline: its tracks, the step that evaluates a track from its base values, and the
// parameters of a key read and written within their bytes.
#include "field/timeline/field_timeline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "field/objects/field_object.h"

namespace tovrane::dunsoke {
namespace {

// Evaluates an object's timed keys on every step. Step advances the track's clock, fills working
// and output channels from the track's base, hands the keys whose start lies before the new clock
// to ApplyKey in list order, then writes the output channels to the object. Tween keys pass their
// result on through the working values, so the order of the list decides what a later key starts
// from. The other keys act on the object directly or ask for the track's removal. FieldKey's
// accessors read and write the same parameter bytes as different types, so a key must be read as
// it was written.
template <class T>
T ReadAt(const std::uint8_t* bytes, const std::size_t at) {
  T value;
  std::memcpy(&value, bytes + at, sizeof value);
  return value;
}

template <class T>
void WriteAt(std::uint8_t* bytes, const std::size_t at, const T value) {
  std::memcpy(bytes + at, &value, sizeof value);
}

// The working values a key tweens from and the outputs the step applies.
struct ChannelPair {
  float* working;
  float* output;
  int count;
};

// Points at a channel's first component; Tween walks the rest as an array, which needs the
// components to be consecutive floats. Other types get a count of 0, so Tween does nothing.
ChannelPair ChannelOf(const std::int32_t type, FieldChannels& working, FieldChannels& output) {
  switch (type) {
    case KEY_POSITION: return {&working.position.x, &output.position.x, 3};
    case KEY_OFFSET: return {&working.offset.x, &output.offset.x, 3};
    case KEY_SCALE: return {&working.scale.x, &output.scale.x, 3};
    case KEY_PIVOT: return {&working.pivot.x, &output.pivot.x, 3};
    case KEY_ROTATION: return {&working.rotation.x, &output.rotation.x, 3};
    case KEY_COLOR: return {&working.color.r, &output.color.r, 4};
    default: return {nullptr, nullptr, 0};
  }
}

// Each target that is not NaN: the output eases toward it from the working value, then the
// working value moves on to where the whole key ends.
void Tween(const ChannelPair channel, const D3DXVECTOR4& targets, const float e, const float e1) {
  const float target[4] = {targets.x, targets.y, targets.z, targets.w};
  for (int c = 0; c < channel.count; ++c) {
    // A skipped component keeps both values, so a key can move x alone and leave y and z to other
    // keys.
    if (std::isnan(target[c])) continue;
    float& w = channel.working[c];
    channel.output[c] = w + (target[c] - w) * e;
    // Moves on even while the key is still running. With linear easing, base 0, a key to 10 over
    // 0..1 and one to 20 over 1..2, clock 1.5 gives: the first sets working to 10, the second
    // outputs 10 + (20 - 10) * 0.5 = 15.
    w = w + (target[c] - w) * e1;
  }
}

float Ease(const FieldKey& key, const double progress) {
  if (key.easing) return key.easing(progress);
  // The bound ends the name at 36 bytes even when the array holds no NUL.
  const std::string name(key.script_easing, strnlen(key.script_easing, sizeof key.script_easing));
  return EvalScriptEasing(name.c_str(), progress);
}

// Progress through the key at `now`, within [0, 1]; a key without length is done at once.
double ProgressOf(const FieldKey& key, const double now) {
  // Step passes only started keys, so the elapsed time is positive and a zero duration gives
  // infinity, which clamps to 1. NaN needs its own test because clamp would let it through.
  const double progress = (now - key.start) / key.duration;
  if (std::isnan(progress)) return 1.0;
  return std::clamp(progress, 0.0, 1.0);
}

FieldChannels ReadChannels(const CObject& object) {
  return {object.GetPosition(), object.GetOffset(), object.GetScale(),
          object.GetPivot(),    object.GetRotation(), object.GetColor()};
}

void SetFlag(CObject& object, const std::uint32_t flag, const std::uint8_t value) {
  // Only bit 0 counts: 3 sets the flag, 2 clears it.
  object.flags = (value & 1) ? (object.flags | flag) : (object.flags & ~flag);
}

// Applies one key that has started by `now`; `begun` when it starts within this step.
void ApplyKey(CObject& object, const FieldKey& key, const bool begun, const double now, FieldChannels& working,
              FieldChannels& output, bool& end) {
  const double progress = ProgressOf(key, now);
  const float e = Ease(key, progress);
  // The curve's value at its end need not be 1: one that returns to 0 leaves the working value
  // where it was for later keys.
  const float e1 = Ease(key, 1.0);
  switch (key.type) {
    // Only noted here: the keys after it in the list still apply, and Step removes the track once
    // the channels are written.
    case KEY_END: end = true; break;
    case KEY_SPEED: if (begun) object.SetSpeed(key.Double()); break;
    case KEY_UPDATE_FLAG: if (begun) SetFlag(object, FOBJ_UPDATE, key.Byte()); break;
    case KEY_DRAW_FLAG: if (begun) SetFlag(object, FOBJ_DRAW, key.Byte()); break;
    case KEY_USER_FLAG: if (begun) SetFlag(object, FOBJ_USER, key.Byte()); break;
    case KEY_LINK:
      // The sign is tested before the cast, which would turn -1 into a huge index.
      if (begun && key.Int(0) >= 0) object.SetLink(static_cast<std::size_t>(key.Int(0)), key.Int(1));
      break;
    case KEY_POSITION:
    case KEY_OFFSET:
    case KEY_SCALE:
    case KEY_PIVOT:
    case KEY_ROTATION:
    case KEY_COLOR: Tween(ChannelOf(key.type, working, output), key.Targets(), e, e1); break;
    case KEY_MOTION:
      if (begun) {
        const std::string name(key.Text());
        object.ClearMotion();
        // The motion starts as far in as the key is overdue: a key at 1.0 met at clock 1.25 passes
        // 0.25.
        object.SetMotion(name.c_str(), key.loop != 0, now - key.start);
      }
      break;
    case KEY_SAVE: if (begun) object.SaveState(); break;
    case KEY_RESTORE:
      object.RestoreState();
      // Both sets are replaced, so tweens earlier in the list are dropped and later ones start
      // from the restored values. Without this, Step's final writes would undo the restore.
      working = output = ReadChannels(object);
      break;
    default: break;
  }
}

}  // namespace

D3DXVECTOR4 FieldKey::Targets() const {
  return {ReadAt<float>(parameters, 0), ReadAt<float>(parameters, 4), ReadAt<float>(parameters, 8),
          ReadAt<float>(parameters, 12)};
}
// Any index but 0 reads the second integer, at byte 4.
std::int32_t FieldKey::Int(const int index) const { return ReadAt<std::int32_t>(parameters, index == 0 ? 0 : 4); }
double FieldKey::Double() const { return ReadAt<double>(parameters, 0); }
std::string_view FieldKey::Text() const {
  const char* const text = reinterpret_cast<const char*>(parameters);
  return {text, strnlen(text, sizeof parameters)};
}

void FieldKey::SetTargets(const float x, const float y, const float z, const float w) {
  WriteAt(parameters, 0, x);
  WriteAt(parameters, 4, y);
  WriteAt(parameters, 8, z);
  WriteAt(parameters, 12, w);
}
void FieldKey::SetInts(const std::int32_t first, const std::int32_t second) {
  WriteAt(parameters, 0, first);
  WriteAt(parameters, 4, second);
}
void FieldKey::SetDouble(const double value) { WriteAt(parameters, 0, value); }
void FieldKey::SetByte(const std::uint8_t value) { parameters[0] = value; }
void FieldKey::SetText(const std::string_view text) {
  std::memset(parameters, 0, sizeof parameters);
  // One byte less than the array is copied, so the zero fill leaves a closing NUL.
  std::memcpy(parameters, text.data(), std::min(text.size(), sizeof parameters - 1));
}
void FieldKey::SetScriptEasing(const std::string_view name) {
  std::memset(script_easing, 0, sizeof script_easing);
  std::memcpy(script_easing, name.data(), std::min(name.size(), sizeof script_easing - 1));
}

std::vector<FieldTrack>& FieldTimeline::Tracks() {
  static std::vector<FieldTrack> tracks;
  return tracks;
}

FieldTrack* FieldTimeline::Find(const CObject* object) {
  if (!object) return nullptr;
  for (FieldTrack& track : Tracks()) {
    // An expired track locks to null and is passed over, so it can't match a new object at the old
    // address.
    const std::shared_ptr<CObject> held = track.object.lock();
    if (held && held.get() == object) return &track;
  }
  return nullptr;
}

bool FieldTimeline::Remove(const CObject* object) {
  FieldTrack* const track = Find(object);
  if (!track) return false;
  // Every FieldTrack pointer obtained before this is stale afterwards, since the erase shifts the
  // later tracks.
  Tracks().erase(Tracks().begin() + (track - Tracks().data()));
  return true;
}

bool FieldTimeline::Step(const std::shared_ptr<CObject>& object, const double step) {
  if (!object) return false;
  FieldTrack* const track = Find(object.get());
  if (!track) return false;
  if (track->keys.empty()) {
    Remove(object.get());
    return false;
  }
  const double prev = track->clock;
  track->clock += step;
  // A key begins in the step where prev <= start < now. With steps of 0.5, a key at 0.5 waits out
  // the first step and begins in the second, so it fires once and not twice.
  const double now = track->clock;
  // The keys call back into the object; they work on copies, so nothing they do to the list
  // can pull the track from under the walk.
  const std::vector<FieldKey> keys = track->keys;
  FieldChannels working = track->base;
  FieldChannels output = track->base;
  bool end = false;
  for (const FieldKey& key : keys) {
    if (!(key.start < now)) continue;
    ApplyKey(*object, key, key.start >= prev, now, working, output, end);
  }
  // The channels are written even when no key touches them, so a value set elsewhere on the object
  // lasts only until the next step.
  object->SetPosition(output.position);
  object->SetOffset(output.offset);
  object->SetScale(output.scale);
  object->SetPivot(output.pivot);
  object->SetRotation(output.rotation);
  object->SetColor(output.color);
  // Looks the track up again instead of using `track`, which may be stale after the keys' calls
  // into the object.
  if (end) Remove(object.get());
  return true;
}

}  // namespace tovrane::dunsoke
