// Playing an animation: starting it, advancing its clocks through the compiled commands, the
// frames, moves, events and sounds of its patterns, and the once-a-frame walk of the global list.
// A callback may end the advance or (the event callback) destroy the sprite: after that nothing
// of the sprite is touched.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/sound/channel_volumes.h"
#include "core/sprite/sprite.h"
#include "core/sprite/sprite_list.h"
#include "device/sound/direct_sound.h"

namespace tovrane {
namespace {

constexpr std::uint32_t kDefaultFrameMs = 20;
constexpr std::uint32_t kFullAttenuation = 10000;

struct SpriteWalk {
  int depth = 0;
  std::vector<const ISprite*> gone;  // destroyed while a walk runs
  std::vector<ISprite*> copy;        // the outermost walk's copy of the list, kept for its capacity
};

SpriteWalk& Walk() {
  static SpriteWalk walk;
  return walk;
}

// The first command word of an animation block: after the length word, the name with its NUL
// and the pad to an even offset.
const std::uint16_t* FirstCommand(const SpriteAnimation& animation) {
  const std::size_t name_length = std::strlen(animation.name);
  return animation.block + 1 + (name_length + 2) / 2;
}

// Towards zero to a whole number, without a library call: floats of 2^23 and more (and NaN)
// stay as they are.
float Truncate(const float value) {
  return std::fabs(value) < 8388608.0f ? static_cast<float>(static_cast<std::int32_t>(value)) : value;
}

float StoredFloat(const std::uint16_t* words) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(words[0]) | (static_cast<std::uint32_t>(words[1]) << 16));
}

}  // namespace

std::vector<ISprite*>& SpriteList() {
  static std::vector<ISprite*> list;
  return list;
}

void ListSprite(ISprite* sprite) { SpriteList().push_back(sprite); }

// Sprites made last usually go first, so the search runs from the end.
void UnlistSprite(const ISprite* sprite) {
  std::vector<ISprite*>& list = SpriteList();
  const auto found = std::find(list.rbegin(), list.rend(), sprite);
  if (found != list.rend()) list.erase(std::next(found).base());
  if (Walk().depth > 0) Walk().gone.push_back(sprite);
}

int ISprite::set_animation(const SpriteAnimation* record, const std::uint32_t new_flags, const double start_time) {
  if (!data || !record) return 0;
  animation_name = record->name;
  step = {};
  cell = -1;
  frame_ms = kDefaultFrameMs;
  speed = 1.0f;
  commands = command_pos = FirstCommand(*record);
  elapsed = pattern_time = pattern_clock = frame_clock = 0.0;
  move_steps = moves_done = 0;
  in_pattern = 0;
  flags = new_flags;
  run(start_time, true);
  return 1;
}

int ISprite::advance(const double time_step) { return run(time_step, false); }

int ISprite::run(const double time_step, const bool starting) {
  if (!data) return 0;
  drawn = 0;
  if ((!starting && time_step == 0.0) || !commands || !(flags & SPRITE_PLAYING)) return 1;
  const double s = speed * time_step;
  elapsed += s;
  pattern_clock += s;
  // Stored on its own, not paired with the pattern clock's store, so that the frame loop's first
  // read of it is forwarded from the store.
  const double clock = frame_clock + s;
  frame_clock = clock;
  bool read = false;
  if (starting || pattern_clock > pattern_time) {
    const int result = catch_up(time_step, starting, read);
    if (result >= 0) return result;
  }
  if (s > 0.0 && time_callback && !time_callback(this, s, time_context)) return 0;
  if (read && in_pattern && !step_frame()) return 0;
  // A callback may have started another animation: the loop reads the sprite's state each time.
  while (in_pattern && frame_clock > frame_ms * 0.001) {
    frame_clock -= frame_ms * 0.001;
    if (!step_frame()) return 0;
  }
  return 1;
}

// The patterns whose time is over, and the commands after them: the advance's result when it
// ends here, else -1. In starting mode one command group is read.
int ISprite::catch_up(const double time_step, const bool starting, bool& read) {
  bool ended_before = false;
  double pass_time = 0.0;  // pattern time used up since the last end of a pass
  while (starting || pattern_clock > pattern_time) {
    if (in_pattern && !finish_pattern()) return 0;
    if (moves_done < move_steps) {
      apply_move_steps(move_steps - moves_done);
      moves_done = 0;
    }
    if (time_step > 0.0) {
      pass_time += pattern_time;
      pattern_clock -= pattern_time;
      frame_clock = pattern_clock;
    }
    const ReadResult result = read_commands(ended_before, pass_time);
    if (result == ReadResult::kStopped) return 0;
    if (result == ReadResult::kEnded) return 1;
    if (result == ReadResult::kRepeatedEmptyPass) break;
    read = true;
    if (starting) break;
  }
  return -1;
}

