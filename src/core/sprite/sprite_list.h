// The global sprite list inside the sprite library: ISprite enters and leaves it, and the walk
// of UpdateAllSprites learns which sprites of its copy were destroyed meanwhile.
#pragma once

#include <list>

namespace tovrane {

class ISprite;

std::list<ISprite*>& SpriteList();
// Called by the destructor: a walk in progress passes this sprite over.
void NoteSpriteGone(const ISprite* sprite);

}  // namespace tovrane
