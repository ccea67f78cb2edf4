// Save titles are display texts: ruby and colour mark-up is taken out before a title is shown
// as plain text.
#pragma once

#include <string>
#include <string_view>

namespace tovrane::script {

// Ruby "{base/reading}" becomes its base text, then colour codes "[...]" are dropped, then every
// CR and LF. Mark-up that is never closed stays as it is.
std::u16string strip_save_title_markup(std::u16string_view text);

}  // namespace tovrane::script
