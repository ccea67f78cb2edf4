// Save images in their file form. Every length read from a file is checked against the bytes
// that are really there before it is used.
#include "script/save/save_image.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/files/save_file.h"
#include "tlib/files/stored_fields.h"
#include "tlib/files/zip.h"
#include "tlib/language/localize.h"
#include "tlib/sys/log.h"
#include "tlib/text/trans_code.h"

namespace tovrane::script {
namespace {

namespace offset = save_header_offset;

// Copies a NUL-terminated field of at most `capacity` bytes, always terminated.
template <std::size_t N>
void CopyNarrow(std::array<char, N>& field, const std::uint8_t* source, const std::size_t capacity) {
  field.fill(0);
  const std::size_t limit = std::min(capacity, N) - 1;
  for (std::size_t i = 0; i < limit && source[i]; ++i) field[i] = static_cast<char>(source[i]);
}

std::u16string OldTitle(const std::uint8_t* source, const UINT code_page) {
  std::array<char, 64> narrow{};
  CopyNarrow(narrow, source, 64);
  std::u16string title;
  TRANS_CODE::StringWriter<WCHAR> writer(&title);
  const TRANS_CODE::FromCodePage from{ResolveLanguageCodePage(code_page), narrow.data(), -1, 0};
  TRANS_CODE::ConvertTextToWriter(from, writer, false);
  return title;
}

void ReadCommonFields(save_header_t& header, const std::uint8_t* bytes) {
  header.size = stored::GetU32(bytes + offset::size);
  header.format = stored::GetU32(bytes + offset::format);
  header.type = stored::GetU32(bytes + offset::type);
  header.version = stored::GetU32(bytes + offset::version);
  CopyNarrow(header.product, bytes + offset::product, 64);
}

void ReadCurrentHeader(save_header_t& header, const std::uint8_t* bytes) {
  ReadCommonFields(header, bytes);
  header.title.fill(0);
  for (std::size_t i = 0; i + 1 < header.title.size(); ++i) {
    const char16_t unit = stored::GetU16(bytes + offset::title + 2 * i);
    if (unit == 0) break;
    header.title[i] = unit;
  }
  CopyNarrow(header.script, bytes + offset::script, 32);
  CopyNarrow(header.label, bytes + offset::label, 32);
}

void ReadOldHeader(save_header_t& header, const std::uint8_t* bytes, const UINT code_page) {
  ReadCommonFields(header, bytes);
  header.format = kSaveFormat;
  header.title.fill(0);
  const std::u16string title = OldTitle(bytes + offset::title, code_page);
  std::copy_n(title.begin(), std::min(title.size(), header.title.size() - 1), header.title.begin());
  CopyNarrow(header.script, bytes + offset::old_script, 32);
  CopyNarrow(header.label, bytes + offset::old_label, 32);
}

// A u32 length word at `position` and the block behind it, when both are there.
std::optional<std::size_t> BlockLength(const std::uint8_t* bytes, const std::size_t length, const std::size_t position) {
  if (length < 4 || position > length - 4) return std::nullopt;
  return stored::GetU32(bytes + position);
}

// A file form already in memory, read from its start as the inflating reader reads one.
class FormBytes {
 public:
  FormBytes(const std::uint8_t* bytes, std::size_t length) : next_(bytes), left_(length) {}
  std::size_t left() const { return left_; }
  bool read(void* destination, std::size_t count) {
    if (count > left_) return false;
    if (count > 0) std::memcpy(destination, next_, count);
    next_ += count;
    left_ -= count;
    return true;
  }

