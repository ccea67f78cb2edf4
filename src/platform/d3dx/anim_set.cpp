// Animation sets: the keyframed set (keys added per output, compressible) and the compressed
// set made from compressed keys and callback keys, both over AnimationData; the sampling of
// keys, periodic positions, and our compressed form (a count, then per output its name and
// its three key arrays, little-endian, every size checked when read back).
#include <cstring>
#include <new>

#include "platform/d3dx/anim_set.h"
#include "platform/d3dx/com_object.h"

namespace platform::d3dx {
namespace {

// Stores, samples and serialises keyframed animation. Both set classes keep an AnimationData
// inside SetBase, which answers the shared queries from it; they differ in how it is filled:
// KeyframedSet takes keys one animation at a time, CompressedSet reads them from a byte buffer in
// Start. Either way Settle sorts an animation's keys before they are sampled, because Bracket
// searches by time, and it also stretches the period. Key times are in ticks, while positions and
// periods are in seconds.
template <class Key>
void SortByTime(std::vector<Key>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.Time < b.Time; });
}

template <class Key>
float LastTime(const std::vector<Key>& keys) {
  // Takes the last key as the latest, so the keys must already be sorted.
  return keys.empty() ? 0.0f : keys.back().Time;
}

// The two keys around `ticks` and how far between them: clamped at either end.
template <class Key>
const Key* Bracket(const std::vector<Key>& keys, const double ticks, const Key** next, float* fraction) {
  *fraction = 0.0f;
  // Finds the first key later than `ticks`. With keys at 0, 10 and 20 and `ticks` at 15, `after`
  // is the key at 20, `before` the one at 10, and the fraction is 0.5. The list must be sorted and
  // not empty.
  const auto after = std::upper_bound(keys.begin(), keys.end(), ticks,
                                      [](double t, const Key& key) { return t < key.Time; });
  if (after == keys.begin()) return *next = &keys.front();
  if (after == keys.end()) return *next = &keys.back();
  const Key* const before = &*(after - 1);
  *next = &*after;
  const double span = after->Time - before->Time;
  *fraction = span > 0.0 ? static_cast<float>((ticks - before->Time) / span) : 0.0f;
  return before;
}

void Put(std::vector<BYTE>& out, const void* data, const std::size_t bytes) {
  const BYTE* const begin = static_cast<const BYTE*>(data);
  out.insert(out.end(), begin, begin + bytes);
}

// Steps through a byte range it does not own, so the buffer must outlive it. A Get that asks for
// more than is left returns false and moves nothing.
class Reader {
 public:
  Reader(const BYTE* at, std::size_t left) : at_(at), left_(left) {}
  bool Get(void* out, std::size_t bytes) {
    if (bytes > left_) return false;
    std::memcpy(out, at_, bytes);
    at_ += bytes;
    left_ -= bytes;
    return true;
  }
  // A count of items of `bytes` each that the rest can hold.
  bool Count(std::uint32_t& count, std::size_t bytes) { return Get(&count, 4) && count <= left_ / bytes; }
  bool done() const { return left_ == 0; }

 private:
  const BYTE* at_;
  std::size_t left_;
};

template <class Key>
bool ReadKeys(Reader& in, std::vector<Key>& keys) {
  std::uint32_t count = 0;
  // The count is held against the bytes left before the resize, so a damaged one can't cause a
  // huge allocation.
  if (!in.Count(count, sizeof(Key))) return false;
  keys.resize(count);
  return count == 0 || in.Get(keys.data(), count * sizeof(Key));
}

template <class Key>
void WriteKeys(std::vector<BYTE>& out, const std::vector<Key>& keys) {
  const std::uint32_t count = static_cast<std::uint32_t>(keys.size());
  Put(out, &count, 4);
  if (count) Put(out, keys.data(), count * sizeof(Key));
}

