// The numbering shared by widgets and appearances: every live object holds an id taken from
// one counter, so ids order objects by creation. When the last object ends, numbering starts
// again from 1.
#pragma once

#include <cstdint>

namespace menu2 {

// Counts the object as live and gives it the next id.
std::uint32_t TakeObjectId();
// Counts one object less; the last one to go resets the last id to 0.
void ReturnObjectId();

std::uint32_t LiveObjectCount();

}  // namespace menu2
