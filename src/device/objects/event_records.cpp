// The event records of a model's animation sets, as the file gives them: every sound event
// gets its sound effect ("se%03d" among the sound files) when sound is available.
#include <cstdio>
#include <new>

#include "device/objects/d3d_object.h"
#include "device/sound/direct_sound.h"
#include "tlib/files/file_names.h"

namespace tovrane {
namespace {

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

}  // namespace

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

}  // namespace tovrane
