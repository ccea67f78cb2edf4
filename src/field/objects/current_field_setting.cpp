// The field objects' settings record.
#include "field/objects/current_field_setting.h"

namespace tovrane {

SFieldSetting& CurrentFieldSetting() {
  static SFieldSetting settings;
  return settings;
}

}  // namespace tovrane
