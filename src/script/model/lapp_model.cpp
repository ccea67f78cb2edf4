// Loading a character model, its motion groups and expressions, copying one, and its hit test.
// The animation step is in lapp_model_update.cpp.
#include "script/model/lapp_model.h"

#include <algorithm>
#include <cmath>

#include "script/model/lapp_allocator.h"
#include "script/model/lapp_model_manager.h"
#include "script/model/model_setting_json.h"
#include "tlib/sys/random.h"
#include "tlib/text/trans_code.h"

namespace tovrane::script {
namespace {

// Builds a character model from its setting file and starts its motions and expressions. Loading
// reads the settings, then the model, expressions, physics, pose and user data they name, and
// registers the model once that succeeds. Motions are kept under "group_index" names; playing a
// group loads it into that map first, and starting a motion then settles priority, fades, lip
// lists and breath before handing it to the motion manager. Expressions run in separate managers,
// one per part, so different parts can hold different expressions. Copying loads the same file
// again and replays the group and expressions.
std::string motion_name(const std::string& group, std::int32_t index) { return group + "_" + std::to_string(index); }

// Wide text of narrow text in the thread's code page.
std::u16string wide_of(const std::string& text) {
  // The array belongs to the caller and is freed with delete[] once its text is copied.
  WCHAR* const wide = TRANS_CODE::NarrowToWideArray(text.c_str());
  if (!wide) return {};
  std::u16string result(wide);
  delete[] wide;
  return result;
}

}  // namespace

// The parameter ids are looked up once here; SetupModel builds the breath entries from them.
LAppModel::LAppModel()
    : angle_x_(charmodel::get_id("ParamAngleX")),
      angle_y_(charmodel::get_id("ParamAngleY")),
      angle_z_(charmodel::get_id("ParamAngleZ")),
      body_angle_x_(charmodel::get_id("ParamBodyAngleX")),
      breath_id_(charmodel::get_id("ParamBreath")),
      eye_ball_x_(charmodel::get_id("ParamEyeBallX")),
      eye_ball_y_(charmodel::get_id("ParamEyeBallY")) {}

// Runs before the members' own destructors, so the frame and textures go first and the motions are
// stopped while the rest of the model still exists.
LAppModel::~LAppModel() {
  own_frame_.destroy();
  ReleaseTextures();
  motion_manager_.stop_all();
  expression_managers_.clear();
}

bool LAppModel::LoadModelFile(const std::u16string& path, std::int32_t texture_option) {
  // Kept for DuplicateInto, which loads the copy from the same path with the same texture option.
  source_path_ = path;
  texture_option_ = texture_option;
  const std::size_t split = path.find_last_of(u"\\/");
  // The separator stays on the folder, because file paths are made by plain joining: "a/b/m.json"
  // gives "a/b/" and "m.json". A path without a separator gives an empty folder.
  const std::u16string folder = split == std::u16string::npos ? std::u16string() : path.substr(0, split + 1);
  const std::u16string file = split == std::u16string::npos ? path : path.substr(split + 1);
  if (!LoadAssets(folder, file)) return false;
  // Registered only after a successful load, so the manager is not given a half-built model here.
  LAppModelManager::GetInstance()->Add(this);
  return true;
}

bool LAppModel::LoadAssets(const std::u16string& folder, const std::u16string& file) {
  home_folder_ = folder;
  if (debug_mode_) LAppPrintfW(u"[APP]load model setting: %s", file.c_str());
  const std::vector<std::uint8_t> bytes = ReadWholeModelFile(folder + file);
  auto settings = std::make_unique<ModelSettingJsonEx>(bytes.data(), bytes.size());
  if (!settings->IsValid()) return false;
  // The settings are moved into the model here, so the local pointer is empty afterwards.
  SetupModel(std::move(settings));
  // SetupModel returns nothing, so a failed model load shows only in this pointer.
  if (!model_) {
    LAppPrintf("Failed to LoadAssets().");
    return false;
  }
  create_renderer(1);
  SetupTextures();
  return true;
}

std::u16string LAppModel::FilePath(const std::string& relative) const {
  std::u16string path = home_folder_ + wide_of(relative);
  // Runs over the joined path, so forward slashes in the folder are changed as well as those in
  // the settings' file name.
  std::replace(path.begin(), path.end(), u'/', u'\\');
  return path;
}

void LAppModel::SetupModel(std::unique_ptr<ModelSettingJsonEx> settings) {
  // Stays set until Initialise, which uses it to tell a freshly set up model from one already
  // running.
  updating_ = true;
  initialized_ = false;
  settings_ = std::move(settings);
  const ModelSettingJsonEx& s = *settings_;

  if (const std::string file = s.GetModelFileName(); !file.empty()) {
    if (debug_mode_) LAppPrintf("[APP]create model: %s", file.c_str());
    const std::vector<std::uint8_t> bytes = ReadWholeModelFile(FilePath(file));
    load_model(bytes.data(), bytes.size());
  }

  for (int i = 0; i < s.GetExpressionCount(); ++i) {
    const std::string name = s.GetExpressionName(i);
    const std::vector<std::uint8_t> bytes = ReadWholeModelFile(FilePath(s.GetExpressionFileName(i)));
    std::shared_ptr<charmodel::Expression> expression = load_expression(bytes.data(), bytes.size(), name.c_str());
    if (!expression) continue;
    // A repeated name replaces the earlier expression, and its part is overwritten below too, so
    // the last entry in the settings counts.
    std::erase_if(expressions_, [&](const auto& entry) { return entry.first == name; });
    expressions_.emplace_back(name, std::move(expression));
    const std::int32_t part = s.GetExpressionPartsNo(i);
    // A part number outside the range falls back to part 0, which keeps the value usable as a
    // vector index.
    expression_parts_[name] = part >= 0 && part < kExpressionParts ? part : 0;
  }

  if (const std::string file = s.GetPhysicsFileName(); !file.empty()) {
    const std::vector<std::uint8_t> bytes = ReadWholeModelFile(FilePath(file));
    load_physics(bytes.data(), bytes.size());
  }
  if (const std::string file = s.GetPoseFileName(); !file.empty()) {
    const std::vector<std::uint8_t> bytes = ReadWholeModelFile(FilePath(file));
    load_pose(bytes.data(), bytes.size());
  }

  if (s.GetEyeBlinkParameterCount() > 0) eye_blink_ = std::make_unique<EyeBlinkEx>(&s);

  auto breath = std::make_unique<BreathEx>();
  breath->entries = {{angle_x_, 0.0f, 15.0f, 6.5345f, 0.5f},
                     {angle_y_, 0.0f, 8.0f, 3.5345f, 0.5f},
                     {angle_z_, 0.0f, 10.0f, 5.5345f, 0.5f},
                     {body_angle_x_, 0.0f, 4.0f, 15.5345f, 0.5f},
                     {breath_id_, 0.5f, 0.5f, 3.2345f, 0.5f}};
  breath_ = std::move(breath);

  if (const std::string file = s.GetUserDataFile(); !file.empty()) {
    const std::vector<std::uint8_t> bytes = ReadWholeModelFile(FilePath(file));
    load_user_data(bytes.data(), bytes.size());
  }

  for (int i = 0; i < s.GetEyeBlinkParameterCount(); ++i) eye_blink_ids_.push_back(s.GetEyeBlinkParameterId(i));

  if (!model_matrix_) {
    LAppPrintf("Failed to SetupModel().");
    return;
  }
  std::map<std::string, float> layout;
  if (s.GetLayoutMap(layout)) model_matrix_->setup_from_layout(layout);
  model_->save_parameters();
}

// The settings must be loaded; both callers check that. A null `name` marks a motion that is not
// kept in the map and suppresses the debug line.
std::shared_ptr<charmodel::Motion> LAppModel::LoadMotionFile(const std::string& group, std::int32_t index,
                                                             const char* name) {
  const std::u16string path = FilePath(settings_->GetMotionFileName(group, index));
  const std::vector<std::uint8_t> bytes = ReadWholeModelFile(path);
  std::shared_ptr<charmodel::Motion> motion = load_motion(bytes.data(), bytes.size(), name);
  if (motion && name && debug_mode_)
    LAppPrintfW(u"[APP]load motion: %s => [%S_%d] ", path.c_str(), group.c_str(), static_cast<int>(index));
  return motion;
}

void LAppModel::LoadMotionGroup(const std::string& group) {
  if (!settings_) return;
  for (std::int32_t i = 0; i < settings_->GetMotionCount(group); ++i) {
    const std::string name = motion_name(group, i);
    // Motions already loaded are not read again. One that failed to load is left out of the map,
    // so the next call for the group tries it again.
    if (motions_.contains(name)) continue;
    if (std::shared_ptr<charmodel::Motion> motion = LoadMotionFile(group, i, name.c_str())) motions_[name] = motion;
  }
}

void LAppModel::Initialise() {
  // Takes effect once after each setup. Without this test every new group would stop the motion
  // that is playing, and no fade between the two would be possible.
  if (!updating_) return;
  motion_manager_.stop_all();
  updating_ = false;
  initialized_ = true;
}

// A queued group leaves the base group and chain mode untouched, while any other mode replaces
// both and drops the queue. In either case a motion of the given group is started right away.
std::int32_t LAppModel::PlayMotionGroup(const std::string& group, std::int32_t mode) {
  if (mode == kMotionQueued) {
    queued_group_ = group;
  } else {
    queued_group_.clear();
    base_group_ = group;
    chain_mode_ = mode;
  }
  // Loaded before starting, so that BeginMotion finds the motion in the map instead of reading a
  // temporary one.
  LoadMotionGroup(group);
  Initialise();
  if (mode == kMotionRandom) {
    const std::int32_t count = settings_ ? settings_->GetMotionCount(group) : 0;
    // Also keeps the remainder below from dividing by zero.
    if (count == 0) return 0;
    return BeginMotion(group, crt_rand() % count, -1);
  }
  return BeginMotion(group, 0, -1);
}

// Returns 0 when nothing can start, -1 when an explicit priority is refused, and otherwise the
// motion manager's answer. A negative priority means one step above the current one.
std::int32_t LAppModel::BeginMotion(const std::string& group, std::int32_t index, std::int32_t priority) {
  if (!settings_ || !model_) return 0;
  const std::int32_t count = settings_->GetMotionCount(group);
  if (count > 0 && (index < 0 || index >= count)) return 0;  // outside its group: nothing starts
  // Taken before the new motion starts, since afterwards the manager would no longer tell whether
  // the previous one had ended.
  const bool manager_finished = motion_manager_.finished();

  // From a current priority of 1 this gives 2; from 3 it stays 3. Priority 3 skips the reservation
  // test below and is set outright.
  std::int32_t p = priority < 0 ? std::min(current_priority_ + 1, 3) : priority;
  if (p == 3) {
    motion_manager_.set_reserve_priority(3);
  } else if (!motion_manager_.reserve(p)) {
    // A caller's explicit priority can be refused. An automatic one cannot: it is set in spite of
    // the failed reservation.
    if (priority >= 0) {
      if (debug_mode_) LAppPrintf("[APP]can't start motion.");
      return -1;
    }
    motion_manager_.set_reserve_priority(p);
  }

  const std::string name = motion_name(group, index);
  std::shared_ptr<charmodel::Motion> motion;
  bool auto_delete = false;
  if (auto found = motions_.find(name); found != motions_.end()) {
    motion = found->second;
    // The kept motion object is reused, so a handler left from an earlier run must not fire for
    // this one.
    motion->set_finished_handler(nullptr);
  } else {
    if (count == 0) {
      LAppPrintf("[APP]motion[%s] is null ", group.c_str());
      return 0;
    }
    motion = LoadMotionFile(group, index, nullptr);
    if (!motion) return 0;
    // This motion is not in the map, so the manager is told to dispose of it when it ends.
    auto_delete = true;
  }

  // A negative time means the settings give none, and the motion keeps its own fade-out.
  if (const float fade_out = settings_->GetMotionFadeOutTimeValue(group, index); fade_out >= 0.0f)
    motion->set_fade_out_time(fade_out);
  // The first motion of a model starts without a fade, as there is nothing to fade from.
  float fade_in = 0.0f;
  if (!last_group_.empty()) {
    fade_in = settings_->GetMotionFadeInTimeValue(group, index);
    // A motion that ended and starts again at once loops without a fade. The same motion restarted
    // before its end still uses the settings' time.
    if (manager_finished && group == last_group_ && index == current_index_) fade_in = 0.0f;
  }
  if (fade_in >= 0.0f) {
    // The outgoing motion fades out over the same time as the new one fades in, so the two cross
    // evenly. This needs the previous group and index, which are overwritten further down.
    if (auto last = motions_.find(motion_name(last_group_, current_index_)); !last_group_.empty() && last != motions_.end())
      last->second->set_fade_out_time(fade_in);
    motion->set_fade_in_time(fade_in);
  }

  // The model has no blink object when its settings name no blink parameters, hence the test.
  if (EyeBlinkEx* blink = eye_blink()) blink->switched_on = false;
  lip_weights_.clear();
  lip_timers_.clear();
  settings_->GetMotionLipIds(group, index, lip_sync_ids_);
  // Lip sync follows the new motion: without lip ids it is switched off, even if an expression had
  // switched it on.
  lip_sync_ = !lip_sync_ids_.empty();
  settings_->GetMotionLipWeights(group, index, lip_weights_);
  settings_->GetMotionLipTimers(group, index, lip_timers_);
  // Must follow the filling of the lip ids above, as the motion receives that list here.
  motion->set_effect_ids(eye_blink_ids_, lip_sync_ids_);

  breath_weight_ = settings_->GetMotionBreathWeight(group, index);
  breath()->SetFade(false, breath_weight_, 1.0f);

  // Recorded only after the fade decisions have used the previous values.
  last_group_ = group;
  current_index_ = index;
  current_priority_ = p;
  idle_started_ = false;
  motion_time_ = 0.0f;
  if (debug_mode_) LAppPrintf("[APP]start motion: [%s_%d]", group.c_str(), static_cast<int>(index));
  return motion_manager_.start(motion, auto_delete, p);
}

std::int32_t LAppModel::BeginRandomMotion(const std::string& group, std::int32_t priority) {
  const std::int32_t count = settings_ ? settings_->GetMotionCount(group) : 0;
  // An empty group answers -1 here, whereas PlayMotionGroup answers 0 for one.
  if (count == 0) return -1;
  return BeginMotion(group, crt_rand() % count, priority);
}

// The name is remembered for its part so that a copy can replay it. An unknown name counts as part
// 0.
void LAppModel::SetExpressionByName(const std::string& name) {
  const auto found = expression_parts_.find(name);
  const std::int32_t part = found == expression_parts_.end() ? 0 : found->second;
  last_part_ = part;
  // Part 2 on an empty list grows it to three entries; the first two stay empty strings, which
  // DuplicateInto skips.
  if (part_expressions_.size() < static_cast<std::size_t>(part) + 1) part_expressions_.resize(static_cast<std::size_t>(part) + 1);
  part_expressions_[static_cast<std::size_t>(part)] = name;
  SetPartExpression(name, part);
}

void LAppModel::SetPartExpression(const std::string& name, std::int32_t part) {
  if (debug_mode_) LAppPrintf("[APP]expression: [%s]", name.c_str());
  const auto loaded = std::find_if(expressions_.begin(), expressions_.end(), [&](const auto& entry) { return entry.first == name; });
  // Also guards the settings used below: a loaded expression implies that the settings exist.
  if (loaded == expressions_.end() || part < 0 || part >= kExpressionParts) {
    LAppPrintf("[APP]expression[%s] is null ", name.c_str());
    return;
  }
  if (expression_managers_.size() < static_cast<std::size_t>(part) + 1) expression_managers_.resize(static_cast<std::size_t>(part) + 1);
  std::unique_ptr<charmodel::MotionManager>& manager = expression_managers_[static_cast<std::size_t>(part)];
  // A part's first expression creates its manager and gets a fade-in of 0, so it appears at once.
  // Later ones on that part keep their own fade time.
  if (manager) {
    manager->start(loaded->second, false, 3);
  } else {
    manager = std::make_unique<charmodel::MotionManager>();
    manager->start(loaded->second, false, 3);
    loaded->second->set_fade_in_time(0.0f);
  }
  // The lip lists of the last settings entry of that name.
  for (int i = settings_->GetExpressionCount() - 1; i >= 0; --i) {
    if (settings_->GetExpressionName(i) != name) continue;
    std::vector<const charmodel::Id*> ids;
    // The lip lists are replaced only if the expression names lip ids; otherwise those of the
    // running motion stay in force.
    if (settings_->GetExpressionLipIds(i, ids) > 0) {
      lip_sync_ids_ = std::move(ids);
      settings_->GetExpressionLipWeights(i, lip_weights_);
      settings_->GetExpressionLipTimers(i, lip_timers_);
      lip_sync_ = true;
    }
    break;
  }
}

std::string LAppModel::GetMotionMemo(const std::string& group) const {
  if (!settings_) return {};
  // An empty argument asks for the queued group, or for the base group when none is queued.
  const std::string& asked = group.empty() ? (queued_group_.empty() ? base_group_ : queued_group_) : group;
  return settings_->GetMotionMemo(asked);
}

void LAppModel::StopAllMotions() {
  motion_manager_.stop_all();
  if (stop_on_restart) stop_pending = true;
}

// Builds the matrix from model space to view space: the layout joined with the pixel placement.
// The hit test inverts this same matrix, so clicks follow the model's position, scale and
// rotation.
charmodel::Matrix44 LAppModel::PlacedModelMatrix() const {
  charmodel::Matrix44 layout;
  if (model_matrix_) layout = *model_matrix_;
  const LAppView& view = *GetLAppAllocator().view;
  // Falls back to 1280 by 720 while the view has no size, which also avoids dividing by zero.
  const float w = view.screen_width > 0.0f ? view.screen_width : 1280.0f;
  const float h = view.screen_height > 0.0f ? view.screen_height : 720.0f;
  // With a right edge of 1.6 and a width of 1280 this is 0.0025 view units per pixel.
  const float ux = 2.0f * std::fabs(view.view_matrix.screen_right()) / w;   // view units per pixel, x
  const float uy = -2.0f * std::fabs(view.view_matrix.screen_bottom()) / h;  // and y (down the screen)
  const ModelPlacement& p = placement;
  const float c = std::cos(p.rotation), s = std::sin(p.rotation);
  // scale, then rotate counter-clockwise, applied after moving the pivot to the origin
  const float a = c * p.scale_x, b = -s * p.scale_y, d = s * p.scale_x, e = c * p.scale_y;
  // The pivot is given in pixels, so it is converted and negated to bring that point to the origin
  // before scaling and turning.
  const float px = -p.pivot_x * ux, py = -p.pivot_y * uy;
  // Measured from the screen centre: with 0.0025 units per pixel, x = 640 of 1280 gives 0 and x =
  // 1280 gives 1.6. The negative y unit makes larger pixel values go down.
  const float tx = (p.x / w - 0.5f) * w * ux, ty = (p.y / h - 0.5f) * h * uy;
  // Stored column by column, with the translation in elements 12 and 13; the pivot offset passes
  // through the rotation and scale before the position is added.
  float m[16] = {a, d, 0, 0, b, e, 0, 0, 0, 0, 1, 0, a * px + b * py + tx, d * px + e * py + ty, 0, 1};
  charmodel::Matrix44 placed;
  placed.set_array(m);
  return charmodel::Matrix44::multiply(placed, layout);
}

bool LAppModel::HitAreaTest(const std::string& name, float x, float y) const {
  // A model that is even slightly transparent cannot be hit, so one that is fading does not react.
  if (opacity_ < 1.0f || !settings_) return false;
  for (int i = 0; i < settings_->GetHitAreasCount(); ++i) {
    if (settings_->GetHitAreaName(i) != name) continue;
    float model_x = 0.0f, model_y = 0.0f;
    PlacedModelMatrix().inverse().transform_point(x, y, model_x, model_y);
    // The first area with the name decides; later areas of the same name are not tried.
    return is_hit(settings_->GetHitAreaId(i), model_x, model_y);
  }
  return false;
}

bool LAppModel::hit_test(const char* area_name, float x, float y) { return HitAreaTest(area_name ? area_name : "", x, y); }

void LAppModel::motion_event_fired(const std::string& text) {
  charmodel::log_message(charmodel::LogLevel::Info, "%s is fired on LAppModel!!", text.c_str());
}

// The copy is loaded from the file again, so it shares no model data with the source, and
// placement and drag are set after that. Its motion starts at index 0 of the group, not at the
// source's current position. False means the load failed and nothing was carried over.
bool LAppModel::DuplicateInto(LAppModel& target) const {
  if (!target.LoadModelFile(source_path_, texture_option_)) return false;
  target.drag_x_ = drag_x_;
  target.drag_y_ = drag_y_;
  target.drag_scale_ = drag_scale_;
  target.placement = placement;
  target.opacity_factor = opacity_factor;
  const std::string& group = !queued_group_.empty() ? queued_group_ : base_group_;
  if (!group.empty()) {
    target.queued_group_.clear();
    target.base_group_ = group;
    // The copy uses chained mode whatever mode the source was playing in.
    target.chain_mode_ = kMotionChained;
    target.LoadMotionGroup(group);
    target.Initialise();
    target.BeginMotion(group, 0, -1);
  } else {
    // A source without a group is still a successful copy: it is logged, and the expressions are
    // applied all the same.
    LAppPrintfW(u"警告：複製したモデルにモーションがありません。%s", source_path_.c_str());
  }
  for (const std::string& name : part_expressions_)
    if (!name.empty()) target.SetExpressionByName(name);
  return true;
}

}  // namespace tovrane::script
