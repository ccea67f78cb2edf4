// A staff roll's file, timing and drawing.
#include "frontend/staff_roll/staff_roll.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "device/sound/music_player.h"
#include "platform/kernel/codepage.h"
#include "platform/windows/messages.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/files/zip.h"
#include "tlib/fonts/font_sets.h"
#include "tlib/sys/log.h"

namespace tovrane::frontend {
namespace {

// Turns a data file of fixed-size records into text lines and pictures with start and end times,
// and draws those due at the current roll time. The constructor makes the fonts, whose line
// heights read_records needs to turn heights into times; items then wait in pending queues until
// draw moves them to the active ones. Times are in milliseconds from the roll's creation, read
// from a clock shared by all rolls. That clock follows the music while it plays and is carried on
// by advance_staff_roll_clock otherwise.
constexpr int kDataFileKind = 4, kPictureFileKind = 17;
// Stands for "no end yet": a fixed picture without a closing record keeps it, and so does a roll
// without a last space, which then never reports itself finished.
constexpr double kLargest = std::numeric_limits<double>::max();
// Unscaled heights of the five fonts and the glyph texture size of each.
constexpr std::array<int, kStaffFontCount> kFontHeights = {60, 48, 28, 20, 16};
constexpr std::array<int, kStaffFontCount> kGlyphSizes = {256, 256, 256, 128, 128};
constexpr D3DCOLOR kShadowColour = 0xFF808080u;

// Record types. 10 to 14 are text lines, one type for each font (12 is font 2, 28 high); 20 to 22
// are rising pictures, 23 to 25 fixed ones, and 26 ends a fixed one.
constexpr std::int32_t kStart = 0, kDuration = 1, kFirstLine = 10, kLastLine = 14, kFirstPicture = 20,
                       kLastScrolling = 22, kLastPicture = 25, kFixedEnd = 26, kSpace = 100, kLastSpace = 101;

struct MusicClock {
  std::function<std::uint32_t()> replaced;
  double last_ms = 0.0;  // the last time read, carried on while no music plays
};
MusicClock& Clock() {
  static MusicClock clock;
  return clock;
}

bool MusicPlays() { return MusicWindow() != nullptr && MusicIsPlaying(); }

// Little-endian, put together byte by byte so that the data needs no alignment: 10 27 00 00 gives
// 10000. Each byte is widened to unsigned first, so that shifting the top one cannot overflow a
// signed int.
std::int32_t ReadI32(const std::uint8_t* bytes) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                   static_cast<std::uint32_t>(bytes[2]) << 16 |
                                   static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Text in the thread's code page as wide text; empty when it cannot be converted.
std::u16string WideOf(const std::string& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // The first call only counts the units and the second fills them. With an explicit length no
  // terminator is counted, so the string gets exactly the text.
  const int units = MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), length, wide.data(), units);
  return wide;
}

// An empty result means no path could be built; LoadPicture then gives null and a closing record
// matches nothing.
std::u16string PicturePath(const std::string& name) {
  const std::u16string wide = WideOf(name);
  const LPCWSTR built = CreateFileName(ResourceFileNames, kPictureFileKind, wide.c_str());
  return built ? std::u16string(built) : std::u16string();
}

// The loaded picture, or null when the file cannot be read or is no picture.
TextureHandle LoadPicture(const std::u16string& path) {
  if (path.empty()) return nullptr;
  D3DTexture* texture = nullptr;
  if (FAILED(D3D_LoadTexture(path.c_str(), &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED))) return nullptr;
  TextureHandle handle(texture);
  if (!handle || !handle->texture || handle->image_width == 0 || handle->image_height == 0) return nullptr;
  return handle;
}

FontHandle MakeFont(const double scale, const int index) {
  const FontSet* const set = GetInterfaceFont();
  if (!set) return nullptr;
  FontDescription description = set->fonts[0];
  // The interface font's description is copied and only its height changed: at scale 1.5 font 2
  // becomes 42 high.
  description.logfont.lfHeight = static_cast<LONG>(std::trunc(scale * kFontHeights[static_cast<std::size_t>(index)]));
  D3DFont* font = nullptr;
  const HRESULT result = D3DFont::CreateShared(&font, description, kGlyphSizes[static_cast<std::size_t>(index)]);
  FontHandle handle(font);
  if (FAILED(result)) return nullptr;
  return handle;
}

// Items become due in file order and expire from the front: both walks stop at the first item
// that is not yet due.
template <class Item>
void Advance(std::deque<Item>& pending, std::deque<Item>& active, const double t) {
  // After a jump in time an item may be due and over at once; it then passes through the active
  // queue and is dropped below without being drawn. Dropped items do not come back if the time
  // goes backwards.
  while (!pending.empty() && pending.front().start_time <= t) {
    active.push_back(std::move(pending.front()));
    pending.pop_front();
  }
  while (!active.empty() && active.front().end_time <= t) active.pop_front();
}

