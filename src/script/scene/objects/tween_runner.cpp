// The tween items' shared pass: attaching lists, blocking items, the rewind, the shake step and
// the actions every object class shares.
#include "script/scene/objects/tween_runner.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "data/random/xorshift128_draws.h"
#include "device/d3d/d3d_application.h"
#include "device/sound/direct_sound.h"
#include "script/scene/objects/object_list.h"
#include "script/state/scene_state.h"
#include "script/sound/story_voices.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"
#include "tlib/text/trans_code.h"

namespace tovrane::script {

namespace {

// Attaches lists of timed changes to scene objects and plays them frame by frame. `run_tween_pass`
// advances the items in list order, lets the class's `TweenTarget` record start values and apply
// the effect, and hands the time left by a finished blocking item to the items after it. Finished
// items stay in the list as inactive, so that a rewind can wake them; the pass empties the list
// once nothing in it is active. Shaking runs apart from the items, on a clock that the caller
// keeps.
constexpr double kShakeStep = 0.01666666753590107;  // 1/60 s as the float the clock compares with
constexpr int kSoundFileKind = 8;
constexpr DWORD kSoundBufferFlags = 0x80;  // volume control

bool Moves(const std::vector<TweenItem>& items) {
  for (const TweenItem& item : items)
    if (item.type == TWEEN_MOVE || item.type == TWEEN_MOVE_BY) return true;
  return false;
}

// Active again, the progress reset (a zero duration or a skipping scene keeps it).
void Rearm(TweenItem& item) {
  item.flags |= kTweenActive;
  tween_progress(item, -1.0);
}

void Rewind(std::vector<TweenItem>& items, const TweenItem& rewind) {
  if (!rewind.text.empty()) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].type != TWEEN_LABEL) continue;
      for (std::size_t j = i + 1; j < items.size(); ++j) Rearm(items[j]);
      return;
    }
    LogPrintfA("rewind error. is not found label [%s]", TRANS_CODE::WstringToAnsiString(rewind.text).c_str());
  }
  // Reached with an empty text, or when the list holds no label: the whole list starts again, the
  // rewind item included.
  for (TweenItem& item : items) Rearm(item);
}

bool TimedMove(const TweenItem& item) {
  if (item.duration <= 0.0) return false;
  return item.type == TWEEN_MOVE || item.type == TWEEN_MOVE_BY || item.type == TWEEN_SCALE ||
         item.type == TWEEN_ROTATE;
}

// A whole number of hundredths below the amplitude: 2.5 gives n = 250 and a result of 0 to 249.
// The draw comes before the test of n, so a zero amplitude uses up a random number as well.
std::int32_t ShakeMagnitude(const float amplitude) {
  const std::int32_t n = saturate_to_int32(std::fabs(static_cast<double>(amplitude) * 100.0));
  const std::int32_t draw = random_nonneg();
  return n > 0 ? draw % n : 0;
}

float Sign() { return random_nonneg() % 2 == 0 ? -1.0f : 1.0f; }

}  // namespace