// The interface every set shares, over its data.
template <class Interface>
class SetBase : public ComObject<Interface>, public AnimationSource {
 public:
  const AnimationData& Data() const override { return data_; }
  LPCSTR GetName() override { return data_.name.c_str(); }
  DOUBLE GetPeriod() override { return data_.period; }
  DOUBLE GetPeriodicPosition(DOUBLE position) override { return data_.PeriodicPosition(position); }
  UINT GetNumAnimations() override { return static_cast<UINT>(data_.animations.size()); }
  // The name returned is the set's own string, not a copy; it holds until the set goes away or
  // another animation is registered.
  HRESULT GetAnimationNameByIndex(UINT index, LPCSTR* name) override {
    if (!name || index >= data_.animations.size()) return D3DERR_INVALIDCALL;
    *name = data_.animations[index].name.c_str();
    return D3D_OK;
  }
  HRESULT GetAnimationIndexByName(LPCSTR name, UINT* index) override {
    if (!name || !index) return D3DERR_INVALIDCALL;
    // The comparison is exact and case-sensitive; with duplicate names the lowest index wins.
    for (std::size_t i = 0; i < data_.animations.size(); ++i) {
      if (data_.animations[i].name == name) {
        *index = static_cast<UINT>(i);
        return D3D_OK;
      }
    }
    return D3DERR_NOTFOUND;
  }
  // `position` is a periodic position, as GetPeriodicPosition gives it: it is not wrapped here,
  // and past the last key the last value stays.
  HRESULT GetSRT(DOUBLE position, UINT animation, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
                 D3DXVECTOR3* translation) override {
    if (animation >= data_.animations.size() || !scale || !rotation || !translation) return D3DERR_INVALIDCALL;
    data_.Sample(data_.animations[animation], position, scale, rotation, translation);
    return D3D_OK;
  }
  HRESULT GetCallback(DOUBLE position, DWORD flags, DOUBLE* callback_position, LPVOID* callback_data) override {
    const bool excluding = (flags & D3DXCALLBACK_SEARCH_EXCLUDING_INITIAL_POSITION) != 0;
    // The search covers (from, to], which leaves out its start. Stepping to the next double below
    // `position` lets a key exactly there count unless the flag excludes it.
    const double from = excluding ? position : std::nextafter(position, -HUGE_VAL);
    bool found = false;
    // Two periods ahead always hold the next key of a repeating set.
    data_.ForEachCallbackPassed(
        from, from + 2.0 * data_.period,
        [&](LPVOID datum, double at) {
          // `at` is a track position and is not wrapped: with a period of 2 s, a looping key at
          // 0.5 s searched from 1 s is reported at 2.5 s.
          found = true;
          if (callback_data) *callback_data = datum;
          if (callback_position) *callback_position = at;
        },
        1);
    // Nothing is found without callback keys, with a period of 0, or in a play-once set that has
    // passed its last key.
    return found ? D3D_OK : D3DERR_NOTFOUND;
  }
  D3DXPLAYBACK_TYPE GetPlaybackType() override { return data_.playback; }
  DOUBLE GetSourceTicksPerSecond() override { return data_.ticks_per_second; }
  UINT GetNumCallbackKeys() override { return static_cast<UINT>(data_.callbacks.size()); }
  HRESULT GetCallbackKeys(D3DXKEY_CALLBACK* keys) override {
    if (!keys) return D3DERR_INVALIDCALL;
    std::copy(data_.callbacks.begin(), data_.callbacks.end(), keys);
    return D3D_OK;
  }

 protected:
  AnimationData data_;
};

