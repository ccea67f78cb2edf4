// Title data: the bytes as name, balloon and page data; as the flag file of the title's names
// (loaded, rewritten, and loaded again to the same flags); and as an item layout and animation
// file expanded beside a small picture "title\a" on the software device, with the cursor's
// frames built and the pointer queries asked.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/shell_state.h"
#include "frontend/title/title_flags.h"
#include "frontend/title/title_items.h"
#include "frontend/title/title_pages.h"
#include "fuzz_support.h"
#include "platform/files/paths.h"
#include "support/app_device.h"
#include "support/picture_files.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"
#include "tlib/text/work_buffers.h"

namespace {

using namespace tovrane::frontend;

std::u16string DataFile() { return CreateFileName(ResourceFileNames, 4, u"fuzz"); }

void ConsumeLists() {
  const TitleFlagState& flags = title_flags();
  for (const std::string& name : flags.names.entries()) fuzz::Consume(name.data(), name.size());
  for (const std::u16string& balloon : flags.balloons) fuzz::Consume(balloon.data(), balloon.size() * 2);
  const std::vector<std::int32_t>& pages = title_pages().page_max;
  fuzz::Consume(pages.data(), pages.size() * sizeof(std::int32_t));
}

// The bytes as the flag file: a load rewrites it with the names still known, and loading that
// gives the same flags again.
void LoadFlags(const std::uint8_t* data, const std::size_t size) {
  TitleFlagState& flags = title_flags();
  if (flags.names.empty()) flags.names.assign({"a", "b+c", "*d+e", "n1+n2+n3+n4+n5+n6+n7+n8+n9"});
  if (flags.scramble_code == 0) flags.scramble_code = 1;
  const std::filesystem::path file(platform::HostPath(CreateUserFileName(UserFileNames, 1, 990)));
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const bool loaded = load_title_flags(990);
  const std::vector<std::uint8_t> first = flags.flags;
  if (load_title_flags(990) != loaded || flags.flags != first) std::abort();
  fuzz::Consume(flags.seen.data(), flags.seen.size());
  if (SetFullCompFlag(false) && !CheckFullCompFlag()) std::abort();
}

void ExpandItems() {
  create_title_data();
  begin_title_item_batch();
  fuzz::Consume(static_cast<std::uint64_t>(add_title_items("fuzz", "fuzz")));
  fuzz::Consume(static_cast<std::uint64_t>(add_title_items("fuzz", "")));
  end_title_item_batch();
  CTitleData& data = *title_data();
  if (data.items.size() > kTitleItemLimit) std::abort();
  for (const std::unique_ptr<CTitleItem>& item : data.items) {
    fuzz::Consume(&item->rect, sizeof item->rect);
    fuzz::Consume(item->src.data(), sizeof item->src);
    fuzz::Consume(item->anims.data(), item->anims.size() * sizeof(TitleItemAnim));
    fuzz::Consume(item->script.data(), item->script.size() * 2);
  }
  for (const CursorFrame& frame : data.cursor.frames) {
    for (const std::int32_t neighbour : frame.neighbours)
      if (neighbour < 0 || static_cast<std::size_t>(neighbour) >= data.cursor.frames.size()) std::abort();
  }
  for (const POINT point : {POINT{0, 0}, POINT{640, 360}, POINT{-5, 9000}}) {
    update_title_hover(data, point);
    fuzz::Consume(static_cast<std::uint64_t>(clickable_hover(data)));
  }
  release_title_data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  setenv("XDG_DOCUMENTS_DIR", fuzz::ScratchFolder().c_str(), 1);
  const std::filesystem::path program = fuzz::ScratchFolder() / "program";
  std::filesystem::create_directories(program / "data");
  std::filesystem::create_directories(program / "bmp" / "title");
  test_support::PngLayout layout;
  layout.width = 8;
  layout.height = 4;
  const std::vector<std::uint8_t> png = test_support::MakePng(layout, std::vector<std::uint16_t>(8 * 4 * 3, 0x80));
  fuzz::WriteScratchFile("program/bmp/title/a.png", png.data(), png.size());
  tovrane::files::test::SetProgramFolder(fuzz::Wide(program) + u"/");
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");

  if (!test_support::OpenAppDevice({16, 16, false})) std::abort();
  tovrane::SetClientSize(1920, 1200);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  title_flags() = {};
  title_pages() = {};
  fuzz::WriteScratchFile("program/data/fuzz.dat", data, size);
  const std::u16string path = DataFile();
  load_title_names(path);
  load_title_balloons(path);
  load_title_pages(path);
  load_title_scramble_code(path);
  ConsumeLists();
  LoadFlags(data, size);
  // Page 0 of mode 0 when the page data gave counts: conditioned cells take that path too.
  if (!title_pages().page_max.empty()) {
    title_pages().mode = 0;
    set_title_page(size % 2 == 0 ? 0 : 1);
  }
  ExpandItems();
  RefreshWorkStringBuffer();  // as the main loop's idle pass does once a frame
  return 0;
}