// Where a rising item is at roll time t, measured from the content area's top: the bottom edge
// (H) at its start, one screen height above the top (-H) at its end.
double RisingY(const double t, const double start, const double end, const double screen_height) {
  // With a height of 720 the result runs from 720 at the start through 0 halfway to -720 at the
  // end. Equal times would divide by zero, so draw skips such items first.
  return (t - end) / (start - end) * 2.0 * screen_height - screen_height;
}

// A line's left edge by its alignment letter; another letter is logged and leaves it at 0.
LONG LineX(const char align, const LONG width, const RECT& area, const LONG margin) {
  if (align == 'C') return area.left + (area.right - area.left - width) / 2;
  if (align == 'L') return area.left + margin;
  if (align == 'R') return area.right - width - margin;
  LogPrintfA("font pos err(%c)", align);
  return 0;
}

// A picture's left edge by its type: centred, at a margin, or at an edge of the content area.
LONG PictureX(const std::int32_t type, const LONG width, const RECT& area, const LONG margin) {
  // Types 20 and 23 take the default and are centred. The width must already be scaled, or
  // right-aligned and centred pictures would be misplaced.
  switch (type) {
    case 21: return area.left + margin;
    case 22: return area.right - width - margin;
    case 24: return area.left;
    case 25: return area.right - width;
    default: return area.left + (area.right - width - area.left) / 2;
  }
}

// Opacity of a fixed picture from 0 to 255. With a fade-in of 1000 ms, 250 ms after the start
// gives 63.75, cut to 63. The fade-in wins where both fades overlap. A picture past its end may
// still wait in the active queue behind a longer-lived one; its negative value is clamped to 0, so
// it is invisible.
std::uint32_t FixedAlpha(const StaffPicture& picture, const double t) {
  double alpha = 255.0;
  if (t - picture.start_time < picture.fade_in)
    alpha = 255.0 * (t - picture.start_time) / picture.fade_in;
  else if (picture.end_time - t < picture.fade_out)
    alpha = 255.0 * (picture.end_time - t) / picture.fade_out;
  return static_cast<std::uint32_t>(std::clamp(std::trunc(alpha), 0.0, 255.0));
}

}  // namespace

// Layout: type at byte 0, value at 4, alignment letter at 8, text from 9. The text ends at its
// first zero byte or, without one, at kStaffTextSize, so a full field needs no terminator. The
// caller must supply a whole record.
StaffRecord read_staff_record(const std::uint8_t* const bytes) {
  StaffRecord record;
  record.type = ReadI32(bytes);
  record.value = ReadI32(bytes + 4);
  record.align = static_cast<char>(bytes[8]);
  const char* const text = reinterpret_cast<const char*>(bytes + 9);
  record.text.assign(text, std::find(text, text + kStaffTextSize, '\0'));
  return record;
}

// Notes the clock at creation as the roll's zero. A font that cannot be made stays null: its lines
// are still timed but not drawn.
CStaffRoll::CStaffRoll() : music_start(staff_roll_music_ms()), end_time(kLargest) {
  const double scale = ShellState().screen_scale;
  for (int i = 0; i < kStaffFontCount; ++i) {
    fonts[static_cast<std::size_t>(i)] = MakeFont(scale, i);
    if (const FontHandle& font = fonts[static_cast<std::size_t>(i)])
      line_heights[static_cast<std::size_t>(i)] = font->Shared()->line_height;
  }
}

bool CStaffRoll::read_file(const std::u16string& name) {
  const LPCWSTR built = CreateFileName(ResourceFileNames, kDataFileKind, name.c_str());
  DWORD size = 0;
  const LocalBlock file(built && *built ? LoadDataFile(built, &size, 0) : nullptr);
  if (!file) size = 0;
  // Only whole records are accepted, at least one and at most kStaffRecordLimit. A file that could
  // not be loaded has size 0 here and fails the same test.
  if (size == 0 || size % kStaffRecordSize != 0 || size / kStaffRecordSize > kStaffRecordLimit) {
    LogPrintfA("SSRData load error(size:%lu %lu)", static_cast<unsigned long>(size),
               static_cast<unsigned long>(kStaffRecordSize));
    return false;
  }
  read_records(file.get(), size / kStaffRecordSize);
  return true;
}

