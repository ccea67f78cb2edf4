// The program's identity as its settings, folders and log name use it.
#pragma once

#include "platform/kernel/types.h"

// The maker's folder under Documents and in the registry path.
inline constexpr const WCHAR* MakerFolder = u"HalvicorWorks";
// The product identifier: the log's name, the registry key, the user folder.
inline constexpr const WCHAR* ProductIdentifier = u"zerin_1";
