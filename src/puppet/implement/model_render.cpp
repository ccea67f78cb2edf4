#include "puppet/implement/implement.h"

namespace tovrane::puppet {

// Until the implementation takes part in its model's drawing (lights, alpha, render callback),
// the model draws as it is.
int implement_t::model_render_callback(CModel*, int, std::int32_t, std::int32_t, std::uint32_t, CFieldMap*, void*) {
  return 0;
}

}  // namespace tovrane::puppet
