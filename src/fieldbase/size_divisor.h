// The divisors of texture sizes that the "FieldReduce" setting chooses for the field's and the
// effects' loads and render targets, and the "CharReduce" setting for the field's sprites.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace tovrane {

// 2 to the power of the "FieldReduce" setting, at least 1.
UINT FieldSizeDivisor();
// 2 to the power of the "CharReduce" setting, at least 1.
UINT CharSizeDivisor();

}  // namespace tovrane
