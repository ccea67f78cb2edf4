// The game-state reset. The persistent tables it empties are not built yet, so for now it
// has nothing to throw away.
#include "data/state/game_data_reset.h"

namespace tovrane::data {

void discard_game_data() {}

}  // namespace tovrane::data
