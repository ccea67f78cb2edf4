// The bodies of the effect test scene's script functions.
#include "field/efftest/efftest_commands.h"

#include <string>

#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"
#include "field/efftest/eff_test.h"
#include "script/bindings/script_module.h"
#include "script/scene/objects/layer_creators.h"
#include "tlib/text/trans_code.h"

namespace {

using tovrane::dunsoke::CEffTestProc;
using tovrane::dunsoke::CurrentEffTest;

// Gives scripts control over one effect test process, held in CurrentEffTest. Creation replaces
// the former process and sets up its scene; beginning then enables the process and raises it above
// the script. Capture and release do nothing without a process, while beginning and adding objects
// also need its scene main and report false otherwise.
std::u16string Wide(const char* text) { return text ? std::u16string(TRANS_CODE::utf8_to_wide(text)) : std::u16string(); }

// The current process when its scene main lives.
CEffTestProc* LiveScene() {
  CEffTestProc* const proc = CurrentEffTest();
  return proc && proc->main ? proc : nullptr;
}

}  // namespace

bool efftest_cmd_create(const char* field, const char* character) {
  const std::u16string field_name = Wide(field);
  const std::u16string character_name = Wide(character);
  // The old scene goes first: its destructor empties the shared field object list and the
  // timeline, which would strip a new scene already set up.
  efftest_cmd_release();
  auto* const proc = new CEffTestProc("EffTest", &CurrentEffTest());
  CurrentEffTest() = proc;
  // The new scene waits below the script until it begins.
  tovrane::BringProcessToTop(tovrane::FindProcess("Script"));
  if (!proc->main) {
    proc->Release();
    CurrentEffTest() = nullptr;
    return false;
  }
  // A false from Setup leaves the process current; efftest_cmd_release or the next creation
  // releases it.
  return proc->main->Setup(field_name.c_str(), character_name.c_str());
}

bool efftest_cmd_begin() {
  CEffTestProc* const proc = LiveScene();
  if (!proc) return false;
  proc->main->Begin();
  proc->alive = 1;
  proc->draw_flag = 1;
  // Being on top matters beyond the drawing order: the scene takes the player's input only there.
  tovrane::BringProcessToTop(tovrane::FindProcess(proc->name.c_str()));
  return true;
}

void efftest_cmd_set_enable(const bool enable) {
  if (CEffTestProc* const proc = CurrentEffTest()) {
    proc->alive = enable ? 1 : 0;
    proc->draw_flag = enable ? 1 : 0;
  }
}

void efftest_cmd_capture() {
  CEffTestProc* const proc = CurrentEffTest();
  if (!proc) return;
  // A step of zero brings the view target up to date without moving the character or running down
  // a one-shot.
  proc->advance(0.0);
  // The scripts run between frames: the drawing gets a scene of its own, ended before the copy.
  {
    const tovrane::scoped_scene_t scene;
    proc->draw();
  }
  const std::u16string name = u"EffTest";
  tovrane::script::create_capture_layer(&name, nullptr, 1.0f, 0);
}

void efftest_cmd_release() {
  CEffTestProc* const proc = CurrentEffTest();
  // Cleared before the release, so nothing reaches the process through the slot during its
  // teardown; its destructor then finds another value there and leaves it alone.
  CurrentEffTest() = nullptr;
  if (proc) proc->Release();
}

bool efftest_cmd_add_object(const char* file, const double x, const double y, const double z, const double sx,
                            const double sy, const double sz, const double rx, const double ry, const double rz) {
  CEffTestProc* const proc = LiveScene();
  if (!proc) return false;
  const auto f = [](const double value) { return static_cast<float>(value); };
  const std::u16string name = Wide(file);
  return proc->main->AddObject(name.c_str(), D3DXVECTOR3(f(x), f(y), f(z)), D3DXVECTOR3(f(sx), f(sy), f(sz)), f(rx),
                               f(ry), f(rz));
}

namespace tovrane::dunsoke {

void install_effect_test_scene() { script::add_binding_family(tolua_efftest_open); }

}  // namespace tovrane::dunsoke
