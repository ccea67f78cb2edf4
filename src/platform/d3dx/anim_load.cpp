// The animation of a .x file: AnimTicksPerSecond (4800 when absent), and every AnimationSet with
// its Animations (the frame they drive named by a reference) and their keys (rotation keys as
// w, x, y, z; matrix keys split into scale, rotation and translation), as keyframed sets; then
// the controller over the loaded frames: two tracks, the first set on track 0.
#include "platform/d3dx/anim_load.h"

#include <string>
#include <vector>

#include "platform/d3dx/xfile_bytes.h"

namespace platform::d3dx {
namespace {

// Turns the parsed objects of a .x file into keyframed sets, then builds a controller that plays
// them. ReadAnimationSets settles the tick rate over the whole enumeration first, then passes each
// animation set down through ReadAnimationSet and ReadAnimation to ReadAnimationKey, which gathers
// the keys of one animation in a Keys. A failure travels back up as an HRESULT, and each level
// releases the child it took. MakeController comes last, since it needs the loaded frames and a
// filled AnimationSets.
constexpr double kDefaultTicksPerSecond = 4800.0;
constexpr UINT kTracks = 2;
constexpr UINT kEvents = 30;

GUID TypeOf(ID3DXFileData* data) {
  GUID type{};
  data->GetType(&type);
  return type;
}

// Asks for the size first, then for the text. The size counts the terminating zero, so 1 means an
// empty name and the last character is cut off again: "arm" reports 4 and ends up 3 long.
std::string NameOf(ID3DXFileData* data) {
  SIZE_T size = 0;
  if (FAILED(data->GetName(nullptr, &size)) || size <= 1) return {};
  std::string name(size, '\0');
  data->GetName(name.data(), &size);
  name.resize(size - 1);
  return name;
}

struct Keys {
  std::vector<D3DXKEY_VECTOR3> scale, translation;
  std::vector<D3DXKEY_QUATERNION> rotation;
};

void AddKey(const DWORD type, const float time, const float* v, const DWORD count, Keys& keys) {
  if (type == 0 && count == 4) {
    // The file puts w first, but D3DXQUATERNION takes it last: 1, 0, 0, 0 becomes (0, 0, 0, 1),
    // the identity.
    keys.rotation.push_back({time, D3DXQUATERNION(v[1], v[2], v[3], v[0])});
  } else if (type == 1 && count == 3) {
    keys.scale.push_back({time, D3DXVECTOR3(v[0], v[1], v[2])});
  } else if (type == 2 && count == 3) {
    keys.translation.push_back({time, D3DXVECTOR3(v[0], v[1], v[2])});
  } else if ((type == 3 || type == 4) && count == 16) {
    D3DXVECTOR3 s, t;
    D3DXQUATERNION r;
    // A matrix that can't be decomposed adds nothing, so either all three lists get a key at this
    // time or none does.
    if (FAILED(D3DXMatrixDecompose(&s, &r, &t, reinterpret_cast<const D3DXMATRIX*>(v)))) return;
    keys.scale.push_back({time, s});
    keys.rotation.push_back({time, r});
    keys.translation.push_back({time, t});
  }
  // Keys of another kind or size are left out.
}

bool ReadAnimationKey(ID3DXFileData* data, Keys& keys) {
  SIZE_T size = 0;
  LPCVOID bytes = nullptr;
  if (FAILED(data->Lock(&size, &bytes))) return false;
  xfile::MemberBytes in(bytes, size);
  DWORD type = 0, count = 0;
  // A key takes at least 8 bytes, its time and its value count, so the announced count is tested
  // against that before the loop.
  bool ok = in.Dword(type) && in.Dword(count) && in.Holds(count, 8);
  std::vector<float> values;
  for (DWORD k = 0; ok && k < count; ++k) {
    DWORD time = 0, value_count = 0;
    ok = in.Dword(time) && in.Dword(value_count) && in.Holds(value_count, 4);
    // Leaves the loop rather than the function, so that Unlock below still runs.
    if (!ok) break;
    values.resize(value_count);
    in.Floats(values.data(), value_count);
    AddKey(type, static_cast<float>(time), values.data(), value_count, keys);
  }
  data->Unlock();
  return ok;
}

// One Animation: the frame it drives and its keys; an animation naming no frame is left out.
HRESULT ReadAnimation(ID3DXFileData* data, ID3DXKeyframedAnimationSet* set) {
  std::string frame;
  Keys keys;
  SIZE_T children = 0;
  data->GetChildren(&children);
  for (SIZE_T i = 0; i < children; ++i) {
    ID3DXFileData* child = nullptr;
    if (FAILED(data->GetChild(i, &child))) return D3DXERR_INVALIDDATA;
    const GUID type = TypeOf(child);
    bool ok = true;
    if (child->IsReference() || type == TID_D3DRMFrame) {
      if (frame.empty()) frame = NameOf(child);
    } else if (type == TID_D3DRMAnimationKey) {
      ok = ReadAnimationKey(child, keys);
    }
    child->Release();
    if (!ok) return D3DXERR_INVALIDDATA;
  }
  if (frame.empty()) return D3D_OK;
  return set->RegisterAnimationSRTKeys(frame.c_str(), static_cast<UINT>(keys.scale.size()),
                                       static_cast<UINT>(keys.rotation.size()),
                                       static_cast<UINT>(keys.translation.size()), keys.scale.data(),
                                       keys.rotation.data(), keys.translation.data(), nullptr);
}

HRESULT ReadAnimationSet(ID3DXFileData* data, const double ticks, ID3DXKeyframedAnimationSet** out) {
  SIZE_T children = 0;
  data->GetChildren(&children);
  ID3DXKeyframedAnimationSet* set = nullptr;
  // Each child adds at most one animation, so the child count is enough capacity. An unnamed set
  // gets an empty name, not a null one, which creation would refuse.
  HRESULT hr = D3DXCreateKeyframedAnimationSet(NameOf(data).c_str(), ticks, D3DXPLAY_LOOP,
                                               static_cast<UINT>(children), 0, nullptr, &set);
  for (SIZE_T i = 0; SUCCEEDED(hr) && i < children; ++i) {
    ID3DXFileData* child = nullptr;
    hr = data->GetChild(i, &child);
    if (FAILED(hr)) break;
    if (TypeOf(child) == TID_D3DRMAnimation) hr = ReadAnimation(child, set);
    child->Release();
  }
  if (FAILED(hr)) {
    if (set) set->Release();
    return hr;
  }
  *out = set;
  return D3D_OK;
}

double TicksPerSecond(ID3DXFileEnumObject* enumeration) {
  SIZE_T count = 0;
  enumeration->GetChildren(&count);
  double ticks = kDefaultTicksPerSecond;
  for (SIZE_T i = 0; i < count; ++i) {
    ID3DXFileData* data = nullptr;
    if (FAILED(enumeration->GetChild(i, &data))) break;
    // The search does not stop at a hit, so with several such objects the last one above zero
    // counts.
    if (TypeOf(data) == DXFILEOBJ_AnimTicksPerSecond) {
      SIZE_T size = 0;
      LPCVOID bytes = nullptr;
      DWORD value = 0;
      if (SUCCEEDED(data->Lock(&size, &bytes))) {
        // Zero is passed over, because set creation accepts only a positive rate. With 30 here, a
        // key at time 60 plays at 2 seconds.
        if (xfile::MemberBytes(bytes, size).Dword(value) && value > 0) ticks = value;
        data->Unlock();
      }
    }
    data->Release();
  }
  return ticks;
}

}  // namespace

AnimationSets::~AnimationSets() {
  // Gives back the one reference held on each set; a copy of the struct would give it back twice,
  // hence the deleted copying.
  for (ID3DXKeyframedAnimationSet* const set : sets) set->Release();
}

HRESULT ReadAnimationSets(ID3DXFileEnumObject* enumeration, AnimationSets& out) {
  const double ticks = TicksPerSecond(enumeration);
  SIZE_T count = 0;
  enumeration->GetChildren(&count);
  for (SIZE_T i = 0; i < count; ++i) {
    ID3DXFileData* data = nullptr;
    HRESULT hr = enumeration->GetChild(i, &data);
    if (FAILED(hr)) return hr;
    ID3DXKeyframedAnimationSet* set = nullptr;
    if (TypeOf(data) == TID_D3DRMAnimationSet) hr = ReadAnimationSet(data, ticks, &set);
    data->Release();
    // Sets read before the failure stay in `out`, whose destructor releases them.
    if (FAILED(hr)) return hr;
    if (set) out.sets.push_back(set);
  }
  return D3D_OK;
}

HRESULT MakeController(D3DXFRAME* root, const AnimationSets& animation, ID3DXAnimationController** out) {
  UINT named = 0;
  WalkFrames(root, [&](D3DXFRAME* frame) {
    named += frame->Name ? 1 : 0;
    return true;
  });
  ID3DXAnimationController* controller = nullptr;
  HRESULT hr = D3DXCreateAnimationController(named, static_cast<UINT>(animation.sets.size()), kTracks, kEvents,
                                             &controller);
  if (FAILED(hr)) return hr;
  hr = D3DXFrameRegisterNamedMatrices(root, controller);
  for (ID3DXKeyframedAnimationSet* const set : animation.sets)
    if (SUCCEEDED(hr)) hr = controller->RegisterAnimationSet(set);
  if (SUCCEEDED(hr)) hr = controller->SetTrackAnimationSet(0, animation.sets.front());
  if (SUCCEEDED(hr)) hr = controller->SetTrackEnable(0, TRUE);
  // A failed step above skips the ones after it and ends here, where the unfinished controller is
  // released and `out` stays untouched.
  if (FAILED(hr)) {
    controller->Release();
    return hr;
  }
  *out = controller;
  return D3D_OK;
}

}  // namespace platform::d3dx
