// The sound recorder's registration.
#include "core/sound/sound_recorder.h"

namespace tovrane::core::test {
namespace {
// Remembers the recorder constructed last for the players to query, and forgets it when that same
// recorder is destroyed.
RecordSoundPlays* recorder = nullptr;
}  // namespace

RecordSoundPlays::RecordSoundPlays() { recorder = this; }

RecordSoundPlays::~RecordSoundPlays() {
  if (recorder == this) recorder = nullptr;
}

RecordSoundPlays* RecordSoundPlays::current() { return recorder; }

}  // namespace tovrane::core::test
