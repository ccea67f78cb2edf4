/*
 * Plays a named animation on one owned sprite and swaps its direction variant when the sprite is
 * placed. A play call goes through find_directional, which settles the direction mode from the
 * variants present, chooses one and returns its record for the sprite. Later, place repeats the
 * choice with the current view angle and exchanges the record when the index changes; the holder
 * base's direction fields carry the state between them. Time moves in update, during which the
 * sprite's end callbacks count repeats and halt the play. Without a sprite these methods do
 * nothing, or answer false, zero or null.
 */
#include "puppet/holders/sprite_holder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/sprite/sprite.h"
#include "core/sprite/sprite_data.h"

namespace tovrane::puppet {

namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr std::uint32_t looping_play = 0x418;
constexpr std::uint32_t once_play = 0x408;
constexpr std::uint32_t holder_draws_itself = 0x1;  // the owners' visible bit; the holder draws the sprite

// Brings an angle into one turn, so -pi/2 becomes 3*pi/2. A non-finite angle counts as 0, because
// choose_direction converts the result to an integer, which is undefined for NaN. A tiny negative
// angle can round up to two_pi itself; the % 8 and % 4 there fold that back to the first sector.
double wrap(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  angle = std::fmod(angle, two_pi);
  return angle < 0.0 ? angle + two_pi : angle;
}

double length_of(const SpriteAnimation* record) { return record->total_ms * 0.001; }

// Guards the divisions and fmod calls below, which have no meaningful result for a zero, negative
// or non-finite length.
bool usable_length(const double length) { return length > 0.0 && std::isfinite(length); }

// Sprites of one kind started together would move in step; each looping play starts at its own
// point of the first three quarters.
Xorshift::xorshift_t<64>& start_generator() {
  static Xorshift::xorshift_t<64> generator;
  return generator;
}

}  // namespace

namespace test {
void reset_start_generator() { start_generator() = Xorshift::xorshift_t<64>(); }
}  // namespace test

// The product is just below 1 for an output of 4294967295, but rounds to 1.0f as a float; the min
// pulls it back under 1 to keep the range half open.
float random_unit_float(Xorshift::xorshift_t<64>& generator) {
  const float value = static_cast<float>(generator.next() * (1.0 / 4294967296.0));
  return std::min(value, std::nextafter(1.0f, 0.0f));
}

bool choose_direction(holder_t& holder, const float facing, const float facing_offset, const float view_angle) {
  holder.last_facing = facing;
  holder.last_facing_offset = facing_offset;
  holder.last_view_angle = view_angle;
  const double turn = static_cast<double>(facing) - view_angle + facing_offset;
  const double eighth = std::numbers::pi / 4.0;
  std::int32_t index = 0;
  bool mirrored = false;
  switch (holder.direction_mode) {
    case 2:
    case 4: {
      // The added half sector centres each 45 degree sector on its direction. Turn 0 gives
      // floor(22.5 / 45) = 0 and k 4, variant 4 unmirrored; a turn of 90 degrees gives floor(112.5
      // / 45) = 2 and k 6, variant 2 mirrored.
      std::int32_t k = (4 + static_cast<std::int32_t>(std::floor(wrap(turn + eighth / 2.0) / eighth))) % 8;
      if (holder.direction_mode == 2) {
        // Only the diagonals exist: the straight directions keep the side chosen before.
        if (k == 0) k = holder.mirrored ? 7 : 1;
        if (k == 4) k = holder.mirrored ? 5 : 3;
      }
      // Mode 2 has only variants 1 and 3, so both sideways directions borrow variant 1.
      if (holder.direction_mode == 2 && (k == 2 || k == 6)) {
        index = 1;
        mirrored = k == 6;
      } else {
        // One side is stored and the other is its mirror image: k 5, 6 and 7 reuse variants 3, 2
        // and 1.
        mirrored = k > 4;
        index = mirrored ? 8 - k : k;
      }
      break;
    }
    case 3: {
      // Counts quarter turns and doubles them, so the index can only be 0, 2 or 4, the variants
      // mode 3 requires. A turn of 90 degrees gives floor(135 / 90) = 1, k 6 and variant 2
      // mirrored.
      const std::int32_t k =
          2 * ((2 + static_cast<std::int32_t>(std::floor(wrap(turn + eighth) / (2.0 * eighth)))) % 4);
      mirrored = k > 4;
      index = mirrored ? 8 - k : k;
      break;
    }
    default: {
      // Left and right only: a band on each side keeps the last side, so that a facing near
      // the view line does not flicker.
      const double x = wrap(turn);
      // The limits are 15, 165, 195 and 345 degrees. An unmirrored sprite flips from 15 up to 165,
      // a mirrored one flips back from 195 up to 345, and at 10 degrees either keeps its side.
      mirrored = holder.mirrored ? (x >= 6.0213861 || x < 3.4033921) : (x >= 0.2617994 && x < 2.8797934);
      break;
    }
  }
  holder.direction_index = index;
  holder.mirrored = mirrored;
  return mirrored;
}