class KeyframedSet final : public SetBase<ID3DXKeyframedAnimationSet> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return Answer(riid, object, {&IID_ID3DXAnimationSet, &IID_ID3DXKeyframedAnimationSet});
  }
  UINT GetNumScaleKeys(UINT a) override { return a < Count() ? static_cast<UINT>(data_.animations[a].scale.size()) : 0; }
  // The caller's array must have room for as many keys as the matching GetNum call reports; the
  // same goes for rotation and translation.
  HRESULT GetScaleKeys(UINT a, D3DXKEY_VECTOR3* keys) override { return CopyKeys(a, &AnimationKeys::scale, keys); }
  UINT GetNumRotationKeys(UINT a) override {
    return a < Count() ? static_cast<UINT>(data_.animations[a].rotation.size()) : 0;
  }
  HRESULT GetRotationKeys(UINT a, D3DXKEY_QUATERNION* keys) override {
    return CopyKeys(a, &AnimationKeys::rotation, keys);
  }
  UINT GetNumTranslationKeys(UINT a) override {
    return a < Count() ? static_cast<UINT>(data_.animations[a].translation.size()) : 0;
  }
  HRESULT GetTranslationKeys(UINT a, D3DXKEY_VECTOR3* keys) override {
    return CopyKeys(a, &AnimationKeys::translation, keys);
  }
  HRESULT RegisterAnimationSRTKeys(LPCSTR name, UINT scale_count, UINT rotation_count, UINT translation_count,
                                   const D3DXKEY_VECTOR3* scale_keys, const D3DXKEY_QUATERNION* rotation_keys,
                                   const D3DXKEY_VECTOR3* translation_keys, DWORD* index) override {
    // A null array is allowed when its count is 0. The capacity given to Start is a hard limit: an
    // animation beyond it is refused.
    if (!name || Count() >= capacity_ || (scale_count && !scale_keys) || (rotation_count && !rotation_keys) ||
        (translation_count && !translation_keys))
      return D3DERR_INVALIDCALL;
    AnimationKeys keys;
    keys.name = name;
    keys.scale.assign(scale_keys, scale_keys + scale_count);
    keys.rotation.assign(rotation_keys, rotation_keys + rotation_count);
    keys.translation.assign(translation_keys, translation_keys + translation_count);
    data_.Settle(keys);
    data_.animations.push_back(std::move(keys));
    if (index) *index = Count() - 1;
    return D3D_OK;
  }
  // The first three arguments are ignored: the keys are written out whole, with no loss of
  // precision.
  HRESULT Compress(DWORD, FLOAT, D3DXFRAME*, ID3DXBuffer** compressed) override {
    if (!compressed) return D3DERR_INVALIDCALL;
    const std::vector<BYTE> bytes = CompressKeys(data_);
    HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(bytes.size()), compressed);
    if (SUCCEEDED(hr)) std::memcpy((*compressed)->GetBufferPointer(), bytes.data(), bytes.size());
    return hr;
  }

  // Has to run before the first registration: Settle divides by the tick rate, and the capacity is
  // 0 until set here.
  void Start(const char* name, double ticks, D3DXPLAYBACK_TYPE playback, UINT capacity, UINT callback_count,
             const D3DXKEY_CALLBACK* callbacks) {
    data_.name = name ? name : "";
    data_.ticks_per_second = ticks;
    data_.playback = playback;
    capacity_ = capacity;
    if (callbacks) data_.callbacks.assign(callbacks, callbacks + callback_count);
    // ForEachCallbackPassed walks the keys in list order and promises them by time, so they are
    // sorted once here.
    SortByTime(data_.callbacks);
  }

 private:
  UINT Count() const { return static_cast<UINT>(data_.animations.size()); }
  template <class Key>
  HRESULT CopyKeys(UINT a, std::vector<Key> AnimationKeys::*member, Key* keys) {
    if (a >= Count() || !keys) return D3DERR_INVALIDCALL;
    const std::vector<Key>& source = data_.animations[a].*member;
    std::copy(source.begin(), source.end(), keys);
    return D3D_OK;
  }

  UINT capacity_ = 0;
};

