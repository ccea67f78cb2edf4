// The save point of the scripts and the movie commands.
#include "script/scene/entry/save_point.h"

#include "platform/kernel/strings.h"
#include "script/engine/script_engine.h"
#include "script/protocol/script_stack.h"
#include "script/save/save_game.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/text/faces.h"
#include "script/state/scene_state.h"
#include "tlib/sys/log.h"

namespace tovrane::script {

namespace {

test::SavePointImage g_save_point_image = nullptr;

std::string NameAt(const std::size_t depth) {
  const auto name = ScriptNameAt(depth);
  return name ? platform::Utf16ToUtf8(*name) : std::string();
}

std::string LabelAt(const std::size_t depth) { return ScriptLabelAt(depth).value_or(std::string()); }

// A save point belongs to the outermost script only; a called script's is refused.
bool RefuseNested() {
  const ScriptEngine* const engine = GetScriptEngine();
  const std::size_t depth = engine ? engine->stack.size() : 0;
  if (depth < 2) return false;
  DebugPrint("Save: warning. save nest(%d) \"%s\" [%s]", static_cast<int>(depth), NameAt(0).c_str(),
             LabelAt(0).c_str());
  DebugPrint("                     caller \"%s\" [%s]", NameAt(1).c_str(), LabelAt(1).c_str());
  return true;
}

}  // namespace

void mark_save_point(const std::u16string& title, const std::string& label, const bool write) {
  StorySceneState& scene = scene_state();
  if (scene.fast_forward || RefuseNested()) return;
  std::u16string stored = !title.empty() && title.front() == u'*' ? title.substr(1) : title;
  if (stored.size() > kSaveTitleUnits) stored.resize(kSaveTitleUnits);
  scene.link_choices.clear();
  scene.page_count = 0;
  // Only ever set here (the story reset sets it too): a save point with a label keeps its page
  // count as well, so a load replays it to the saved page.
  if (label.empty()) scene.save_no_label = 1;
  scene.saved_label = label;
  if (scene.flags.SaveEnable == 1) build_save_point_image(stored, label, write);
}

void abort_save_point() {
  StorySceneState& scene = scene_state();
  if (scene.fast_forward && scene.page_count < scene.replay_target) scene.page_count = scene.replay_target;
}

void build_save_point_image(const std::u16string& title, const std::string& label, const bool write) {
  if (g_save_point_image) return g_save_point_image(title, label, write);
  build_save_image(&title, label.empty() ? nullptr : &label, write, false, kRegularImage);
}

bool play_movie(const std::string&) {
  set_face(std::u16string());
  clear_objects(nullptr);
  return false;
}

namespace test {
void SetSavePointImage(const SavePointImage image) { g_save_point_image = image; }
}  // namespace test

}  // namespace tovrane::script
