// The HRESULT of the exception being handled, for the conversion and language code that
// turn failures into result values. Call only inside a catch block.
#pragma once

#include "platform/kernel/types.h"

namespace TRANS_CODE {
HRESULT CurrentExceptionHResult();
}