ISprite::ReadResult ISprite::read_commands(bool& ended_before, double& pass_time) {
  if (*command_pos == kSpriteEnd) {
    // A pass that took no time is played once per advance, so a looping one cannot run on.
    if (ended_before && pass_time == 0.0) return ReadResult::kRepeatedEmptyPass;
    ended_before = true;
    pass_time = 0.0;
    if (end_callback && !end_callback(this, pattern_clock, end_context)) return ReadResult::kStopped;
    command_pos = commands;
    frame_ms = kDefaultFrameMs;
    elapsed = pattern_clock;
    pattern_time = 0.0;
    frame_clock = pattern_clock;
    if (!(flags & SPRITE_LOOP)) {
      flags &= ~SPRITE_PLAYING;
      return ReadResult::kEnded;
    }
  }
  if (*command_pos == kSpriteFrameTime) {
    frame_ms = command_pos[1];
    command_pos += 2;
  }
  std::uint32_t count = 0;
  if (*command_pos == kSpritePattern) {
    pattern_pos = command_pos + 1;
    const std::uint16_t* item = pattern_pos;
    while (*item != kSpritePatternEnd) {
      const bool two_words = *item == kSpriteEventItem || *item == kSpriteSoundItem;
      count += two_words ? 0 : 1;
      item += two_words ? 2 : 1;
    }
    command_pos = item + 1;
    move_steps = step.x != 0.0f || step.y != 0.0f || step.z != 0.0f ? count : 0;
    in_pattern = 1;
  } else {
    move_steps = 0;
    in_pattern = 0;
  }
  pattern_time = count * frame_ms * 0.001;
  moves_done = 0;
  if (*command_pos == kSpriteMove) read_move(count);
  return ReadResult::kRead;
}

// The move's displacement spread over the pattern's frames; without a pattern it moves nothing.
void ISprite::read_move(const std::uint32_t count) {
  const float divisor = static_cast<float>(count);
  if (data->is_3d) {
    step = {StoredFloat(command_pos + 1), StoredFloat(command_pos + 3), StoredFloat(command_pos + 5)};
    command_pos += 7;
  } else {
    step = {static_cast<float>(static_cast<std::int16_t>(command_pos[1])),
            static_cast<float>(static_cast<std::int16_t>(command_pos[2])), 0.0f};
    command_pos += 3;
  }
  step = count ? D3DXVECTOR3{step.x / divisor, step.y / divisor, step.z / divisor} : D3DXVECTOR3{};
  move_steps = step.x != 0.0f || step.y != 0.0f || step.z != 0.0f ? count : 0;
}

void ISprite::apply_move_steps(const std::uint32_t count) {
  const float k = static_cast<float>(count);
  if (data->is_3d) {
    position_3d = {position_3d.x + k * step.x, position_3d.y + k * step.y, position_3d.z + k * step.z};
    return;
  }
  const float sx = flags & SPRITE_MIRROR_X ? -1.0f : 1.0f;
  const float sy = flags & SPRITE_MIRROR_Y ? -1.0f : 1.0f;
  position.x += Truncate(sx * (count == 1 ? step.x : k * step.x));
  position.y += Truncate(sy * (count == 1 ? step.y : k * step.y));
}

// One move step, the frame loop's most frequent move.
inline void ISprite::move_once() {
  if (data->is_3d) {
    position_3d = {position_3d.x + step.x, position_3d.y + step.y, position_3d.z + step.z};
    return;
  }
  position.x += Truncate(flags & SPRITE_MIRROR_X ? -step.x : step.x);
  position.y += Truncate(flags & SPRITE_MIRROR_Y ? -step.y : step.y);
}

bool ISprite::raise_event(const std::uint16_t event) {
  if (!event_callback || event_callback(this, static_cast<std::uint8_t>(event), event_context)) return true;
  delete this;
  return false;
}

// The rest of a pattern whose time is over: events are raised, sounds passed over.
bool ISprite::finish_pattern() {
  for (;;) {
    const std::uint16_t item = *pattern_pos;
    if (item == kSpritePatternEnd) {
      in_pattern = 0;
      return true;
    }
    if (item == kSpriteEventItem || item == kSpriteSoundItem) {
      pattern_pos += 2;
      if (item == kSpriteEventItem && !raise_event(pattern_pos[-1])) return false;
      continue;
    }
    cell = item;
    ++pattern_pos;
    if (moves_done < move_steps) move_once(), ++moves_done;
  }
}

// The items up to and including the next cell.
bool ISprite::step_frame() {
  for (;;) {
    const std::uint16_t item = *pattern_pos;
    if (item < kSpriteFirstControl) {
      cell = item;
      ++pattern_pos;
      if (moves_done < move_steps) move_once(), ++moves_done;
      if (*pattern_pos == kSpritePatternEnd) in_pattern = 0;
      return true;
    }
    if (item == kSpritePatternEnd) {
      in_pattern = 0;
      return true;
    }
    pattern_pos += 2;
    if (item == kSpriteSoundItem) {
      play_sound(pattern_pos[-1]);
    } else if (!raise_event(pattern_pos[-1])) {
      return false;
    }
  }
}

void ISprite::play_sound(const std::uint16_t slot) const {
  DSSound* const sound = slot < data->sound_count ? data->sounds[slot] : nullptr;
  if (!sound) return;
  const LONG attenuation = sound::scaled_effect_volume() - static_cast<LONG>(kFullAttenuation);
  if (attenuation != sound->volume()) sound->SetVolume(attenuation);
  sound->Play(0);
}

void UpdateAllSprites(const double time_step) {
  if (time_step == 0.0) {
    for (ISprite* sprite : SpriteList()) sprite->drawn = 0;
    return;
  }
  SpriteWalk& walk = Walk();
  // A walk started from a callback inside the outer walk copies into a list of its own.
  std::vector<ISprite*> nested;
  std::vector<ISprite*>& copy = walk.depth == 0 ? walk.copy : nested;
  copy.assign(SpriteList().begin(), SpriteList().end());
  ++walk.depth;
  struct Leave {
    SpriteWalk& walk;
    ~Leave() {
      if (--walk.depth == 0) walk.gone.clear();
    }
  } leave{walk};
  for (ISprite* sprite : copy) {
    if (!walk.gone.empty() && std::find(walk.gone.begin(), walk.gone.end(), sprite) != walk.gone.end()) continue;
    if (sprite->manual == 0) sprite->advance(time_step);
  }
}

}  // namespace tovrane
