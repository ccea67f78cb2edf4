// `_effect`, `_trans`, `_l2d_layer` and `_l2d_touch`.
#include "script/scene/objects/object_commands.h"

#include <algorithm>
#include <cmath>

#include "app/dialogs/shell_predicates.h"
#include "app/settings/settings_values.h"
#include "core/sound/channel_volumes.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/d3d_effect.h"
#include "device/d3d/texture.h"
#include "platform/kernel/strings.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/model_reactions.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/tween_runner.h"
#include "script/scene/scene_hooks.h"
#include "script/state/scene_state.h"
#include "tlib/files/file_names.h"
#include "tlib/rounding.h"

namespace tovrane::script {

namespace {

// Scripts give positions as fractions of this logical screen; BuildItem turns them into pixels
// with the display scale.
constexpr double kObjectLogicalWidth = 1280.0, kObjectLogicalHeight = 720.0;
constexpr double kNoValue = 1000.0;  // `_effect`'s "none" for the duration and the easing
constexpr int kEffectFileKind = 12;
constexpr int kObjectPictureFileKind = 17;

TweenOperand Float(const double value) { return TweenOperand::of_float(saturate_to_float(value)); }
// Saturated rather than cast, because casting a double that does not fit into an integer is
// undefined in C++.
TweenOperand Int(const double value) { return TweenOperand::of_int(saturate_to_int32(value)); }

// Kind 0: the pending list goes to the first object whose name begins with the text.
void AttachPending(const EffectRequest& request, std::vector<TweenItem>& pending) {
  SceneObject* const entry = find_object(request.text.empty() ? current_object_name() : request.text);
  // An x below 1 or a NaN fails the comparison and gives mode 0.
  const int mode = request.x >= 1.0 ? saturate_to_int32(request.x) : 0;
  if (entry) {
    // Starts at 1 so that an entry holding neither layer, sprite nor model is kept.
    int answer = 1;
    if (entry->layer) {
      attach_tween_items(*entry->layer, pending, mode);
      // A run of zero seconds applies at once what needs no time, and its answer of 0 tells that
      // the object has to go.
      answer = run_layer_items(*entry->layer, 0.0);
    } else if (entry->sprite) {
      attach_tween_items(*entry->sprite, pending, mode);
      answer = run_sprite_items(*entry->sprite, 0.0);
    } else if (entry->model) {
      attach_tween_items(*entry->model, pending, mode);
      answer = run_model_items(*entry->model, 0.0);
    }
    // The object found goes, by its own name: the text may be only the start of it.
    if (answer == 0) {
      // A copy is needed: clear_objects erases the entry and goes on comparing names with this
      // text. It removes each object of that name.
      const std::u16string name = entry->name;
      clear_objects(&name);
    }
  }
  // Emptied even when no object was found, so these items cannot end up on the object of a later
  // attach.
  pending.clear();
}

// The item of a kind other than 0, its operands by kind.
TweenItem BuildItem(const EffectRequest& r, const double duration, const std::int32_t easing) {
  const double s = display_scale();
  const D3DApplication* const app = GetD3DApplication();
  // Without an application the rectangle is all zeros and moves get no offset.
  const RECT area = app ? app->view_rect : RECT{};
  TweenOperand a;
  float b = 0.0f;
  std::u16string text;
  switch (r.kind) {
    // Distances, so the view's origin is not added: x = 0.5 at scale 1.5 gives 0.5 * 1280 * 1.5 =
    // 960.
    case TWEEN_PIVOT:
    case TWEEN_MOVE_BY:
      a = Float(r.x * kObjectLogicalWidth * s);
      b = saturate_to_float(r.y * kObjectLogicalHeight * s);
      break;
    // A place in the window, so the view's origin is added: the same 960 becomes 1060 when the
    // view starts at 100.
    case TWEEN_MOVE:
      a = Float(r.x * kObjectLogicalWidth * s + area.left);
      b = saturate_to_float(r.y * kObjectLogicalHeight * s + area.top);
      break;
    case TWEEN_ALPHA: a = Int(r.x * 255.0); break;
    case TWEEN_SCALE:
    case TWEEN_SCROLL:
      a = Float(r.x);
      b = saturate_to_float(r.y);
      break;
    // The script counts in whole turns: 0.25 becomes 90 degrees.
    case TWEEN_ROTATE: a = Float(r.x * 360.0); break;
    // Given in logical pixels, not in fractions of the screen: 8 at scale 1.5 becomes 12.
    case TWEEN_SHAKE:
      a = Float(r.x * s);
      b = saturate_to_float(r.y * s);
      break;
    case TWEEN_DRAW_MODE:
      a = Int(r.x);
      // Passes through an integer so that the float operand holds a whole number.
      b = static_cast<float>(saturate_to_int32(r.y));
      break;
    case TWEEN_PRIORITY: a = Int(r.x); break;
    case TWEEN_MOTION:
      a = Int(r.x);
      text = r.text;
      break;
    case TWEEN_REWIND:
    case TWEEN_LABEL:
    case TWEEN_VOICE: text = r.text; break;
    case TWEEN_SOUND: {
      // Kept in 64 bits so the product with the script's percentage cannot overflow before the
      // division; x = 50 gives half the level.
      const std::int64_t level = sound::scaled_effect_volume();
      a = TweenOperand::of_int(clamp_to_int32(level * saturate_to_int32(r.x) / 100));
      text = r.text;
      break;
    }
    case TWEEN_COLOR: {
      // Each part keeps its low byte only, so 256 becomes 0. The parts 255, 16, 32, 48 pack to
      // 0xFF102030, the first in the top byte.
      const std::uint32_t argb = (static_cast<std::uint32_t>(r.c1) & 0xFFu) << 24 |
                                 (static_cast<std::uint32_t>(r.c2) & 0xFFu) << 16 |
                                 (static_cast<std::uint32_t>(r.c3) & 0xFFu) << 8 |
                                 (static_cast<std::uint32_t>(r.c4) & 0xFFu);
      a = TweenOperand::of_int(static_cast<std::int32_t>(argb));
      break;
    }
    // Other kinds still give an item, with default operands, no text and the duration.
    default: break;
  }
  TweenItem item(r.kind, a, b, duration, std::move(text));
  item.easing = easing;
  return item;
}

// The copy of `text` into a fixed field, cut to leave room for the terminator.
template <typename Char, std::size_t N, typename Text>
void CopyCut(std::array<Char, N>& field, const Text& text) {
  // A text of 40 units in a field of 32 keeps its first 31.
  const std::size_t count = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), count, field.begin());
  field[count] = Char{};
}

}  // namespace