 private:
  const std::uint8_t* next_;
  std::size_t left_;
};

// Reads `count` bytes of `source` into `block`. The block is reserved whole (address space
// only) and filled a piece at a time, so a block whose stream stops short costs no more
// memory than what the stream gave.
template <class Source>
bool ReadBlock(Source& source, const std::size_t count, std::vector<std::uint8_t>& block) {
  constexpr std::size_t kPiece = 64 * 1024;
  block.reserve(count);
  while (block.size() < count) {
    const std::size_t at = block.size();
    const std::size_t piece = std::min(kPiece, count - at);
    block.resize(at + piece);
    if (!source.read(block.data() + at, static_cast<DWORD>(piece))) return false;
  }
  return true;
}

// Reads a file form from its start: the header, whose format word tells its length, the data
// block and the extra block. False for a refused header or a data block longer than the bytes;
// a missing data block (or extra block) leaves that block empty.
template <class Source>
bool ReadForm(Source& source, const UINT code_page, save_image_t& image) {
  std::array<std::uint8_t, kSaveHeaderSize + 4> head{};
  std::size_t have = std::min<std::size_t>(8, source.left());
  if (!source.read(head.data(), static_cast<DWORD>(have))) return false;
  if (have == 8) {
    // The header and the data block's length word behind it.
    const std::size_t header_size =
        stored::GetU32(head.data() + offset::format) == kOldSaveFormat ? kOldSaveHeaderSize : kSaveHeaderSize;
    const std::size_t more = std::min<std::size_t>(header_size + 4 - have, source.left());
    if (!source.read(head.data() + have, static_cast<DWORD>(more))) return false;
    have += more;
  }
  const std::optional<std::size_t> data_word = parse_save_header(&image.header, head.data(), have, code_page);
  if (!data_word) return false;
  const std::optional<std::size_t> data_length = BlockLength(head.data(), have, *data_word);
  if (!data_length) return true;  // no data block: an empty store and no game state
  if (*data_length > source.left()) return false;  // cut inside its data block
  if (!ReadBlock(source, *data_length, image.data)) return false;
  std::uint8_t word[4];
  if (source.left() < 4 || !source.read(word, 4)) return true;
  const std::uint32_t extra_length = stored::GetU32(word);
  if (extra_length <= source.left()) return ReadBlock(source, extra_length, image.extra);
  return true;
}

void PutBlock(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& block) {
  const std::size_t at = out.size();
  out.resize(at + 4);
  stored::PutU32(out.data() + at, static_cast<std::uint32_t>(block.size()));
  out.insert(out.end(), block.begin(), block.end());
}

}  // namespace

std::array<std::uint8_t, kSaveHeaderSize> encode_save_header(const save_header_t& header) {
  std::array<std::uint8_t, kSaveHeaderSize> bytes{};
  stored::PutU32(bytes.data() + offset::size, header.size);
  stored::PutU32(bytes.data() + offset::format, header.format);
  stored::PutU32(bytes.data() + offset::type, header.type);
  stored::PutU32(bytes.data() + offset::version, header.version);
  std::memcpy(bytes.data() + offset::product, header.product.data(), header.product.size());
  for (std::size_t i = 0; i < header.title.size(); ++i) stored::PutU16(bytes.data() + offset::title + 2 * i, header.title[i]);
  std::memcpy(bytes.data() + offset::script, header.script.data(), header.script.size());
  std::memcpy(bytes.data() + offset::label, header.label.data(), header.label.size());
  return bytes;
}

std::optional<std::size_t> parse_save_header(save_header_t* header, const std::uint8_t* bytes, const std::size_t length,
                                             const UINT code_page) {
  if (!bytes || length < 8) return std::nullopt;
  save_header_t parsed;
  switch (stored::GetU32(bytes + offset::format)) {
    case kSaveFormat:
      if (length < kSaveHeaderSize) return std::nullopt;
      ReadCurrentHeader(parsed, bytes);
      if (header) *header = parsed;
      return kSaveHeaderSize;
    case kOldSaveFormat:
      if (length < kOldSaveHeaderSize) return std::nullopt;
      ReadOldHeader(parsed, bytes, code_page);
      if (header) *header = parsed;
      return kOldSaveHeaderSize;
    default:
      return std::nullopt;
  }
}

bool read_save_image(const std::uint8_t* bytes, const std::size_t length, const UINT code_page, save_image_t& image) {
  image = save_image_t{};
  image.data.reserve(kSaveDataReserve);
  if (!bytes) return false;
  FormBytes source(bytes, length);
  return ReadForm(source, code_page, image);
}

namespace {
// A save file's raw (compressed) bytes; null when it is missing, shorter than a save, or states
// an inflated size above kSaveInflatedLimit (one log line).
LocalBlock LoadPackedSave(const WCHAR* path, DWORD& raw_size) {
  raw_size = 0;
  LocalBlock raw(path ? LoadDataFile(path, &raw_size, 0) : nullptr);
  if (!raw || raw_size < kSaveFileMinimum) return nullptr;
  const std::uint32_t stated = stored::GetU32(raw.get() + 4);
  if (stated > kSaveInflatedLimit) {
    LogPrintfA("%s:%s: error. inflated size %u above %u, refused.", "saveload", "load_save_bytes", stated,
               kSaveInflatedLimit);
    return nullptr;
  }
  return raw;
}
}  // namespace

LocalBlock load_save_bytes(const WCHAR* path, DWORD& size) {
  size = 0;
  DWORD raw_size = 0;
  const LocalBlock raw = LoadPackedSave(path, raw_size);
  if (!raw) return nullptr;
  LocalBlock inflated(ZipToByte(raw.get(), raw_size, &size));
  if (!inflated) size = 0;
  return inflated;
}

bool read_save_file(const WCHAR* path, const UINT code_page, save_image_t& image) {
  image = save_image_t{};
  DWORD raw_size = 0;
  const LocalBlock raw = LoadPackedSave(path, raw_size);
  // Each block is inflated straight into the image: the whole form is never held.
  ZipBufferReader source;
  if (!raw || !source.open(raw.get(), raw_size, kSaveInflatedLimit)) return false;
  if (ReadForm(source, code_page, image) && source.finish()) return true;
  image = save_image_t{};
  return false;
}

std::vector<std::uint8_t> save_file_form(const save_image_t& image) {
  std::vector<std::uint8_t> form;
  form.reserve(kSaveHeaderSize + 8 + image.data.size() + image.extra.size());
  save_header_t header = image.header;
  header.size = static_cast<std::uint32_t>(kSaveHeaderSize + 8 + image.data.size() + image.extra.size());
  const auto head = encode_save_header(header);
  form.insert(form.end(), head.begin(), head.end());
  PutBlock(form, image.data);
  PutBlock(form, image.extra);
  return form;
}

bool write_save_file(const WCHAR* path, const save_image_t& image) {
  if (!path || !*path) return false;
  const std::vector<std::uint8_t> form = save_file_form(image);
  return SaveZippedFile(path, form.data(), static_cast<DWORD>(form.size()), false) != 0;
}

std::u16string save_header_title(const save_header_t& header) {
  return std::u16string(header.title.begin(), std::find(header.title.begin(), header.title.end(), u'\0'));
}

std::u16string save_file_path(const int number) {
  const LPCWSTR path = CreateUserFileName(UserFileNames, 1, number);
  return path ? std::u16string(path) : std::u16string();
}

}  // namespace tovrane::script
