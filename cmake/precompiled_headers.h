// The headers most sources of the engine read: the common standard headers, the platform layer's
// basic types and the Direct3D types and maths. The build parses them once into a precompiled
// header and puts it before each source (cmake/Libraries.cmake); the clang check precompiles the
// same list (scripts/clang_check.sh). Only what most sources read belongs here: every source pays
// for loading the whole header (nlohmann-json alone costs more to load than it saves). Sources
// still include what they use: a build with -DZERIN_PRECOMPILED_HEADERS=OFF must compile too.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/kernel/types.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"
