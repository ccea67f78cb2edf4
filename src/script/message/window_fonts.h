// The current message window's fonts and the small cache of fonts the message log draws with:
// fonts are found by an equal description, and a trim keeps the four used last. Main thread.
#pragma once

#include <memory>

#include "tlib/fonts/font_description.h"

class D3DFont;

namespace tovrane::script {

using FontRef = std::shared_ptr<D3DFont>;

// Makes the current window's font from the default description at height P when it has none.
bool window_font_ensure();
// Makes the current window's font again (the old one stays when that fails); when the window
// follows the default, copies the font's description (or the default) into `font_desc`.
void window_font_refresh();

// Flags, height (0 in `a` stands for the current window font's height), weight, italic,
// underline and strike-out, then the face names as text.
bool font_desc_equal(const FontDescription& a, const FontDescription& b);
// A cached font of an equal description (its last use now), else the current window font when
// equal, else null.
FontRef font_cache_find(const FontDescription& desc);
// Adds a font, stamped now.
void font_cache_add(const FontRef& font);
// Drops the fonts used least recently while 5 or more are cached.
void font_cache_trim();
void font_cache_clear();
std::size_t font_cache_size();

}  // namespace tovrane::script
