// Voice records: names read within their fields, lookup by key, and the speaker priorities.
#include "core/sound/voice_table.h"

#include "core/sound/buffer_cache.h"

#include <map>

namespace tovrane::sound {
namespace {

// Reads names out of a voice record's bytes, finds records by their packed key and maps speakers
// to priorities. The map is filled from the master table when a priority is wanted while it is
// empty. It shares the buffer cache's lock, which a caller of clear_speaker_priorities must
// already hold.
struct name_field_t {
  std::size_t offset;
  std::size_t units;
};
// Offsets count bytes and lengths count 16-bit units: {8, 11} covers bytes 8 to 29, ending just
// before the volume at 30.
constexpr name_field_t kNameFields[] = {{8, 11}, {32, 12}, {56, 12}};

std::map<std::int32_t, std::int32_t>& SpeakerPriorities() {
  static std::map<std::int32_t, std::int32_t> priorities;
  return priorities;
}

}  // namespace

std::u16string voiceinf_t::name(const int number) const {
  if (number < 1 || number > 3) return {};
  const name_field_t& field_of_name = kNameFields[number - 1];
  std::u16string name;
  for (std::size_t unit = 0; unit < field_of_name.units; ++unit) {
    const auto c = field<char16_t>(field_of_name.offset + 2 * unit);
    if (c == 0) break;
    name.push_back(c);
  }
  return name;
}

const voiceinf_t* find_voice(const voice_t& request) { return master_table<voiceinf_t>().find(request.key()); }

std::int32_t speaker_priority(const std::int32_t speaker) {
  const scoped_cache_lock_t hold;  // the cache's emptying clears the table
  auto& priorities = SpeakerPriorities();
  if (priorities.empty()) {
    for (const voiceinf_t& record : master_table<voiceinf_t>()) {
      // emplace keeps the first base record met for a speaker and ignores later ones.
      if (record.voice_id() == 0) priorities.emplace(record.speaker(), record.priority());
    }
  }
  const auto found = priorities.find(speaker);
  return found != priorities.end() ? found->second : 0;
}

void clear_speaker_priorities() { SpeakerPriorities().clear(); }

}  // namespace tovrane::sound