// Works in two passes, because an item's time depends on its share of the total height, which is
// known only after all heights are added. Items are queued in file order, the order in which
// Advance expects them to become due.
void CStaffRoll::read_records(const std::uint8_t* const bytes, const std::size_t count) {
  std::vector<StaffRecord> records;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) records.push_back(read_staff_record(bytes + i * kStaffRecordSize));

  const double scale = ShellState().screen_scale;
  const RECT area = ShellGlobals().ScreenRect;
  const double screen_height = area.bottom - area.top;
  const auto margin = static_cast<LONG>(std::trunc(scale * 10.0));

  // The total height the lines and spaces take, up to the closing record.
  double total = 0.0;
  for (const StaffRecord& r : records) {
    if (r.type >= kFirstLine && r.type <= kLastLine)
      total += line_heights[static_cast<std::size_t>(r.type - kFirstLine)];
    if (r.type == kSpace || r.type == kLastSpace) total += r.value * scale;
    if (r.type == kLastSpace) break;
  }

  double start = 0.0, duration = 0.0, height = 0.0;
  // The roll time at which a running height reaches the bottom edge. With no height at all
  // nothing scrolls: everything is due at the start.
  const auto time_at = [&](const double h) { return total != 0.0 ? start + duration * h / total : start; };
  // time_at reads start and duration as they stand at the call, so their records must precede the
  // items they time. With start 0, duration 60000 and total 6000, a line at height 1200 is due at
  // 12000; on a screen 720 high it ends at height 2640, so at 26400.
  for (const StaffRecord& r : records) {
    if (r.type == kStart) {
      // The file gives a position in the music; subtracting music_start makes it roll time.
      start = static_cast<double>(r.value) - music_start;
    } else if (r.type == kDuration) {
      duration = r.value;
      // The roll was created after its scrolling should have begun. The lost time comes off the
      // duration, so the end keeps its place in the music: value 5000, music_start 7000 and
      // duration 60000 give start 0 and duration 58000.
      if (start < 0.0) {
        duration += start;
        start = 0.0;
      }
    } else if (r.type >= kFirstLine && r.type <= kLastLine) {
      StaffText text;
      text.font = r.type - kFirstLine;
      text.start_time = time_at(height);
      // Two screen heights of travel, matching RisingY, so every line moves at the same speed of
      // total height over duration.
      text.end_time = time_at(height + 2.0 * screen_height);
      text.text = WideOf(r.text);
      if (D3DFont* const font = fonts[static_cast<std::size_t>(text.font)].get()) {
        SIZE size{};
        const WCHAR* const begin = text.text.data();
        D3DFont::MeasureSegments(*font->Shared(), &size, begin, begin + text.text.size(), font->DrawFlags(), nullptr,
                                 font->user_icon);
        text.x = LineX(r.align, size.cx, area, margin);
      }
      height += line_heights[static_cast<std::size_t>(text.font)];
      pending_texts.push_back(std::move(text));
    } else if (r.type >= kFirstPicture && r.type <= kLastPicture) {
      StaffPicture picture;
      picture.path = PicturePath(r.text);
      picture.texture = LoadPicture(picture.path);
      // A missing picture is left out and the rest of the roll still plays; it takes no height, so
      // no other time shifts.
      if (!picture.texture) {
        LogPrintfA("staffroll visual load error(%s)", r.text.c_str());
        continue;
      }
      picture.type = r.type;
      picture.x = PictureX(r.type, static_cast<LONG>(std::trunc(picture.texture->image_width * scale)), area, margin);
      picture.start_time = time_at(height);
      if (r.type <= kLastScrolling) {
        picture.end_time = time_at(height + 2.0 * screen_height);
      } else {
        // Until a closing record names it, a fixed picture stays to the end of the roll.
        picture.end_time = kLargest;
        picture.fade_in = r.value;
      }
      pending_pictures.push_back(std::move(picture));
    } else if (r.type == kFixedEnd) {
      const std::u16string path = PicturePath(r.text);
      // Takes the first picture of that path still without an end, so a picture shown twice is
      // closed by two records in turn. All of them are still pending, since only draw activates
      // items.
      const auto fixed = std::find_if(pending_pictures.begin(), pending_pictures.end(), [&](const StaffPicture& p) {
        return p.type > kLastScrolling && p.end_time == kLargest && !path.empty() && p.path == path;
      });
      if (fixed != pending_pictures.end()) {
        fixed->end_time = time_at(height);
        fixed->fade_out = r.value;
      }
    } else if (r.type == kSpace) {
      height += r.value * scale;
    } else if (r.type == kLastSpace) {
      height += r.value * scale;
      // Both passes add the same terms in the same order, so an exact comparison holds for the
      // first closing record. A second one that adds height is logged and leaves end_time alone.
      if (height != total) LogPrintfA("font time error(%f - %f)", height, total);
      else end_time = total != 0.0 ? start + duration * height / total : start + duration;
    } else {
      LogPrintfA("EndingData Error!");
    }
  }
}

