// The build-up lists' flags, shared by the list that owns each one and the panels that ask
// whether a build-up list is open. Main thread only.
#pragma once

#include <memory>
#include <vector>

namespace tovrane::camp {

// The build-up lists' flags, newest last: the command menu appends one (true) each time it opens
// the build-up list; a flag lives as long as that list's plug-in.
std::vector<std::weak_ptr<bool>>& buildup_flag_list();

}  // namespace tovrane::camp
