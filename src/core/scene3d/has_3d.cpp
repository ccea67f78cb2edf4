// The 3D part's entry points for the scene core; no 3D part draws yet.
#include "core/scene3d/has_3d.h"

namespace tovrane::core {

void has_3d_t::attach(core_t& /*core*/) {}

void has_3d_t::draw(const std::function<void()>& /*before*/, const std::function<void(LAYER)>& /*after*/) {}

}  // namespace tovrane::core