class CompressedSet final : public SetBase<ID3DXCompressedAnimationSet> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return Answer(riid, object, {&IID_ID3DXAnimationSet, &IID_ID3DXCompressedAnimationSet});
  }
  HRESULT GetCompressedData(ID3DXBuffer** compressed) override {
    if (!compressed) return D3DERR_INVALIDCALL;
    HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(bytes_.size()), compressed);
    if (SUCCEEDED(hr)) std::memcpy((*compressed)->GetBufferPointer(), bytes_.data(), bytes_.size());
    return hr;
  }

  // The tick rate has to be in place before Settle, which uses it to turn key times into the
  // period. On false the set may be partly filled, and the creating function releases it.
  bool Start(const char* name, double ticks, D3DXPLAYBACK_TYPE playback, const BYTE* bytes, std::size_t size,
             UINT callback_count, const D3DXKEY_CALLBACK* callbacks) {
    data_.name = name ? name : "";
    data_.ticks_per_second = ticks;
    data_.playback = playback;
    if (!DecompressKeys(bytes, size, data_)) return false;
    for (AnimationKeys& keys : data_.animations) data_.Settle(keys);
    // Kept so that GetCompressedData can hand back the same bytes; the set does not depend on the
    // caller's buffer afterwards.
    bytes_.assign(bytes, bytes + size);
    if (callbacks) data_.callbacks.assign(callbacks, callbacks + callback_count);
    SortByTime(data_.callbacks);
    return true;
  }

 private:
  std::vector<BYTE> bytes_;
};

}  // namespace

void AnimationData::Settle(AnimationKeys& keys) {
  SortByTime(keys.scale);
  SortByTime(keys.rotation);
  SortByTime(keys.translation);
  // The period follows the latest key of any animation so far and only grows. At 4800 ticks per
  // second, an animation ending at 4800 makes it 1 s, and a later one ending at 9600 makes it 2 s.
  const float last = std::max({LastTime(keys.scale), LastTime(keys.rotation), LastTime(keys.translation)});
  if (ticks_per_second > 0.0) period = std::max(period, last / ticks_per_second);
}

double AnimationData::PeriodicPosition(const double position) const {
  if (!(period > 0.0)) return 0.0;
  switch (playback) {
    case D3DXPLAY_ONCE: return std::clamp(position, 0.0, period);
    case D3DXPLAY_PINGPONG: {
      // A full cycle is there and back. With a period of 2, position 3 is on the way back and
      // gives 4 - 3 = 1, position 5 is in the next cycle and gives 1, and -0.5 becomes 3.5, then
      // 0.5.
      double cycle = std::fmod(position, 2.0 * period);
      if (cycle < 0.0) cycle += 2.0 * period;
      return cycle > period ? 2.0 * period - cycle : cycle;
    }
    default: {
      // fmod keeps the sign of the position, so a negative one is lifted by a period: with a
      // period of 2, -0.5 gives 1.5.
      double place = std::fmod(position, period);
      return place < 0.0 ? place + period : place;
    }
  }
}

void AnimationData::Sample(const AnimationKeys& keys, const double periodic_position, D3DXVECTOR3* scale,
                           D3DXQUATERNION* rotation, D3DXVECTOR3* translation) const {
  const double ticks = periodic_position * ticks_per_second;
  float t = 0.0f;
  *scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
  // A part without keys keeps its neutral value: scale 1, no rotation, translation 0. The check
  // also guards Bracket, which needs at least one key.
  if (!keys.scale.empty()) {
    const D3DXKEY_VECTOR3* next = nullptr;
    const D3DXKEY_VECTOR3* const before = Bracket(keys.scale, ticks, &next, &t);
    D3DXVec3Lerp(scale, &before->Value, &next->Value, t);
  }
  D3DXQuaternionIdentity(rotation);
  if (!keys.rotation.empty()) {
    const D3DXKEY_QUATERNION* next = nullptr;
    const D3DXKEY_QUATERNION* const before = Bracket(keys.rotation, ticks, &next, &t);
    D3DXQuaternionSlerp(rotation, &before->Value, &next->Value, t);
  }
  *translation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  if (!keys.translation.empty()) {
    const D3DXKEY_VECTOR3* next = nullptr;
    const D3DXKEY_VECTOR3* const before = Bracket(keys.translation, ticks, &next, &t);
    D3DXVec3Lerp(translation, &before->Value, &next->Value, t);
  }
}

