// What the game-state readers' targets share: every table, the status store and the dungeon
// state accessed for change (so each is written from what its reader made of its bytes).
#pragma once

namespace fuzz {

void ChangeEveryTable();

}  // namespace fuzz
