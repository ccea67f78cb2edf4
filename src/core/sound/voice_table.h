// The voice master table ("btVoice"): one 80-byte record per voice line of a speaker, with up
// to three file names; a speaker's base record (voice id 0) carries the speaker's priority.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/types.h"
#include "tlib/tagged/fld_record.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::sound {

struct voiceinf_t : fld_record<80> {
  // Bits 0-15 voice id, 16-23 variant, 24-31 speaker.
  std::uint32_t key() const { return field<std::uint32_t>(0); }
  std::uint32_t voice_id() const { return key() & 0xFFFF; }
  std::uint32_t variant() const { return (key() >> 16) & 0xFF; }
  std::int32_t speaker() const { return static_cast<std::int8_t>(key() >> 24); }
  std::int16_t priority() const { return field<std::int16_t>(4); }
  std::uint8_t flags() const { return bytes[6]; }
  std::int16_t volume_percent() const { return field<std::int16_t>(30); }
  // Names 1 to 3, each ending at its terminating 0 or at the end of its field.
  std::u16string name(int number) const;

  struct fld_less {
    bool operator()(const voiceinf_t& a, const voiceinf_t& b) const { return a.key() < b.key(); }
  };
  using operate = fld_detail::no_operate;
  static constexpr const WCHAR* file_name = u"btVoice";
};
static_assert(sizeof(voiceinf_t) == 80 && alignof(voiceinf_t) == 1);

// A voice request; only the low 16, 8 and 8 bits count.
struct voice_t {
  std::uint32_t id;
  std::uint32_t variant;
  std::uint32_t speaker;

  std::uint32_t key() const { return (id & 0xFFFF) | (variant & 0xFF) << 16 | (speaker & 0xFF) << 24; }
};

// The record of the request's key, or null.
const voiceinf_t* find_voice(const voice_t& request);
// The priority of a speaker's base record (0 without one); the table is built on first need.
std::int32_t speaker_priority(std::int32_t speaker);
// Forgets the speaker priorities (with the buffer cache, under its lock).
void clear_speaker_priorities();

}  // namespace tovrane::sound
