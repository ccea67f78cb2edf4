// The footer's side of the suppression list.
#include "battle/presentation/actor/footer.h"

namespace tovrane::Interface {

std::vector<std::weak_ptr<const void>>& suppression_tokens() {
  static std::vector<std::weak_ptr<const void>> tokens;
  return tokens;
}

void footer_t::suppress() {
  suppressed = true;
  drawer_shown = false;
}

void footer_t::update() {
  if (!suppressed) return;
  std::vector<std::weak_ptr<const void>>& tokens = suppression_tokens();
  while (!tokens.empty() && tokens.back().expired()) tokens.pop_back();
  // After the trim a non-empty list ends in a live token, so the drawer stays hidden. Expired
  // tokens beneath that one remain listed until it goes too.
  if (!tokens.empty()) return;
  suppressed = false;
  drawer_shown = true;
}

}  // namespace tovrane::Interface
