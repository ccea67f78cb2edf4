// The field settings record of the field objects: the camera object hands its view requests to
// it, the sprite objects read its camera axis, the view input helpers change its camera. The
// dungeon keeps records of its own. Main thread only.
#pragma once

#include "fieldbase/field_setting.h"

namespace tovrane {

SFieldSetting& CurrentFieldSetting();

}  // namespace tovrane