void attach_tween_items(std::vector<TweenItem>& items, std::vector<TweenItem>& pending, const int mode) {
  switch (mode) {
    case 0:
      items = std::move(pending);
      break;
    case 1:
      items.insert(items.begin(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
      break;
    case 2:
      items.insert(items.end(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
      break;
    default:
      break;
  }
  // Modes 1 and 2 leave moved-from items behind in `pending`, and an unknown mode leaves it
  // untouched, so it is cleared for all of them.
  pending.clear();
}

void attach_tween_items(CLayer& layer, std::vector<TweenItem>& pending, const int mode) {
  attach_tween_items(layer.tweens, pending, mode);
  // The mark is only ever set here; attaching a list without moves does not take it back.
  if (Moves(layer.tweens)) layer.placement = 1;
}

void attach_tween_items(CSprite& sprite, std::vector<TweenItem>& pending, const int mode) {
  attach_tween_items(sprite.tweens, pending, mode);
}

void attach_tween_items(CL2DModel& model, std::vector<TweenItem>& pending, const int mode) {
  attach_tween_items(model.tweens, pending, mode);
  if (Moves(model.tweens)) model.has_moves = 1;
}

TweenPass run_tween_pass(std::vector<TweenItem>& items, const double dt, TweenTarget& target, bool* moved,
                         double* t_left) {
  double& t = *t_left;
  t = dt;
  bool stopped = false;
  // Indices, not iterators: an action (a voice, a sound) may run code that reads the list.
  for (std::size_t i = 0; i < items.size(); ++i) {
    TweenItem& item = items[i];
    const float p = tween_progress(item, t);
    if (!(item.flags & kTweenActive)) continue;
    // Cleared before the effect is applied: the item still gets this one `apply` with p = 1, which
    // puts it on its target, and is skipped from the next pass on.
    if (p == 1.0f) item.flags &= ~kTweenActive;
    // The test of `started` covers a skipping scene, where progress is 1 at once and an item may
    // finish without ever having reported 0.
    if (item.duration == 0.0 || p == 0.0f || !item.started) target.capture(item);
    // End and rewind act as soon as the pass reaches them, whatever their progress; only a
    // blocking item ahead of them holds them back. Both leave the pass without the clean-up at its
    // end.
    if (item.type == TWEEN_END) return TweenPass::kEnded;
    if (item.type == TWEEN_REWIND) {
      // A copy, so that the label text does not depend on an element of the list being changed.
      const TweenItem rewind = item;
      Rewind(items, rewind);
      return TweenPass::kRewound;
    }
    target.apply(item, p);
    if (i >= items.size()) break;  // an action replaced the list: the pass ends
    // Fetched again by index, because the action may have reallocated the list and left `item`
    // dangling.
    const TweenItem& applied = items[i];
    if (moved && TimedMove(applied)) *moved = true;
    if (!(applied.flags & kTweenBlocking)) continue;
    if (applied.flags & kTweenActive) {
      // Later items get no time in this pass, and the list is kept, since this item is still
      // active.
      stopped = true;
      break;
    }
    // A blocking item of 1.0 s that has reached 1.25 s passes 0.25 s on, so a chain of items loses
    // no time at frame borders.
    t = applied.elapsed - applied.duration;
  }
  if (!stopped) {
    bool active = false;
    for (const TweenItem& item : items) active = active || (item.flags & kTweenActive) != 0;
    if (!active) items.clear();
  }
  return TweenPass::kFinished;
}

bool shake_step(const float shake_x, const float shake_y, double& clock, const double t, float* offset_x,
                float* offset_y) {
  clock += t;
  if (!std::isfinite(clock)) clock = kShakeStep;  // an endless frame: one step gathered
  // Without an amplitude the clock still gathers time, and the offsets are left unwritten whenever
  // the answer is false.
  if ((shake_x == 0.0f && shake_y == 0.0f) || !(clock >= kShakeStep)) return false;
  const float x = static_cast<float>(ShakeMagnitude(shake_x)) / 100.0f;
  const float y = static_cast<float>(ShakeMagnitude(shake_y)) / 100.0f;
  // The sign of y is drawn before that of x; swapping the two changes which random number each
  // axis receives.
  const float sign_y = Sign();
  const float sign_x = Sign();
  *offset_x = x * sign_x;
  *offset_y = y * sign_y;
  // Step by step as long as that is short; a huge frame time is folded at once instead.
  constexpr double kLongestWalk = 1024.0 * kShakeStep;
  // The remainder plus one step lies between one and two steps, so the loop below subtracts at
  // most once. Subtracting from a huge clock could be lost to rounding and never end. The loop
  // keeps a clock of exactly one step: 0.04 ends near 0.0067, but one full step stays and lets the
  // next call draw at once.
  if (clock > kLongestWalk) clock = std::fmod(clock, kShakeStep) + kShakeStep;
  while (clock > kShakeStep) clock -= kShakeStep;
  return true;
}

// The channels are split so that no carry or borrow crosses between them: a channel going from 100
// to 200 at p = 0.25 becomes 125 whatever its neighbours do.
std::uint32_t tween_color(const std::uint32_t start, const std::uint32_t target, const float p) {
  std::uint32_t color = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto s = static_cast<std::int32_t>((start >> shift) & 0xFFu);
    const auto e = static_cast<std::int32_t>((target >> shift) & 0xFFu);
    color |= (static_cast<std::uint32_t>(tween_int(s, e, p)) & 0xFFu) << shift;
  }
  return color;
}

std::int32_t tween_int(const std::int32_t start, const std::int32_t target, const float p) {
  // The difference is taken in double, as two distant 32-bit values could overflow an integer
  // subtraction.
  const double change = (static_cast<double>(target) - start) * p;
  return saturate_to_int32(static_cast<double>(start) + saturate_to_int32(change));
}

float display_scale() {
  const D3DApplication* const app = GetD3DApplication();
  return app ? static_cast<float>(app->Draw2DScale) : 1.0f;
}

void play_item_sound(const TweenItem& item) {
  DirectSound* const device = DirectSound::Get();
  if (!device) return;
  const LPCWSTR path = CreateFileName(ResourceFileNames, kSoundFileKind, item.text.c_str());
  if (!path || !*path) return;
  const std::u16string held(path);
  DSSound* sound = nullptr;
  if (FAILED(device->CreateWaveBuffer(held.c_str(), &sound, kSoundBufferFlags, 0, 1.0f)) || !sound) return;
  // Operand 10000 gives volume 0 and 8000 gives -2000. The 64-bit subtraction keeps a very
  // negative operand from wrapping before it is clamped.
  const std::int64_t wanted = static_cast<std::int64_t>(item.a.as_int()) - 10000;
  const LONG volume = static_cast<LONG>(std::max<std::int64_t>(wanted, std::numeric_limits<std::int32_t>::min()));
  sound->SetVolume(volume);  // no call when unchanged; applied under both limits
  sound->PlayAndRelease();
}

void play_item_voice(const TweenItem& item) {
  stop_character_voices(item.text);  // one voice per speaker
  play_voice(item.text, true);
}

void set_item_priority(const TweenItem& item, const std::u16string& name) {
  if (SceneObject* const entry = find_object(name)) entry->priority = item.a.as_int();
}

}  // namespace tovrane::script