// Draws the roll at its present time and returns whether that time has passed end_time. The
// offset, which CStaffProcess::advance raises, is how fast-forward runs ahead of the music.
bool CStaffRoll::draw(const D3DCOLOR text_colour) {
  double t = static_cast<double>(staff_roll_music_ms()) - music_start + offset;
  const bool finished = t > end_time;
  // Held at the end, so the last picture stands still while the process fades it out.
  if (finished) t = end_time;
  const double scale = ShellState().screen_scale;
  const RECT area = ShellGlobals().ScreenRect;
  const double screen_height = area.bottom - area.top;
  const auto top = static_cast<float>(area.top);

  Advance(pending_pictures, active_pictures, t);
  for (const StaffPicture& picture : active_pictures) {
    D3DTexture* const texture = picture.texture.get();
    const auto width = static_cast<float>(texture->image_width), height = static_cast<float>(texture->image_height);
    const auto x = static_cast<float>(picture.x);
    if (picture.type <= kLastScrolling) {
      // Without any scrolling height start and end are equal; such a picture can still be here
      // behind a fixed one that has not ended.
      if (picture.start_time == picture.end_time) continue;
      const auto y = static_cast<float>(area.top + RisingY(t, picture.start_time, picture.end_time, screen_height));
      const D3DFloatRect destination{x, y, x + width * static_cast<float>(scale),
                                     y + height * static_cast<float>(scale)};
      const D3DFloatRect source{0.0f, 0.0f, width, height};
      D3D_SetTexture(texture, &destination, &source, 0xFFFFFFFFu, 0.0f);
    } else {
      const std::uint32_t alpha = FixedAlpha(picture, t);
      // One pixel is left off each side here and one texel in the source, so the picture's
      // outermost texels are not shown and, at scale 1.0, the rest keeps its place.
      const D3DFloatRect destination{x + 1.0f, top + 1.0f, x + width * static_cast<float>(scale) - 1.0f,
                                     top + height * static_cast<float>(scale) - 1.0f};
      const D3DFloatRect source{1.0f, 1.0f, width - 1.0f, height - 1.0f};
      D3D_SetTexture(texture, &destination, &source, alpha << 24 | 0xFFFFFFu, 0.0f);
    }
  }

  // Texts come after the pictures and so lie over them.
  Advance(pending_texts, active_texts, t);
  for (const StaffText& text : active_texts) {
    D3DFont* const font = fonts[static_cast<std::size_t>(text.font)].get();
    if (!font || text.start_time == text.end_time) continue;
    const double y = RisingY(t, text.start_time, text.end_time, screen_height);
    // The tallest font is 60 unscaled, so a line more than 100 above the top is out of sight,
    // though it stays active until a full screen height above.
    if (y < -100.0 * scale) continue;
    const int line_y = area.top + static_cast<int>(y);
    const WCHAR* const begin = text.text.data();
    const WCHAR* const end = begin + text.text.size();
    // The shadow goes first, one pixel right and down, so that the text covers it.
    font->pending_colour = 0;
    font->default_colour = kShadowColour;
    font->Draw(text.x + 1, line_y + 1, begin, end);
    font->pending_colour = 0;
    font->default_colour = text_colour;
    font->Draw(text.x, line_y, begin, end);
  }
  return finished;
}

// While music plays its position is read and remembered; otherwise the remembered time is
// returned, so the roll goes on from where the music stopped instead of jumping back.
std::uint32_t staff_roll_music_ms() {
  MusicClock& clock = Clock();
  if (clock.replaced) return clock.replaced();
  if (MusicPlays())
    clock.last_ms = static_cast<double>(static_cast<DWORD>(SendMessageW(MusicWindow(), kMusicElapsed, 0, 0)));
  // The limit is the largest 32-bit value; converting a greater double would be undefined.
  return static_cast<std::uint32_t>(std::min(clock.last_ms, 4294967295.0));
}

void advance_staff_roll_clock(const double seconds) {
  MusicClock& clock = Clock();
  // Playing music sets the time itself, so adding the frame as well would count it twice. The
  // negated test also turns away a NaN. After music that stopped at 90000, a frame of 0.02 seconds
  // gives 90020.
  if (clock.replaced || MusicPlays() || !(seconds > 0.0)) return;
  clock.last_ms = std::min(clock.last_ms + seconds * 1000.0, 4294967295.0);
}

// Matters only without music: while it plays, the next read replaces the 0 with the music's
// position.
void reset_staff_roll_clock() { Clock().last_ms = 0.0; }

namespace test {
// An empty function brings the real clock back.
void SetStaffRollMusicClock(std::function<std::uint32_t()> clock) { Clock().replaced = std::move(clock); }
}  // namespace test

}  // namespace tovrane::frontend
