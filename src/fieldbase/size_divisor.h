// The divisor of texture sizes that the "FieldReduce" setting chooses for the field's and the
// effects' loads and render targets.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace tovrane {

// 2 to the power of the "FieldReduce" setting, at least 1.
UINT FieldSizeDivisor();

}  // namespace tovrane
