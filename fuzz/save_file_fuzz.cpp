// Save files: the inflated file form read as the load menus and the story engine read it (the
// header alone, then the whole image), the 'SCR ' section of its data block parsed into script
// variables. A read image is saved as a compressed save file and loaded again; it must come
// back unchanged, and its variables written as a section must parse back to the same store.
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "script/save/save_image.h"
#include "script/variables/script_variables.h"
#include "tlib/sys/log.h"

namespace {

using namespace tovrane::script;

void ConsumeHeader(const save_header_t& header) {
  fuzz::Consume(std::uint64_t{header.size} << 32 | header.format);
  fuzz::Consume(std::uint64_t{header.type} << 32 | header.version);
  fuzz::Consume(header.product.data(), header.product.size());
  fuzz::Consume(header.title.data(), header.title.size() * sizeof(char16_t));
  fuzz::Consume(header.script.data(), header.script.size());
  fuzz::Consume(header.label.data(), header.label.size());
}

bool SameImage(const save_image_t& a, const save_image_t& b) {
  return a.header.format == b.header.format && a.header.type == b.header.type &&
         a.header.version == b.header.version && a.header.product == b.header.product &&
         a.header.title == b.header.title && a.header.script == b.header.script && a.header.label == b.header.label &&
         a.data == b.data && a.extra == b.extra;
}

void CheckVariables(const std::vector<std::uint8_t>& data) {
  script_variable_store store;
  if (!parse_script_section(data.data(), data.size(), store)) return;
  for (const auto& [name, cell] : store) {
    fuzz::Consume(name.data(), name.size());
    fuzz::Consume(std::uint64_t{cell.first} << 32 | cell.second);
  }
  std::vector<std::uint8_t> written;
  append_script_section(store, written);
  script_variable_store again;
  if (!parse_script_section(written.data(), written.size(), again) || again != store) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  save_header_t header;
  if (parse_save_header(&header, data, size, 1252)) ConsumeHeader(header);
  save_image_t image;
  if (!read_save_image(data, size, 1252, image)) return 0;
  ConsumeHeader(image.header);
  CheckVariables(image.data);
  fuzz::Consume(image.extra.data(), image.extra.size());

  const std::u16string path = fuzz::Wide(fuzz::ScratchFolder() / "save001.dat");
  if (!write_save_file(path.c_str(), image)) std::abort();
  save_image_t loaded;
  if (!read_save_file(path.c_str(), 1252, loaded) || !SameImage(image, loaded)) std::abort();
  return 0;
}
