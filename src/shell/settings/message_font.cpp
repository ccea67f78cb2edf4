/*
 * Builds the message font record from a stored LOGFONTW and the language's own font: face and
 * weight come from the stored one, the scale from the language. The flags tell how the two relate,
 * and the story engine is notified last, when the record is complete.
 */
#include "shell/settings/message_font.h"

#include <cstring>
#include <string_view>

#include "app/message_font.h"
#include "app/settings/settings_values.h"
#include "tlib/fonts/font_sets.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::shell {
namespace {
constexpr std::uint32_t kKindWeightChanged = 3;
constexpr std::uint32_t kKindLanguageFace = 4;
constexpr std::uint32_t kKindOtherFace = 0;
static_assert(sizeof(LOGFONTW) == 92, "\"MessageFont\" stores a 92-byte LOGFONTW");

std::u16string_view FontFaceOf(const LOGFONTW& font) {
  // Bounded by LF_FACESIZE, as a stored name may fill the array without a terminator.
  std::size_t length = 0;
  while (length < LF_FACESIZE && font.lfFaceName[length]) ++length;
  return {font.lfFaceName, length};
}
}  // namespace

void LoadMessageFont() {
  FontDescription& record = MessageFontRecord();
  const FontDescription& language = GetMessageFont()->fonts[0];
  LOGFONTW stored{};
  DWORD size = 0;
  // A value of any other size counts as absent.
  if (!RegReadValue(kMainSection, u"MessageFont", &stored, sizeof stored, 0, &size) || size != sizeof stored) {
    record = language;
  } else {
    record.logfont = stored;
    record.logfont.lfHeight = 0;
    record.logfont.lfWidth = 0;
    record.scale = language.scale;
    if (stored.lfWeight != language.logfont.lfWeight) {
      record.flags = kKindWeightChanged;
    } else {
      record.flags = GetMonostepFontSet().contains(FontFaceOf(stored)) ? kKindLanguageFace : kKindOtherFace;
      if (record.flags == kKindLanguageFace && (language.flags & 3) != 0) record.flags = kKindWeightChanged;
    }
  }
  NotifyMessageFontChanged();
}

}  // namespace tovrane::shell
