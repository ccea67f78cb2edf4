// Shared fonts by role and variant.
#include "gui/menu2/resources/shared_font.h"

#include "tlib/releaser.h"
#include "tlib/fonts/font_sets.h"
#include "tlib/language/localize.h"
#include "tlib/sys/locks.h"

namespace menu2 {
namespace {

// The traditional role's set is the toolkit's own, built once.
const FontSet* TraditionalFontSet() {
  // Built at the first call from the language information of that moment; a later change of
  // language does not alter the set.
  static const FontSet set = FontSetFromRole(get_localize_info().charset, kPitchRomanVariable,
                                             kProportionalSetFlags, get_localize_info().traditional_fonts());
  return &set;
}

const FontSet* FontSetOfRole(const std::int32_t role) {
  switch (role) {
    case 6: return GetMessageFont();
    case 7: return GetInterfaceFont();
    case 8: return GetInterfaceTextFont();
    case 0: return GetProportionalFontSet();
    case 2: return GetCondensedFontSet();
    case 3: return TraditionalFontSet();
    case 4: return GetMonospaceFontSet();
    case 5:
    case 9: return GetConsoleFontSet();
    default: return GetArialFontSet();
  }
}

}  // namespace

FontDescription SharedFontDescription(const font_desc_t& desc) {
  // The bold flag picks within a pair and the anti-alias flag picks the pair: both set give 1,
  // neither gives 2, bold alone gives 3.
  const int variant = (desc.variant_a ? 0 : 2) + (desc.variant_b ? 1 : 0);
  FontDescription d = FontSetOfRole(desc.role)->fonts[variant];
  d.logfont.lfHeight = desc.height;
  // The set's low two bits survive and a request can add to them but not clear them: set flags 0x6
  // with a request of 0x10 give 0x12.
  d.flags = (d.flags & 0x3u) | desc.flags;
  return d;
}

void get_shared_font(font_ptr& out, const font_desc_t& desc) {
  const scoped_lock_t lock(D3DFont::Lock());
  FontDescription d = SharedFontDescription(desc);
  D3DFont* font = nullptr;
  const HRESULT hr = D3DFont::CreateShared(&font, d, desc.texture_size);
  if (hr >= 0 && font) {
    // The caller's pointer is written only on success; after a failure it still holds what it held
    // before.
    out = font_ptr(font, smart_ptr::releaser_t{});
  } else if (font) {
    // A font handed back along with a failure code has no owner yet, so its reference is dropped
    // here.
    font->Release();
  }
}

}  // namespace menu2
