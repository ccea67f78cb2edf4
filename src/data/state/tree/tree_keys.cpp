// The game-state tree's member names, made before the program starts.
#include "data/state/tree/tree_keys.h"

namespace tovrane::data::state_key {

// Defines the names under which the tree's writer stores each member and its reader finds it
// again. Both use the same objects, so the two sides cannot drift apart, but changing a text makes
// that member of existing saves read as missing.
const string_t inf{"inf"};
const string_t ivalue{"ivalue"};
const string_t fvalue{"fvalue"};
const string_t svalue{"svalue"};
const string_t pc{"pc"};
const string_t exist{"exist"};
const string_t dvalet{"dvalet"};
const string_t avalet{"avalet"};
const string_t cvalet{"cvalet"};
const string_t vyriki{"vyriki"};
const string_t ryriki{"ryriki"};
const string_t rdrp{"rdrp"};
const string_t items{"items"};
// The spelling is part of the saved form and has to stay as it is.
const string_t strage{"strage"};
const string_t delivery{"delivery"};
const string_t notimport{"notimport"};
const string_t build{"build"};
const string_t shortcut{"shortcut"};
const string_t kill{"kill"};
const string_t bexp{"bexp"};
const string_t status{"status"};
const string_t dungeon{"dungeon"};
const string_t dung2{"dung2"};
const string_t result{"result"};
const string_t battle{"battle"};

}  // namespace tovrane::data::state_key
