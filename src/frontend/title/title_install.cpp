// The title's start-up wiring.
#include "frontend/title/title_install.h"

#include "frontend/title/title_commands.h"
#include "frontend/title/title_flags.h"
#include "script/bindings/script_module.h"
#include "script/scene/scene_hooks.h"

namespace tovrane::frontend {
namespace {

// A picture, motion or expression the story shows: its name is seen, and the flags are saved.
void MarkShownName(const std::string& name) { SetMeFlag(name, true); }

}  // namespace

void install_title() {
  script::add_binding_family(tolua_title_open);
  script::scene_hooks().set_me_flag = MarkShownName;
}

}  // namespace tovrane::frontend
