// The registry's hover balloon: a request that turns into a shown balloon after "BalloonTime",
// and is dropped by any change of the registry before or while it shows.
#include "app/settings/settings_values.h"
#include "device/d3d/shell_globals.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2/base/global_lock.h"
#include "gui/menu2/resources/shared_font.h"
#include "gui/menu2/widgets/widgets.h"

namespace menu2 {
namespace {

// Ids run from 1 upward and skip 0 when the counter wraps, so 0xFFFFFFFF is followed by 1.
// ShowBalloon returns 0 for a refused request and shown_balloon_id holds 0 while nothing shows, so
// 0 must stay free.
std::uint32_t NextBalloonId() {
  static std::uint32_t last = 0;
  if (++last == 0) last = 1;
  return last;
}

balloon_ptr MakeBalloon(const std::u16string& text, const balloon_style_t& style, const long x, const long y) {
  const font_desc_t desc{tovrane::ShellGlobals().StandardTextHeight, style.font_role, 0, 1, 0, 0};
  const FontDescription font = SharedFontDescription(desc);
  std::uint32_t flags = style.plain ? 0 : kBalloonBreakAtLineEndsOnly;
  if (style.placement == 1) flags |= kBalloonTailTop;
  else if (style.placement == 2) flags |= kBalloonTailBottom;
  const divisor_holder_t divisor(true);
  return balloon_ptr(CBalloon::Create(static_cast<int>(x), static_cast<int>(y), text.c_str(), &font, flags));
}

}  // namespace

std::uint32_t CWidgets::ShowBalloon(const std::u16string& text, const float position[2],
                                    const balloon_style_t& style) {
  const global_lock_scope_t lock;
  // The old request and balloon go before the checks below, so a call with empty text or with
  // balloons switched off still clears what was there.
  CloseBalloon();
  const tovrane::SettingsRecord& settings = tovrane::Settings();
  if (!settings.BalloonEnable || text.empty()) return 0;
  auto request = std::make_unique<balloon_request_t>();
  request->id = NextBalloonId();
  // Text and style are captured by value because the factory runs later, from TimeBalloon, when
  // the caller's references may no longer be valid.
  request->factory = [text, style](const long x, const long y) { return MakeBalloon(text, style, x, y); };
  request->position[0] = position[0];
  request->position[1] = position[1];
  // The setting is in milliseconds and the delay in seconds: 500 gives 0.5. A negative setting
  // counts as 0, which is due at the next TimeBalloon.
  request->delay = settings.BalloonTime < 0 ? 0.0 : settings.BalloonTime / 1000.0;
  const std::uint32_t id = request->id;
  balloon_request = std::move(request);
  // From here on, TimeBalloon compares this stamp with change_counter to notice that the registry
  // has changed.
  balloon_change_stamp = change_counter;
  return id;
}

void CWidgets::CloseBalloon() {
  const global_lock_scope_t lock;
  balloon_request.reset();
  shown_balloon.reset();
  shown_balloon_id = 0;
}

void CWidgets::TimeBalloon(const double seconds) {
  const bool enabled = tovrane::Settings().BalloonEnable != 0;
  if (balloon_request) {
    balloon_request->delay -= seconds;
    if (balloon_request->delay <= 0) {
      if (enabled) {
        // Adding a half before the truncating cast rounds a positive position to the nearest
        // pixel: 10.6 becomes 11 and 10.4 becomes 10.
        const long x = static_cast<long>(balloon_request->position[0] + 0.5f);
        const long y = static_cast<long>(balloon_request->position[1] + 0.5f);
        shown_balloon = balloon_request->factory(x, y);
        if (shown_balloon) shown_balloon->flags |= kBalloonOwnerDrawn;
      } else {
        shown_balloon.reset();
      }
      // The balloon takes over the id that ShowBalloon returned. If the factory gave nothing, the
      // id goes back to 0.
      shown_balloon_id = shown_balloon ? balloon_request->id : 0;
      balloon_request.reset();
      balloon_change_stamp = change_counter;
    }
  }
  // This also runs while the delay is still counting, so a waiting request is dropped in the same
  // way as a shown balloon, and switching the setting off removes either one.
  if ((balloon_request || shown_balloon) && (change_counter != balloon_change_stamp || !enabled)) {
    balloon_change_stamp = change_counter;
    balloon_request.reset();
    shown_balloon.reset();
    shown_balloon_id = 0;
  }
}

}  // namespace menu2