// Must stay in step with DecompressKeys, field by field. One animation named "arm" with a single
// translation key takes 4 bytes for the count, 4 + 3 for the name, 4 + 4 for the two empty lists
// and 4 + 16 for the key: 39 in all.
std::vector<BYTE> CompressKeys(const AnimationData& data) {
  std::vector<BYTE> out;
  const std::uint32_t count = static_cast<std::uint32_t>(data.animations.size());
  Put(out, &count, 4);
  for (const AnimationKeys& keys : data.animations) {
    const std::uint32_t length = static_cast<std::uint32_t>(keys.name.size());
    Put(out, &length, 4);
    Put(out, keys.name.data(), length);
    WriteKeys(out, keys.scale);
    WriteKeys(out, keys.rotation);
    WriteKeys(out, keys.translation);
  }
  return out;
}

// On false, `data` may already hold some animations, so the caller must discard it. The period is
// not set and the keys are not sorted here; the caller runs Settle on each animation.
bool DecompressKeys(const BYTE* bytes, const std::size_t size, AnimationData& data) {
  if (!bytes) return false;
  Reader in(bytes, size);
  std::uint32_t count = 0;
  if (!in.Count(count, 16)) return false;  // a name length and three key counts at least
  data.animations.resize(count);
  for (AnimationKeys& keys : data.animations) {
    std::uint32_t length = 0;
    if (!in.Count(length, 1)) return false;
    keys.name.resize(length);
    if (length && !in.Get(keys.name.data(), length)) return false;
    if (!ReadKeys(in, keys.scale) || !ReadKeys(in, keys.rotation) || !ReadKeys(in, keys.translation)) return false;
  }
  // Bytes left over mean the buffer is not one of ours, even if every count fitted.
  return in.done();
}

}  // namespace platform::d3dx

HRESULT D3DXCreateKeyframedAnimationSet(LPCSTR name, const DOUBLE ticks_per_second, const D3DXPLAYBACK_TYPE playback,
                                        const UINT animation_count, const UINT callback_count,
                                        const D3DXKEY_CALLBACK* callbacks, ID3DXKeyframedAnimationSet** set) {
  if (!set) return D3DERR_INVALIDCALL;
  *set = nullptr;
  // The rate must be positive because key times are divided by it; the negated test refuses NaN as
  // well.
  if (!name || !(ticks_per_second > 0.0) || (callback_count && !callbacks)) return D3DERR_INVALIDCALL;
  auto* const made = new (std::nothrow) platform::d3dx::KeyframedSet();
  if (!made) return E_OUTOFMEMORY;
  made->Start(name, ticks_per_second, playback, animation_count, callback_count, callbacks);
  *set = made;
  return D3D_OK;
}

HRESULT D3DXCreateCompressedAnimationSet(LPCSTR name, const DOUBLE ticks_per_second,
                                         const D3DXPLAYBACK_TYPE playback, ID3DXBuffer* compressed,
                                         const UINT callback_count, const D3DXKEY_CALLBACK* callbacks,
                                         ID3DXCompressedAnimationSet** set) {
  if (!set) return D3DERR_INVALIDCALL;
  *set = nullptr;
  if (!name || !compressed || !(ticks_per_second > 0.0) || (callback_count && !callbacks)) return D3DERR_INVALIDCALL;
  auto* const made = new (std::nothrow) platform::d3dx::CompressedSet();
  if (!made) return E_OUTOFMEMORY;
  if (!made->Start(name, ticks_per_second, playback, static_cast<const BYTE*>(compressed->GetBufferPointer()),
                   compressed->GetBufferSize(), callback_count, callbacks)) {
    // Drops the only reference, so the object deletes itself and the caller is left with null.
    made->Release();
    return D3DXERR_INVALIDDATA;
  }
  *set = made;
  return D3D_OK;
}
