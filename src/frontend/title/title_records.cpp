// The title item files' records, field by field at their offsets.
#include "frontend/title/title_records.h"

#include "frontend/title/title_bytes.h"

namespace tovrane::frontend {
namespace {

using title_bytes::F32;
using title_bytes::I32;

// Takes eight bytes, x then y, which is why the loop over the source points steps by 8.
TitlePoint Point(const std::uint8_t* p) { return {I32(p), I32(p + 4)}; }
// Reads at most 31 bytes, so a name never runs into the next 32-byte field.
std::string RecordText(const std::uint8_t* p) { return title_bytes::Text(p, kTitleLayoutTextLimit); }

}  // namespace

TitleItemLayout read_title_layout(const std::uint8_t* const r) {
  TitleItemLayout layout;
  layout.id = I32(r + 0x00);
  // The state names start at 0x04, 0x24 and 0x44; the last field ends at 0x64, where the layer
  // begins.
  for (std::size_t state = 0; state < 3; ++state) layout.images[state] = RecordText(r + 0x04 + 0x20 * state);
  layout.layer = I32(r + 0x64);
  layout.flags = I32(r + 0x68);
  layout.columns = I32(r + 0x6c);
  layout.rows = I32(r + 0x70);
  layout.max_cells = I32(r + 0x74);
  layout.arrangement = I32(r + 0x78);
  layout.cell_width = I32(r + 0x7c);
  layout.cell_height = I32(r + 0x80);
  layout.step = Point(r + 0x84);
  layout.origin = Point(r + 0x8c);
  // Normal, hover and pressed points lie at 0x94, 0x9c and 0xa4, ending where the script text
  // starts.
  for (std::size_t state = 0; state < 3; ++state) layout.source[state] = Point(r + 0x94 + 8 * state);
  layout.script = RecordText(r + 0xac);
  layout.label = RecordText(r + 0xcc);
  layout.first_left = I32(r + 0xec);
  layout.first_right = I32(r + 0xf0);
  layout.seen_condition = I32(r + 0xf4);
  layout.page_condition = I32(r + 0xf8);
  // The last field read ends at 0xfc, which is the full 252 bytes.
  return layout;
}

TitleItemAnim read_title_anim(const std::uint8_t* const r) {
  TitleItemAnim anim;
  anim.id = I32(r + 0);
  anim.state_mask = I32(r + 4);
  anim.delay = F32(r + 8);
  anim.duration = F32(r + 12);
  anim.time = F32(r + 16);
  anim.type = I32(r + 20);
  anim.curve = I32(r + 24);
  anim.reverse = I32(r + 28);
  // Four floats at 32, 36, 40 and 44 fill the record up to its 48 bytes.
  for (std::size_t i = 0; i < 4; ++i) anim.params[i] = F32(r + 32 + 4 * i);
  return anim;
}

}  // namespace tovrane::frontend
