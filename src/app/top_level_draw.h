// The top-level draw list: entries {function, object} that the frame loop calls after
// everything else is drawn (the camp's top-level drawers register here). Removal only clears
// an entry's function; the frame loop unlinks such entries on its next walk, so an entry may be
// removed from inside its own call. Main thread only.
#pragma once

namespace tovrane {

using TopLevelDrawFunction = void (*)(void* object);

// Appends an entry.
void AddTopLevelDraw(TopLevelDrawFunction function, void* object);
// Marks the entry registered with that function and object for removal; false when there is
// no such entry.
bool RemoveTopLevelDraw(TopLevelDrawFunction function, const void* object);
// The frame loop's walk from the head: calls every entry with a function and unlinks (frees)
// every entry without one.
void DrawTopLevelList();
// True when the list holds no entry at all (marked entries included).
bool TopLevelDrawListEmpty();

}  // namespace tovrane
