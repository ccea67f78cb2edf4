// The slot menus' test environment.
#include "frontend/menus/slot_menu_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/kernel/locale.h"
#include "script/save/slot_files.h"
#include "script/save/thumbnail_block.h"
#include "tlib/files/stored_fields.h"
#include "tlib/language/localize.h"

namespace toplevel_test {
namespace {

using namespace tovrane::frontend;
using namespace tovrane::script;

std::filesystem::path ProjectPictures() {
  return std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data" / "bmp";
}

// A width x height 24-bit bitmap file of a landscape (sky, sun, hills, sea) in the slot's hue,
// with the slot's thumbnail block between its headers and its pixels.
std::string LandscapeThumbnail(const int slot, const std::u16string& line, const int width, const int height) {
  thumbnail_block_t block;
  block.slot = static_cast<std::uint32_t>(slot);
  block.title = line;
  const auto encoded = encode_thumbnail_block(block);
  const int stride = (width * 3 + 3) & ~3;
  std::string file(54, '\0');
  auto* p = reinterpret_cast<std::uint8_t*>(file.data());
  const auto pixels_at = static_cast<std::uint32_t>(54 + encoded.size());
  p[0] = 'B';
  p[1] = 'M';
  stored::PutU32(p + 2, pixels_at + static_cast<std::uint32_t>(stride * height));
  stored::PutU32(p + 10, pixels_at);
  stored::PutU32(p + 14, 40);
  stored::PutU32(p + 18, static_cast<std::uint32_t>(width));
  stored::PutU32(p + 22, static_cast<std::uint32_t>(height));
  stored::PutU16(p + 26, 1);
  stored::PutU16(p + 28, 24);
  stored::PutU32(p + 34, static_cast<std::uint32_t>(stride * height));
  file.append(encoded.begin(), encoded.end());
  const double hue = (slot * 47 % 100) / 100.0;
  std::string pixels(static_cast<std::size_t>(stride * height), '\0');
  for (int y = 0; y < height; ++y) {
    const double v = static_cast<double>(y) / height;  // 0 at the top
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      double r, g, b;
      const double hill = 0.55 + 0.08 * std::sin(u * 6.0 + hue * 9.0) + 0.04 * std::sin(u * 17.0);
      const double sun = std::hypot(u - 0.25 - hue * 0.5, (v - 0.3) * 0.56);
      if (v > 0.72) {  // the sea, with light on its ripples
        const double ripple = 0.5 + 0.5 * std::sin(x * 0.9 + y * 2.1);
        r = 30 + 40 * hue + 30 * ripple * (1 - v);
        g = 70 + 50 * ripple * (1 - v);
        b = 120 + 60 * (1 - hue);
      } else if (v > hill) {  // the hills
        r = 40 + 60 * hue;
        g = 90 - 30 * (v - hill) * 4;
        b = 50;
      } else if (sun < 0.08) {
        r = 255;
        g = 230;
        b = 160;
      } else {  // the sky, from deep above to warm at the horizon
        r = 60 + 180 * v * (0.5 + hue * 0.5);
        g = 90 + 100 * v;
        b = 200 - 90 * v * hue;
      }
      const std::size_t at = static_cast<std::size_t>((height - 1 - y) * stride + x * 3);
      pixels[at] = static_cast<char>(static_cast<unsigned char>(std::clamp(b, 0.0, 255.0)));
      pixels[at + 1] = static_cast<char>(static_cast<unsigned char>(std::clamp(g, 0.0, 255.0)));
      pixels[at + 2] = static_cast<char>(static_cast<unsigned char>(std::clamp(r, 0.0, 255.0)));
    }
  }
  return file + pixels;
}

}  // namespace

recording_slot_menu_t::recording_slot_menu_t(const int kind_, const bool family_, const int initial_page)
    : save_load_menu_t(family_, get_localize_info().codepage, false, kind_, false, initial_page, 0) {}

bool recording_slot_menu_t::get_slot_info(const int slot, save_slot_info_t& info) {
  refresh_slot_table(false);
  if (slot < 0 || slot >= kSlotCount) {
    info = save_slot_info_t{};
    return false;
  }
  info = save_slots()[static_cast<std::size_t>(slot)];
  return info.used;
}

bool recording_slot_menu_t::is_selectable(const int slot, const save_slot_info_t& info) {
  if (kind == kSave) return is_manual_slot(slot);
  return info.used && slot >= 0 && slot <= kInterruptSlot;
}

void SlotMenuTest::SetUp() {
  SaveLoadTest::SetUp();
  Saves::Reset();
  for (const char* name : {"load", "save", "import_src", "export_src", "export_dest", "quick", "new", "bin",
                           "thumbnail_empty"}) {
    const std::string file = std::string(name) + ".png";
    std::filesystem::copy_file(ProjectPictures() / file, program() / "bmp" / file);
  }
  StartDevice(width_, height_);
}

void SlotMenuTest::TearDown() {
  close_all_toplevel_menus();
  if (zone_set_) {
    SetThreadLocale(0);
    if (had_zone_) setenv("TZ", saved_zone_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  Saves::Reset();
  SaveLoadTest::TearDown();
}

std::shared_ptr<recording_slot_menu_t> SlotMenuTest::Open(const int kind, const int initial_page) {
  auto menu = std::make_shared<recording_slot_menu_t>(kind, true, initial_page);
  menu->build(nullptr);
  open_toplevel_menu(menu);
  return menu;
}

void SlotMenuTest::SaveWithThumbnail(const int slot, const std::u16string& title, const char16_t* const line,
                                     const int seconds) {
  Saves::WriteSave(slot, title, kGameSaveType, save_test::kBaseTime + seconds * save_test::kSecond);
  if (line) Saves::Write(slot_thumbnail_path(slot), LandscapeThumbnail(slot, line, 128, 72));
  slot_table_valid() = false;
}

void SlotMenuTest::UseZone(const char* const zone, const LCID locale) {
  if (!zone_set_) {
    const char* const saved = std::getenv("TZ");
    had_zone_ = saved != nullptr;
    if (had_zone_) saved_zone_ = saved;
    zone_set_ = true;
  }
  setenv("TZ", zone, 1);
  tzset();
  SetThreadLocale(locale);
}

const slot_view_t* SlotMenuTest::View(const recording_slot_menu_t& menu, const int slot) {
  const auto found = menu.slot_views.find(slot);
  return found == menu.slot_views.end() ? nullptr : found->second.get();
}

}  // namespace toplevel_test