// current_ reads sprite_, so sprite_ must stay declared before it in the class. A failed load
// leaves both null.
sprite_t::sprite_t(const wstring_t& name, const std::int32_t suffix_style)
    : suffix_style_(suffix_style), sprite_(ISprite::create(name.c_str(), 3)), current_(sprite_.get()) {
  if (current_ != nullptr) current_->flags &= ~holder_draws_itself;
}

// Defined here because destroying the unique_ptr needs the full ISprite type, which the header
// only forward declares.
sprite_t::sprite_t() = default;
sprite_t::~sprite_t() = default;

void sprite_t::keep_resources(std::vector<std::shared_ptr<void>>& resources) {
  if (current_ == nullptr) return;
  auto copy = std::make_shared<ISprite>();
  current_->copy_to(copy.get());
  resources.push_back(std::move(copy));
}

// Copies field by field, so a new member of the holder has to be added here as well. The direction
// inputs and index go along, which lets the copy's next place carry on without a needless variant
// change.
std::unique_ptr<holder_t> sprite_t::clone() const {
  auto copy = std::make_unique<sprite_t>();
  copy->playing = playing;
  copy->direction_mode = direction_mode;
  copy->view_angle = view_angle;
  copy->direction_index = direction_index;
  copy->mirrored = mirrored;
  copy->anime_base_name = anime_base_name;
  copy->last_view_angle = last_view_angle;
  copy->last_facing_offset = last_facing_offset;
  copy->last_facing = last_facing;
  copy->facing = facing;
  copy->facing_offset = facing_offset;
  copy->base_mirror = base_mirror;
  copy->computed_mirror = computed_mirror;
  copy->final_mirror = final_mirror;
  copy->suffix_style_ = suffix_style_;
  copy->repeats_left_ = repeats_left_;
  copy->fog_fade_ = fog_fade_;
  copy->late_draw_ = late_draw_;
  if (current_ != nullptr) {
    copy->sprite_ = std::make_unique<ISprite>();
    current_->copy_to(copy->sprite_.get());
    copy->current_ = copy->sprite_.get();
    // A count-down at the end of a period must count the copy's repeats, not the source's.
    if (copy->current_->end_context == this) copy->current_->end_context = copy.get();
  }
  return copy;
}

// With base "walk" and digit 3 this gives "walk_03" in style 1 and "walk_3" otherwise. The digit
// is added to '0', so it must lie between 0 and 9.
std::string sprite_t::variant_name(const std::string& base, const int digit) const {
  return base + (suffix_style_ == 1 ? "_0" : "_") + static_cast<char>('0' + digit);
}

const SpriteAnimation* sprite_t::find_directional(const string_t& name) {
  if (current_ == nullptr || name.empty()) return nullptr;
  const std::string base = name.c_str();
  bool present[5];
  for (int digit = 0; digit < 5; ++digit) present[digit] = current_->find_animation(variant_name(base, digit).c_str(), -1) >= 0;
  std::int32_t mode = 0;
  // The fullest set wins, and each mode only ever selects digits tested for it here, so a chosen
  // variant exists. Digits 0, 1 and 3 alone give mode 2; digits 0 and 1 alone give mode 1. Mode 0
  // plays the bare name.
  if (std::all_of(present, present + 5, [](bool p) { return p; })) {
    mode = 4;
  } else if (present[1] && present[3]) {
    mode = 2;
  } else if (present[0] && present[2] && present[4]) {
    mode = 3;
  } else if (present[0]) {
    mode = 1;
  }
  if (mode != direction_mode) direction_index = -1;
  direction_mode = mode;
  anime_base_name = name;
  computed_mirror = choose_direction(*this, facing, facing_offset, view_angle);
  final_mirror = computed_mirror != base_mirror;
  return current_->find_animation_record(mode == 0 ? base : variant_name(base, direction_index));
}

