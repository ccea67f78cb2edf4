// The title's modes and pages, kept for the whole run beside its names and flags: the current
// mode (-1 none) and, per mode, the page count (-1: no paging) and the current page. Pages run
// from 1 to the count and wrap around.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovrane::frontend {

struct TitlePageState {
  std::int32_t mode = -1;
  std::vector<std::int32_t> page_max;  // by mode
  std::vector<std::int32_t> page;      // by mode
};

// The highest mode that keeps a page count and a page: a script's larger mode (up to 2^31 - 1)
// would otherwise grow the lists to gigabytes. Such a mode pages as a mode without a count.
inline constexpr std::int32_t kTitleModeLimit = 65535;

// The one state of the program (tests put it back by assigning a fresh one).
TitlePageState& title_pages();

// The page count of every mode from a file of 32-bit values (more values than modes grow the
// list); the mode becomes -1. False, changing nothing, when the file holds fewer than 4 bytes.
bool load_title_pages(const std::u16string& path);

// The count and the page of the current mode, each list grown with 0 as needed; nothing while
// the mode is below 0, nor (with a log line) while it is above kTitleModeLimit.
void set_title_page_max(std::int32_t value);
void set_title_page(std::int32_t value);
// The current mode's page; -1 while the mode is below 0 or has no page.
std::int32_t title_page();
// Steps the page by `delta` with wrap-around; nothing without a page count for the mode.
void step_title_page(std::int32_t delta);

}  // namespace tovrane::frontend
