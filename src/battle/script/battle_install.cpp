// The battle's start-up wiring of its script functions.
#include "battle/script/battle_install.h"

#include "battle/script/battle_commands.h"
#include "battle/script/party_commands.h"
#include "script/bindings/script_module.h"

namespace tovrane::battle {

void install_battle_script_functions() {
  script::add_binding_family(tolua_battle_open);
  script::add_binding_family(tolua_party_open);
}

}  // namespace tovrane::battle
