// Animation events of a 3D object: the event records of the model file (a sound effect made
// for every sound event), the rebuild of the animation sets with one callback key per event
// and an end key a thirtieth of a second before each set's end, and the dispatch of those keys
// (hold a play-once set on its end, play sounds, pass the rest to the owner's callback).
#include <cstdio>
#include <new>

#include "device/objects/d3d_object.h"
#include "device/sound/direct_sound.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

constexpr double kEventStep = 0.03333333333333333;  // 1/30 s

// The sound of sound number `value`, or null without a file or without DirectSound.
DSSound* SoundEffect(const std::uint32_t value) {
  DirectSound* const direct_sound = DirectSound::Get();
  if (!direct_sound) return nullptr;
  char name[16];
  std::snprintf(name, sizeof(name), "se%03u", value);
  const std::u16string wide(name, name + std::char_traits<char>::length(name));
  const WCHAR* const path = CreateFileName(ResourceFileNames, 8, wide.c_str());
  if (!path || !*path) return nullptr;
  DSSound* sound = nullptr;
  if (FAILED(direct_sound->CreateWaveBuffer(path, &sound, DSBCAPS_CTRLVOLUME, 0, 1.0f))) return nullptr;
  return sound;
}

D3DXPLAYBACK_TYPE PlaybackOf(const std::uint32_t value) {
  return value <= D3DXPLAY_PINGPONG ? static_cast<D3DXPLAYBACK_TYPE>(value) : D3DXPLAY_LOOP;
}

struct SetSource {
  ID3DXBuffer* keys = nullptr;  // compressed
  D3DXPLAYBACK_TYPE playback = D3DXPLAY_LOOP;
  double ticks = 0.0;
};

// The compressed keys of a set: compressed now, or taken from a set compressed before.
HRESULT ReadSet(ID3DXAnimationSet* set, const bool already_compressed, SetSource& out) {
  if (already_compressed) {
    ID3DXCompressedAnimationSet* compressed = nullptr;
    HRESULT hr = set->QueryInterface(IID_ID3DXCompressedAnimationSet, reinterpret_cast<void**>(&compressed));
    if (FAILED(hr)) return hr;
    hr = compressed->GetCompressedData(&out.keys);
    out.playback = compressed->GetPlaybackType();
    out.ticks = compressed->GetSourceTicksPerSecond();
    compressed->Release();
    return hr;
  }
  ID3DXKeyframedAnimationSet* keyframed = nullptr;
  HRESULT hr = set->QueryInterface(IID_ID3DXKeyframedAnimationSet, reinterpret_cast<void**>(&keyframed));
  if (FAILED(hr)) return hr;
  hr = keyframed->Compress(D3DXCOMPRESS_DEFAULT, 0.0f, nullptr, &out.keys);
  out.playback = keyframed->GetPlaybackType();
  out.ticks = keyframed->GetSourceTicksPerSecond();
  keyframed->Release();
  return hr;
}

}  // namespace

HRESULT D3DObjectHandler::HandleCallback(const UINT track, LPVOID datum) { return object_->HandleEvent(track, datum); }

