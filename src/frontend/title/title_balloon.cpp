// The title's hover balloon. Until the item drawing opens balloons there is none to close.
#include "frontend/title/title_balloon.h"

namespace tovrane::frontend {

void close_title_balloon() {}

}  // namespace tovrane::frontend
