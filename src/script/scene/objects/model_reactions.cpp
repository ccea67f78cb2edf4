// The lip sync, the reactions of the character models and the model commands.
#include "script/scene/objects/model_reactions.h"

#include <algorithm>
#include <cmath>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "device/sound/direct_sound.h"
#include "device/sound/voice_amplitude.h"
#include "gui/framed/framed_menu.h"
#include "gui/menu2/base/global_lock.h"
#include "gui/menu2/widgets/widgets.h"
#include "platform/kernel/strings.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"
#include "script/model/lapp_model_manager.h"
#include "script/model/lapp_view.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/scene_hooks.h"
#include "script/sound/story_voices.h"
#include "script/system_menu_calls.h"
#include "tlib/sys/random.h"
#include "tlib/text/trans_code.h"

namespace tovrane::script {

namespace {

// Which character speaks a voice: the voice file's name prefix and the character's name.
struct Speaker {
  // The comparison with a voice's file name ignores ASCII case, so "MIR_012" belongs to this row
  // as well as "mir_012".
  std::u16string_view voice_prefix;
  std::u16string_view character;
};
// LipValue tries the rows in order for each voice. A voice that fits no row moves no mouth, not
// even that of a model layer.
constexpr Speaker kSpeakers[] = {{u"mir", u"mirelle"}};

constexpr DWORD kPlaying = 0x1;
// LipValue doubles the amplitude before dividing by this, so the mouth is fully open from about
// 16384 upward.
constexpr double kLoudest = 32767.0;
constexpr float kLookWeight = 0.4f;
// Seconds the eyes keep following after the last input: the first 3 at full weight, the last
// kLookFading seconds with a falling one.
constexpr double kLookAfterInput = 8.0;
constexpr double kLookFading = 5.0;
constexpr double kLookEase = 0.3 * 60.0;  // of the way per frame at 60 frames a second
// The smallest share of the way per step; it takes over when dt is below 1/600 second, where dt *
// kLookEase would give less.
constexpr double kLookEaseLeast = 0.03;
constexpr std::int32_t kAutomaticPriority = -1;

// Folds only A to Z; other characters must match exactly, whatever the locale.
char16_t Lower(const char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The size test has to come first, because std::equal reads as many units from the text as the
// prefix has.
bool StartsWithNoCase(const std::u16string_view text, const std::u16string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](const char16_t a, const char16_t b) { return Lower(a) == Lower(b); });
}

// The object is the character's model: "s_<character>..." (either case of "s"), or a model
// layer, which speaks for whoever talks.
bool ObjectSpeaksFor(const SceneObject& entry, const std::u16string_view character) {
  // "S_Mirelle_a" loses its first two units and "Mirelle_a" is compared with the character. A name
  // of this form is decided by that comparison alone: a layer called "s_other" does not speak for
  // mirelle, although its kind would otherwise let it.
  const std::u16string& name = entry.name;
  if (name.size() >= 2 && Lower(name[0]) == u's' && name[1] == u'_')
    return StartsWithNoCase(std::u16string_view(name).substr(2), character);
  return entry.kind == OBJECT_KIND_L2D_LAYER;
}

// The lip value of the object's first playing voice of its character; 0 without one.
float LipValue(const SceneObject& entry) {
  for (DSSound* const voice : voice_list()) {
    // The list may hold null entries, and a voice that is not playing must not hide a playing one
    // further on.
    if (!voice || !(voice->GetStatus() & kPlaying)) continue;
    const std::u16string* const name = voice->name();
    if (!name || name->empty()) continue;
    for (const Speaker& speaker : kSpeakers) {
      if (!StartsWithNoCase(*name, speaker.voice_prefix) || !ObjectSpeaksFor(entry, speaker.character)) continue;
      // An amplitude of 8192 gives about 0.5; anything past half of kLoudest would exceed 1 and is
      // clamped.
      const double value = 2.0 * voice_amplitude(*voice) / kLoudest;
      return static_cast<float>(std::clamp(value, 0.0, 1.0));
    }
  }
  return 0.0f;
}

bool ReactionMenuOpen() {
  if (!CMenu::OpenMenus().empty()) return true;
  // The lock is held until the widget list has been tested; the plain menus above are asked
  // without it.
  const menu2::global_lock_scope_t lock;
  return !menu2::CWidgets::instance().empty();
}

RECT ReactionVisualArea() {
  const D3DApplication* const app = GetD3DApplication();
  return app ? app->view_rect : ShellGlobals().ScreenRect;
}

bool Inside(const RECT& area, const float x, const float y) {
  // Right and bottom edges are outside, as in the hit test of ReactToClick.
  return x >= static_cast<float>(area.left) && x < static_cast<float>(area.right) &&
         y >= static_cast<float>(area.top) && y < static_cast<float>(area.bottom);
}

struct ReactionInput {
  float x = 0.0f, y = 0.0f;  // the pointer in client coordinates
  bool clicked = false;      // the left button went down in this frame
  bool busy = false;         // the pointer moves or a direction is pressed
};

// The directions the input layer repeats: the arrow keys, the keypad's arrows and the stick.
constexpr BYTE kDirectionKeys[] = {0x25, 0x26, 0x27, 0x28, 0x64, 0x68, 0x66, 0x62};

// Each test double replaces its own part of the input independently. Without a double and without
// an input instance, clicked and busy stay false.
ReactionInput ReadReactionInput() {
  ReactionInput input;
  const test::ReactionInputDoubles& doubles = test::reaction_input_doubles();
  if (doubles.pointer) {
    doubles.pointer(&input.x, &input.y);
  } else {
    POINT cursor{};
    GetCursorPos(&cursor);
    // GetCursorPos answers in screen coordinates, while the visual area and the hit areas are
    // compared in client coordinates.
    ScreenToClient(ShellGlobals().MainWindow, &cursor);
    input.x = static_cast<float>(cursor.x);
    input.y = static_cast<float>(cursor.y);
  }
  const DIApplication* const in = DIApplication::Instance();
  // Without a double a click is an edge: the button's 0x80 bit is set now and was clear in the
  // previous state, so a held button counts once.
  if (doubles.clicked) input.clicked = doubles.clicked();
  else if (in) input.clicked = (in->mouse_state.buttons[0] & 0x80) != 0 && (in->previous_mouse.buttons[0] & 0x80) == 0;
  if (doubles.busy) {
    input.busy = doubles.busy();
  } else if (in) {
    // Any pointer movement counts, and so does a key or stick timer below zero.
    input.busy = in->mouse_state.x != 0 || in->mouse_state.y != 0 ||
                 std::any_of(std::begin(kDirectionKeys), std::end(kDirectionKeys),
                             [in](const BYTE key) { return in->key_timers[key] < 0.0; }) ||
                 std::any_of(std::begin(in->stick_timers), std::end(in->stick_timers),
                             [](const double timer) { return timer < 0.0; });
  }
  return input;
}

// A voice of the list (drawn from the global generator) and a random motion of the group.
void React(CL2DModel& model, const std::string& group, const std::u16string_view voices) {
  const std::vector<std::u16string> names = split_voice_names(voices);
  // The generator is drawn only when there is a name to choose, so a reaction without voices
  // leaves the random sequence untouched.
  if (!names.empty()) play_voice(names[xorshift128_next() % names.size()], false);
  model.motion_group = group;
  model.LoadMotionGroup(group);
  // Has to come before the new motion begins, or it would stop that one too.
  if (model.stop_on_restart) model.StopAllMotions();
  // At the automatic priority (one above the playing motion): the motion manager refuses every
  // start at priority 0, so a reaction at 0 would never move the model.
  model.BeginRandomMotion(group, kAutomaticPriority);
  model.drawn = 0;  // a motion started
  model.reaction_pending = 0;
}

// Relies on a terminator inside the field; the zeroed default and CopyCut both provide one.
std::u16string_view FieldText(const std::array<char16_t, 64>& field) {
  return {field.data(), std::char_traits<char16_t>::length(field.data())};
}

// Eases the drag target towards the pointer while the look timer runs, and back to (0, 0) once it
// has run out or a scripted motion plays. The weight is set separately, so the look fades out
// before the target returns.
void FollowPointer(ReactionRecord& r, CL2DModel& model, const ReactionInput& input, const double dt) {
  float weight = kLookWeight;
  float target_x = 0.0f, target_y = 0.0f;
  if (!model.scripted_motion_name().empty()) {
    // Clearing the timer means that following resumes only with fresh input after the scripted
    // motion.
    r.look_timer = 0.0;
  } else {
    if (input.busy) {
      r.look_timer = kLookAfterInput;
    } else {
      r.look_timer = std::max(0.0, r.look_timer - dt);
      // With 2.5 seconds left the weight is 0.4 * 2.5 / 5 = 0.2, and at 0 it is 0.
      if (r.look_timer < kLookFading) weight = static_cast<float>(kLookWeight * r.look_timer / kLookFading);
    }
    if (r.look_timer > 0.0) {
      const RECT area = ReactionVisualArea();
      // A pointer outside the area is treated as being on its nearest edge.
      const float x = std::clamp(input.x, static_cast<float>(area.left), static_cast<float>(area.right));
      const float y = std::clamp(input.y, static_cast<float>(area.top), static_cast<float>(area.bottom));
      ModelViewPoint(x, y, target_x, target_y);
    }
  }
  // At 60 frames a second the share is 18 / 60 = 0.3; a frame of 0.1 seconds would give 1.8 and is
  // cut to 1, which lands on the target without overshooting.
  const auto w = static_cast<float>(std::max(kLookEaseLeast, std::min(1.0, dt * kLookEase)));
  model.set_drag_target(model.drag_target_x() * (1.0f - w) + target_x * w,
                        model.drag_target_y() * (1.0f - w) + target_y * w);
  model.set_look_weight(weight);
}

void ReactToClick(const ReactionRecord& r, CL2DModel& model, const ReactionInput& input) {
  // A record with an empty hit area never reacts, and a scripted motion is not interrupted by a
  // click.
  if (!input.clicked || r.hit_area[0] == 0 || !model.scripted_motion_name().empty()) return;
  if (!Inside(ReactionVisualArea(), input.x, input.y)) return;
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  if (!model.GetHitAreaRect(r.hit_area.data(), left, top, right, bottom)) return;
  if (input.x < left || input.x >= right || input.y < top || input.y >= bottom) return;
  React(model, r.motion_group.data(), FieldText(r.voices));
}

// Counts down only while nothing disturbs the model: a scripted motion, input or a click restarts
// the full interval.
void Idle(ReactionRecord& r, CL2DModel& model, const ReactionInput& input, const double dt) {
  if (!model.scripted_motion_name().empty() || input.busy || input.clicked) {
    r.countdown = r.interval;
    return;
  }
  // Stopping at exactly 0 is what makes the equality test on the next line dependable. With an
  // interval of 0, each undisturbed step reacts.
  r.countdown = std::max(0.0, r.countdown - dt);
  if (r.countdown != 0.0) return;
  React(model, r.idle_group, r.idle_voices);
  r.countdown = r.interval;
}

// An empty name stands for the current object; the answer is null when no object of that name
// holds a model.
CL2DModel* ModelNamed(const std::u16string& name) {
  SceneObject* const entry = find_l2d_model(name.empty() ? current_object_name() : name);
  return entry ? entry->model : nullptr;
}

}  // namespace

