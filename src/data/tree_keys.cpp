// The shared tree member names, made before the program starts.
#include "data/tree_keys.h"

namespace tovrane::data {

namespace backup_key {
// Defines the shared member names, grouped in one namespace for each kind of tree. The included
// header declares them extern, and that gives these const objects external linkage; without it
// they would be local to this source file and their users would not link. The text is the key
// itself, so a changed spelling no longer finds members saved under the old one.
const string_t seeds{"seeds"};
const string_t stratum{"stratum"};
const string_t units{"units"};
const string_t lowers{"lowers"};
const string_t turn{"turn"};
const string_t general{"general"};
const string_t gacnd{"gacnd"};
const string_t radar{"radar"};
const string_t result{"result"};
const string_t rlocate{"rlocate"};
const string_t ritem{"ritem"};
const string_t rtrap{"rtrap"};
const string_t racqs{"racqs"};
const string_t rbomb{"rbomb"};
const string_t renemy{"renemy"};
const string_t alert{"alert"};
const string_t anacoustic{"anacoustic"};
const string_t loss{"loss"};
const string_t dkfh{"dkfh"};
const string_t stw{"stw"};
const string_t hi{"hi"};
const string_t reloc{"reloc"};
const string_t lyki{"lyki"};
const string_t lyriki{"lyriki"};
}  // namespace backup_key

namespace floor_key {
// Some names, such as "seeds" and "general", also stand in backup_key. They are separate objects
// with equal text, so a change to one leaves the other as it was.
const string_t type{"type"};
const string_t x{"x"};
const string_t z{"z"};
const string_t name{"name"};
const string_t rank{"rank"};
const string_t ver{"ver"};
const string_t unit{"unit"};
const string_t race{"race"};
const string_t dir{"dir"};
const string_t seeds{"seeds"};
const string_t no{"no"};
const string_t ext{"ext"};
const string_t item{"item"};
const string_t npc{"npc"};
const string_t rem{"rem"};
const string_t general{"general"};
const string_t valet{"valet"};
const string_t hug2{"hug2"};
}  // namespace floor_key

namespace marker_key {
const string_t marker{"marker"};
}  // namespace marker_key

namespace unit_ai_key {
const string_t pc{"pc"};
const string_t ai{"ai"};
}  // namespace unit_ai_key

}  // namespace tovrane::data