// Takes the first direction variant found, 1 to 4 and then 0, as the length for them all. The bare
// name is not tried; anime_length_exact does that.
double sprite_t::anime_length(const string_t& name) {
  if (current_ == nullptr || name.empty()) return 0.0;
  for (const int digit : {1, 2, 3, 4, 0}) {
    if (const SpriteAnimation* record = current_->find_animation_record(variant_name(name.c_str(), digit))) {
      return length_of(record);
    }
  }
  return 0.0;
}

double sprite_t::anime_length_exact(const string_t& name) {
  if (current_ == nullptr || name.empty()) return 0.0;
  const SpriteAnimation* record = current_->find_animation_record(std::string(name.c_str()));
  return record != nullptr ? length_of(record) : 0.0;
}

// The callback goes first of all, so that a finished or abandoned count-down cannot fire for
// whatever plays next.
void sprite_t::halt() {
  if (current_ != nullptr) {
    current_->end_callback = nullptr;
    current_->flags &= ~(SPRITE_PLAYING | SPRITE_LOOP);
  }
  playing = false;
}

void sprite_t::stop() { halt(); }

bool sprite_t::play(const string_t& name, double, const bool loop) {
  const SpriteAnimation* record = find_directional(name);
  if (record == nullptr) return false;
  playing = true;
  // Drops a count-down left by play_repeat, which would otherwise stop this play after a few
  // periods.
  current_->end_callback = nullptr;
  const double length = length_of(record);
  double start = 0.0;
  // With a length of 2 seconds the start falls between 0 and 1.5. The loop argument decides
  // nothing else here.
  if (loop && usable_length(length)) start = (random_unit_float(start_generator()) * 0.75) * length;
  if (current_->set_animation(record, looping_play, start) != 0) {
    current_->flags &= ~SPRITE_PLAYING;
    return true;
  }
  stop();
  return false;
}

// Unlike play, an unknown name also halts what was playing.
bool sprite_t::play_range(const string_t& name, double, const double first_time) {
  const SpriteAnimation* record = find_directional(name);
  if (record == nullptr) {
    halt();
    return false;
  }
  playing = true;
  current_->end_callback = nullptr;
  const double length = length_of(record);
  // A first_time of the largest double, infinity or NaN means the end of the animation; other
  // times wrap, so 5 seconds into a 2 second animation starts at 1.
  double start = length;
  if (!usable_length(length)) {
    start = 0.0;
  } else if (first_time < std::numeric_limits<double>::max()) {
    start = std::fmod(first_time, length);
  }
  if (current_->set_animation(record, looping_play, start) != 0) {
    current_->flags &= ~SPRITE_PLAYING;
    return true;
  }
  halt();
  return false;
}

