// The field's texture size divisor.
#include "fieldbase/size_divisor.h"

#include <algorithm>
#include <cstdint>

#include "app/settings/settings_values.h"

namespace tovrane {

UINT FieldSizeDivisor() {
  const std::int32_t reduce = std::clamp<std::int32_t>(Settings().FieldReduce, 0, 31);
  return UINT{1} << reduce;
}

}  // namespace tovrane