HRESULT D3DObject::AddEventRecord(const std::string& set_name, const std::uint32_t playback_type,
                                  const std::span<const D3DObjectEventEntry> events) {
  try {
    if (event_records.count(set_name) != 0) return S_OK;  // the first record of a name wins
    D3DObjectEventRecord record;
    record.playback_type = playback_type;
    record.events.reserve(events.size());
    for (const D3DObjectEventEntry& entry : events) record.events.push_back({entry.time, {entry.kind, entry.value, nullptr}});
    for (D3DObjectEvent& event : record.events)
      if (event.datum.kind == 0) event.datum.sound = SoundEffect(event.datum.value);
    event_records.emplace(set_name, std::move(record));
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT D3DObject::AssignEvent() {
  if (!controller) {
    LogPrintfA("%s: %s", "D3DObject::AssignEvent", GetHResultText(E_FAIL));
    return E_FAIL;
  }
  const HRESULT hr = RebuildSets((flags & D3DObjectEventsAssigned) != 0);
  if (FAILED(hr)) return hr;
  flags |= D3DObjectEventsAssigned | D3DObjectAdvanceAlways;
  set_name_cache.clear();
  animation_clock = 0.0;
  controller->ResetTime();
  if (!handler) handler = new (std::nothrow) D3DObjectHandler(this);
  return handler ? S_OK : E_OUTOFMEMORY;
}

// Every set becomes a compressed set with the event keys of its record and the end key; the
// replacements take the old sets' places in order.
HRESULT D3DObject::RebuildSets(const bool already_compressed) {
  std::vector<std::pair<ID3DXAnimationSet*, ID3DXCompressedAnimationSet*>> made;
  HRESULT hr = S_OK;
  const UINT count = controller->GetNumAnimationSets();
  for (UINT i = 0; i < count && SUCCEEDED(hr); ++i) {
    ID3DXAnimationSet* set = nullptr;
    hr = controller->GetAnimationSet(i, &set);
    SetSource source;
    if (SUCCEEDED(hr)) hr = ReadSet(set, already_compressed, source);
    ID3DXCompressedAnimationSet* fresh = nullptr;
    if (SUCCEEDED(hr)) {
      std::vector<D3DXKEY_CALLBACK> keys;
      const auto record = event_records.find(set->GetName());
      if (record != event_records.end()) {
        source.playback = PlaybackOf(record->second.playback_type);
        for (D3DObjectEvent& event : record->second.events)
          keys.push_back({static_cast<float>(event.time), &event.datum});
      }
      const double ticks = source.ticks, period = set->GetPeriod();
      keys.push_back({static_cast<float>(ticks * period - ticks * kEventStep), nullptr});
      hr = D3DXCreateCompressedAnimationSet(set->GetName(), ticks, source.playback, source.keys,
                                            static_cast<UINT>(keys.size()), keys.data(), &fresh);
    }
    if (source.keys) source.keys->Release();
    if (SUCCEEDED(hr)) {
      made.push_back({set, fresh});
    } else if (set) {
      set->Release();
    }
  }
  for (auto& [old_set, fresh] : made) {
    if (SUCCEEDED(hr)) {
      controller->UnregisterAnimationSet(old_set);
      controller->RegisterAnimationSet(fresh);
    }
    old_set->Release();
    fresh->Release();
  }
  return hr;
}

bool D3DObject::HoldsAtEnd(const char* set_name) const {
  if (event_records.empty()) return (flags & D3DObjectEndBehaviourMask) == D3DObjectHoldAtEnd;
  const auto record = event_records.find(set_name);
  return record != event_records.end() && record->second.playback_type == D3DXPLAY_ONCE;
}

HRESULT D3DObject::HandleEvent(const UINT track, void* datum) {
  if (track > 1 || track_active[track] == 0 || !controller) return S_OK;
  ID3DXAnimationSet* set = nullptr;
  if (FAILED(controller->GetTrackAnimationSet(track, &set))) return S_OK;
  const std::string set_name = set->GetName();
  set->Release();
  if (!datum && HoldsAtEnd(set_name.c_str())) {
    controller->SetTrackEnable(current_track, TRUE);
    controller->SetTrackPosition(current_track, current_period);
    controller->SetTrackSpeed(current_track, 1.0f);
    controller->SetTrackWeight(current_track, 1.0f);
    ResetAnimation();
  }
  if (track != current_track) track_active[track] = 0;
  const auto* const event = static_cast<const D3DObjectEventDatum*>(datum);
  const bool sound = datum && datum != reinterpret_cast<void*>(1) && event->kind == 0 && event->sound;
  if (sound) {
    event->sound->Play(0);
  } else if (event_callback) {
    event_callback(this, set_name.c_str(), datum, event_user);
  }
  return S_OK;
}

}  // namespace tovrane