std::vector<TweenItem>& pending_tween_items() {
  // Lives across commands: each `_effect` of another kind adds to it until one of kind 0 takes the
  // items.
  static std::vector<TweenItem> pending;
  return pending;
}

void effect_command(const EffectRequest& request) {
  double duration = request.duration;
  // A NaN would stay in the scene's waiting total for good.
  if (!Settings().AdvEffectEnable || duration == kNoValue || std::isnan(duration)) duration = 0.0;
  // Easing 1000 is stored as 0.
  const std::int32_t easing = request.easing == static_cast<std::int32_t>(kNoValue) ? 0 : request.easing;
  std::vector<TweenItem>& pending = pending_tween_items();
  if (request.kind == 0) {
    AttachPending(request, pending);
    return;
  }
  pending.push_back(BuildItem(request, duration, easing));
  StorySceneState& s = scene_state();
  // The total takes the duration stored in the item, after the replacements above, and grows only
  // during a fast forward that CancelLoadSkip does not rule out.
  if (s.fast_forward && !s.flags.CancelLoadSkip) s.wait_total += pending.back().duration;
}

void trans_command(const std::u16string& name, const std::u16string& rule, const double smoothness) {
  SceneObject* const entry = find_object(name.empty() ? current_object_name() : name);
  if (!entry) return;
  if (!rule.empty() && smoothness > 0.0 && shell::PixelShader2Available()) {
    // An object that already has the effect keeps it; only the technique is looked up again.
    if (!entry->effect) {
      const LPCWSTR path = CreateFileName(ResourceFileNames, kEffectFileKind, u"transition");
      if (path && *path) {
        if (D3DEffect* const loaded = D3D_FindEffect(path)) {
          // The effect found is shared by path, so the object takes its own reference, which the
          // Release below gives back.
          ++loaded->reference_count;
          entry->effect = loaded;
        } else {
          const std::u16string held(path);
          D3DEffect::Make(&entry->effect, held.c_str());
        }
      }
    }
    // A load that failed leaves no effect, so there is nothing to ask for a technique.
    if (entry->effect && entry->effect->effect)
      entry->technique = entry->effect->effect->GetTechniqueByName("universal");
  } else {
    if (entry->effect) entry->effect->Release();
    entry->effect = nullptr;
    // The technique handle belongs to the effect and must not outlive the object's hold on it.
    entry->technique = nullptr;
  }
  // The old rule texture is given back before the pointer is reused; loading over it would lose
  // the reference. An empty rule therefore just removes the transition.
  if (entry->mask) entry->mask->Release();
  entry->mask = nullptr;
  if (!rule.empty()) {
    const std::u16string file = u"trans\\" + rule;
    const LPCWSTR path = CreateFileName(ResourceFileNames, kObjectPictureFileKind, file.c_str());
    if (path && *path) {
      const std::u16string held(path);
      D3D_LoadTexture(held.c_str(), &entry->mask, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED);
    }
    // The layer is marked only when a rule texture is really there.
    if (entry->layer && entry->mask) entry->layer->rule_flag = 1;
  }
  entry->smoothness = saturate_to_float(smoothness);
}