// Start times beyond the first period use up repeats: with length 2, start 5 and count 4, two
// periods are taken off, leaving start 1 and count 2. If the repeats run out first, or the length
// is unusable, the sprite is put at its end.
bool sprite_t::play_repeat(const string_t& name, double, double start, std::int32_t count) {
  const SpriteAnimation* record = find_directional(name);
  if (record == nullptr) return false;
  const double length = length_of(record);
  if (!usable_length(length)) {
    start = 0.0;
  } else if (!(start < std::numeric_limits<double>::max())) {
    start = length;
    count = 0;
  } else if (start >= length && count > 0) {
    // Whole periods by division, as the model holder takes them.
    const double periods = std::min<double>(count, std::floor(start / length));
    start -= periods * length;
    count -= static_cast<std::int32_t>(periods);
    // Rounding in the division and product can leave a remainder of a whole length; one more
    // repeat covers it.
    if (start >= length && count > 0) {
      start -= length;
      --count;
    }
  }
  count = std::max(0, count);
  playing = true;
  int set = 0;
  if (count > 0 && start < length) {
    repeats_left_ = count;
    // The context is a raw pointer to this holder, which is why clone has to redirect it in the
    // copy.
    current_->end_callback = count_down;
    current_->end_context = this;
    set = current_->set_animation(record, looping_play, start);
  } else {
    // Stands at its end.
    current_->end_callback = stop_at_end;
    current_->end_context = this;
    set = current_->set_animation(record, once_play, std::nextafter(length, std::numeric_limits<double>::infinity()));
  }
  if (set != 0) {
    // The smallest normal double is lost when added to an ordinary time, so this runs the sprite's
    // advance once without visible progress.
    current_->advance(std::numeric_limits<double>::min());
    current_->flags &= ~SPRITE_PLAYING;
    return true;
  }
  stop();
  return false;
}

// Runs at the end of a period. With two repeats left the first call answers 1 and the second halts
// the holder and answers 0.
int sprite_t::count_down(ISprite*, double, void* context) {
  auto* const self = static_cast<sprite_t*>(context);
  if (--self->repeats_left_ > 0) return 1;
  self->halt();
  return 0;
}

int sprite_t::stop_at_end(ISprite*, double, void* context) {
  static_cast<sprite_t*>(context)->halt();
  return 0;
}

void sprite_t::update(const double step) {
  if (current_ == nullptr) return;
  // Only the holder advances the sprite: the playing flag is set for its own advance.
  current_->flags |= SPRITE_PLAYING;
  current_->advance(step);
  current_->flags &= ~SPRITE_PLAYING;
}

void sprite_t::place(const render::state_t*, const D3DXVECTOR3& position, const D3DXVECTOR2& extents, const float tilt,
                     const float pivot, const float parameter, const std::uint32_t colour) {
  if (current_ == nullptr) return;
  view_angle = default_view_angle();
  bool index_changed = false;
  // The last inputs were stored by choose_direction, in a play call or an earlier place, so an
  // unchanged view costs no new choice.
  if (facing != last_facing || facing_offset != last_facing_offset || view_angle != last_view_angle) {
    const std::int32_t before = direction_index;
    computed_mirror = choose_direction(*this, facing, facing_offset, view_angle);
    index_changed = direction_index != before;
  }
  final_mirror = computed_mirror != base_mirror;
  if (index_changed && direction_mode != 0 && !anime_base_name.empty()) {
    const SpriteAnimation* record =
        current_->find_animation_record(variant_name(anime_base_name.c_str(), direction_index));
    if (record != nullptr) {
      // The new variant goes on at the phase the old one had reached.
      const SpriteEndCallback saved = current_->end_callback;
      // The callback is taken off while the record is exchanged, so that changing direction cannot
      // count as a finished repeat.
      current_->end_callback = nullptr;
      const double length = length_of(record);
      // The elapsed time may span several periods: 5.5 seconds in a 2 second variant resumes at
      // 1.5.
      const double phase = usable_length(length) ? std::fmod(current_->elapsed, length) : 0.0;
      current_->set_animation(record, current_->flags | SPRITE_PLAYING, phase);
      current_->advance(0.0);
      current_->flags &= ~SPRITE_PLAYING;
      current_->end_callback = saved;
    }
  }
  // Only whether the parameter is a number matters here; its value is not used.
  if (std::isnan(parameter)) {
    current_->flags &= ~SPRITE_PRECISE;
  } else {
    current_->flags |= SPRITE_PRECISE;
  }
  current_->colour = colour;
  current_->position_3d = position;
  current_->scale = D3DXVECTOR2(extents.x, extents.y);
  if (final_mirror) {
    current_->flags |= SPRITE_MIRROR_X;
  } else {
    current_->flags &= ~SPRITE_MIRROR_X;
  }
  current_->rotation = final_mirror ? -tilt : tilt;
  current_->pivot_y = pivot;
}

}  // namespace tovrane::puppet
