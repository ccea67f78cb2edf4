// The global sprite list inside the sprite library: ISprite enters and leaves it, and the walk
// of UpdateAllSprites learns which sprites of its copy were destroyed meanwhile.
#pragma once

#include <vector>

namespace tovrane {

class ISprite;

// In construction order.
std::vector<ISprite*>& SpriteList();
void ListSprite(ISprite* sprite);
void UnlistSprite(const ISprite* sprite);

}  // namespace tovrane