ModelLayerRequest model_layer_request(const std::u16string& model, const std::u16string& name,
                                      const std::int32_t priority) {
  ModelLayerRequest request;
  // "mirelle" becomes "mirelle\mirelle", a file in a folder of its own name, while a "#" text is
  // passed on as it stands.
  if (!model.empty() && model[0] == u'#') {
    request.path = model == u"#" ? u"#BG" : model;
  } else {
    request.path = model + u"\\" + model;
  }
  request.name = name.empty() ? u"BG" : name;
  // Uses the resolved name, so the default has to be filled in first.
  request.priority = layer_command_priority(request.name, priority);
  return request;
}

void l2d_layer_command(const std::u16string& model, const std::u16string& name, const std::int32_t priority) {
  const ModelLayerRequest request = model_layer_request(model, name, priority);
  // Copies made with "#" set no flag.
  if (model.empty() || model[0] != u'#') set_me_flag(platform::Utf16ToUtf8(model));
  // The earlier setting is remembered and put back, so a bypass that was already on stays on after
  // the command.
  const bool bypass = GetImageCacheBypass();
  SetImageCacheBypass(true);
  create_model_object(request.name, OBJECT_KIND_L2D_LAYER, request.path, request.priority);
  SetImageCacheBypass(bypass);
  // Later commands with an empty name now address this layer.
  current_object_name() = request.name;
}

void l2d_touch_command(const std::string& hit_area, const std::string& motion_group, const std::u16string& voices,
                       const std::u16string& name) {
  ReactionRecord record;
  record.object = name.empty() ? current_object_name() : name;
  record.mode = kReactionClick;
  CopyCut(record.hit_area, hit_area);
  CopyCut(record.motion_group, motion_group);
  CopyCut(record.voices, voices);
  // Records are appended without a search, so one model can have several hit areas, each with its
  // own motions and voices.
  reaction_records().push_back(std::move(record));
}

std::vector<ReactionRecord>& reaction_records() {
  static std::vector<ReactionRecord> records;
  return records;
}

void clear_reaction_records() { reaction_records().clear(); }

namespace test {
void ResetObjectCommands() {
  pending_tween_items().clear();
  clear_reaction_records();
}
}  // namespace test

}  // namespace tovrane::script