std::vector<std::u16string> split_voice_names(const std::u16string_view list) {
  std::vector<std::u16string> names;
  std::u16string name;
  for (const char16_t c : list) {
    if (c == u' ' || c == u'\t' || c == u',' || c == u'/') {
      if (!name.empty()) names.push_back(std::move(name));
      // A moved-from string has unspecified contents, so it is cleared before the next name.
      // Separators in a row add no empty names: "a01, a02/a03" gives three.
      name.clear();
    } else {
      name.push_back(c);
    }
  }
  if (!name.empty()) names.push_back(std::move(name));
  return names;
}

void lip_sync_step(double) {
  for (SceneObject& entry : scene_object_list()) {
    if (!entry.model) continue;
    // A model with lip sync off gets 0 each step, so its mouth closes instead of keeping its last
    // value.
    entry.model->set_lip_value(entry.model->lip_sync_enabled() ? LipValue(entry) : 0.0f);
  }
}

void model_reaction_step(const double dt) {
  std::vector<ReactionRecord>& records = reaction_records();
  // Leaving before the records are visited freezes their timers, so an open menu uses up neither
  // look time nor idle intervals.
  if (records.empty() || ReactionMenuOpen() || system_menu_open()) return;
  // Read once, so the records of one step all see the same click and pointer.
  const ReactionInput input = ReadReactionInput();
  for (std::size_t i = 0; i < records.size();) {
    SceneObject* const entry = find_l2d_model(records[i].object);
    if (!entry || !entry->model) {
      // A record whose model is gone is dropped for good. The index stays, because the next record
      // has moved into its place.
      records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // This reference is valid only as long as nothing adds to or removes from the records while
    // the reaction runs.
    ReactionRecord& r = records[i];
    CL2DModel& model = *entry->model;
    if (r.mode == kReactionEyes && dt > 0.0) FollowPointer(r, model, input, dt);
    else if (r.mode == kReactionClick) ReactToClick(r, model, input);
    else if (r.mode == kReactionIdle) Idle(r, model, input, dt);
    ++i;
  }
}

void l2d_eyes_command(const bool on, const std::u16string& name) {
  const std::u16string object = name.empty() ? current_object_name() : name;
  std::vector<ReactionRecord>& records = reaction_records();
  const auto same = [&object](const ReactionRecord& r) { return r.mode == kReactionEyes && r.object == object; };
  if (!on) {
    std::erase_if(records, same);
    return;
  }
  // A repeated "on" keeps the existing record and its running look timer.
  if (std::any_of(records.begin(), records.end(), same)) return;
  ReactionRecord record;
  record.object = object;
  record.mode = kReactionEyes;
  records.push_back(std::move(record));
}

void l2d_free_command(const double seconds, const std::string& group, const std::u16string& voices,
                      const std::u16string& name) {
  ReactionRecord record;
  // The name is resolved now, so a later change of the current object does not redirect the
  // record.
  record.object = name.empty() ? current_object_name() : name;
  record.mode = kReactionIdle;
  // A negative, infinite or NaN time becomes 0.
  record.interval = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
  // The first idle motion comes one full interval after the command, not at once.
  record.countdown = record.interval;
  record.idle_group = group;
  record.idle_voices = voices;
  reaction_records().push_back(std::move(record));
}

void l2d_motion_command(const std::u16string& motion, const std::u16string& name, const std::int32_t mode) {
  SceneObject* const entry = find_l2d_model(name.empty() ? current_object_name() : name);
  if (!entry || !entry->model) return;
  // The flag is built from the object's own name, since the look-up ignores case: "s_mirelle" with
  // motion "smile" sets "s_mirelle_smile".
  set_me_flag(platform::Utf16ToUtf8(entry->name + u"_" + motion));
  entry->model->start_motion(motion, mode);
  entry->model->drawn = 0;
}

void l2d_express_command(const std::u16string& expression, const std::u16string& name) {
  SceneObject* const entry = find_l2d_model(name.empty() ? current_object_name() : name);
  if (!entry || !entry->model) return;
  // Expressions share the flag form of the motions, object name, underscore and expression.
  set_me_flag(platform::Utf16ToUtf8(entry->name + u"_" + expression));
  entry->model->SetExpressionByName(TRANS_CODE::WstringToAnsiString(expression));
  entry->model->drawn = 0;
}

std::string l2d_motion_memo_command(const std::u16string& motion, const std::u16string& name) {
  const CL2DModel* const model = ModelNamed(name);
  return model ? model->GetMotionMemo(TRANS_CODE::WstringToAnsiString(motion)) : std::string();
}

void l2d_speed_command(const double speed, const std::u16string& name) {
  // A speed that is NaN or infinite falls back to 1.
  const double value = std::isfinite(speed) ? speed : 1.0;
  // The star sets the speed of the shared timer and leaves each model's own speed as it is.
  if (name == u"*") {
    if (LAppModelTimer* const timer = model_timer()) timer->speed = value;
    return;
  }
  if (CL2DModel* const model = ModelNamed(name)) model->speed = value;
}

void l2d_lipsync_command(const bool on, const std::u16string& name) {
  // After switching off, the next lip_sync_step closes the mouth.
  if (CL2DModel* const model = ModelNamed(name)) model->set_lip_sync(on);
}

namespace test {
ReactionInputDoubles& reaction_input_doubles() {
  static ReactionInputDoubles doubles;
  return doubles;
}
}  // namespace test

}  // namespace tovrane::script
