// Building paths from the file-name tables, the base folders and the log's path.
#include "tlib/files/file_names.h"

#include <cstdarg>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/files/files.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/kernel/format.h"
#include "platform/kernel/strings.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_load.h"
#include "tlib/sys/log.h"
#include "tlib/sys/product.h"
#include "tlib/text/trans_code.h"
#include "tlib/text/work_buffers.h"

namespace {

// One row of either table as the build sees it.
struct RowView {
  // An empty prefix is not null: it still brings the language marker into the path.
  const WCHAR* prefix;  // null for user rows and unlocalised kinds
  const WCHAR* pattern;
  const WCHAR* extension;
  std::int32_t fallback;
  std::uint32_t base_folder;  // 0: the program folder
};

// Shared by all builders and changed only under its lock. The maps stay empty until InitFileSystem
// runs, and until then every kind is unknown.
struct FileNameState {
  // Recursive because BuildIntoWorkBuffer holds it while it calls BaseFolder and BuildPath, which
  // take it again on the same thread.
  std::recursive_mutex lock;
  std::unordered_map<int, RowView> resource;
  std::unordered_map<int, RowView> user;
  std::u16string user_subfolder = u"\\";
  std::u16string save_subfolder = u"\\";
  // Indexed by base folder number and filled on first use. Slot 0 stays empty, as the program
  // folder is asked for each time.
  std::optional<std::u16string> bases[4];
};

FileNameState& State() {
  static FileNameState state;
  return state;
}

// Makes the text ready to follow a folder without a trailing separator: "Saves" becomes "\Saves\",
// and an empty text becomes a single "\".
std::u16string StoredSubfolder(LPCWSTR text) {
  std::u16string folder = platform::ToU16(text);
  if (folder.empty()) return u"\\";
  if (!platform::IsSeparator(folder.front())) folder = u"\\" + folder;
  if (!platform::IsSeparator(folder.back())) folder += u'\\';
  return folder;
}

std::u16string DocumentsFolder() {
  WCHAR path[MAX_PATH] = {};
  return SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path)) ? path : u"";
}

std::u16string BaseFolder(std::uint32_t number) {
  FileNameState& state = State();
  const std::lock_guard<std::recursive_mutex> hold(state.lock);
  // Not cached, so a change of the program folder override takes effect at the next build.
  if (number == 0) return tovrane::files::ProgramFolder();
  if (number > 3) return std::u16string();
  std::optional<std::u16string>& cached = state.bases[number];
  if (!cached) {
    std::u16string folder;
    if (number == 2) {
      folder.resize(32768);
      // GetTempPathW returns the length without the terminator, which trims the buffer to the
      // text; a failure returns 0 and leaves the folder empty.
      folder.resize(GetTempPathW(32768, folder.data()));
    } else {
      folder = DocumentsFolder() + (number == 1 ? state.user_subfolder : state.save_subfolder);
    }
    if (!folder.empty() && !platform::IsSeparator(folder.back())) folder += u'\\';
    // An empty result is cached as well, so a failed lookup is not repeated until the slot is
    // reset.
    cached = folder;
  }
  return *cached;
}

// The bounded append: nothing is written unless the text and its terminator fit.
HRESULT Append(WCHAR*& position, WCHAR* end, const WCHAR* text, std::size_t count) {
  // S_FALSE still passes SUCCEEDED, so an empty base folder does not stop the build.
  if (count == 0) return S_FALSE;
  // The first test keeps the difference positive before the cast. With 5 units left, 4 fit and 5
  // do not, because the terminator needs one.
  if (position >= end || count >= static_cast<std::size_t>(end - position)) return STRSAFE_E_INSUFFICIENT_BUFFER;
  std::memcpy(position, text, count * sizeof(WCHAR));
  position += count;
  *position = 0;
  return S_OK;
}

// Writes base folder, prefix, marker, formatted pattern and extension in that order, always from
// the start of out, so a second try overwrites the first.
HRESULT BuildOnce(WCHAR* out, std::size_t size, const RowView& row, va_list args) {
  WCHAR* position = out;
  WCHAR* const end = out + size;
  const std::u16string base = BaseFolder(row.base_folder);
  HRESULT hr = Append(position, end, base.data(), base.size());
  if (SUCCEEDED(hr) && row.prefix) {
    hr = Append(position, end, row.prefix, platform::Length(row.prefix));
    // The marker stands between prefix and pattern, so the language folder can later be put in at
    // that point.
    if (SUCCEEDED(hr)) hr = Append(position, end, LanguageMarker, LanguageMarkerLength);
  }
  if (FAILED(hr)) return hr;
  va_list copy;
  // The fallback loop may format the same arguments again, and vswprintf_s uses up the list it is
  // given, so each try works on a copy.
  va_copy(copy, args);
  const int written = vswprintf_s(position, static_cast<std::size_t>(end - position), row.pattern, copy);
  va_end(copy);
  if (written < 0) return STRSAFE_E_INSUFFICIENT_BUFFER;
  position += written;
  // PathFindExtensionW points at the terminator when the path has no extension. For kind 4 "item"
  // becomes item.dat, while "item.bin" keeps its own ending, as does any name with a dot in its
  // last part.
  if (row.extension && *PathFindExtensionW(out) == 0) {
    hr = Append(position, end, row.extension, platform::Length(row.extension));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The kind must already be in rows, because the first lookup is not checked here; BuildPath sees
// to that.
HRESULT Build(WCHAR* out, std::size_t size, const std::unordered_map<int, RowView>& rows, int kind, va_list args) {
  if (out == nullptr) return E_INVALIDARG;
  if (size == 0) return STRSAFE_E_INSUFFICIENT_BUFFER;
  out[0] = 0;
  auto row = rows.find(kind);
  while (true) {
    const HRESULT hr = BuildOnce(out, size, row->second, args);
    if (FAILED(hr)) return hr;
    // A row without fallback is accepted without looking for the file, so success does not prove
    // that the file exists. For kind 10 the .ogg is tested, and if it is missing the .wav path of
    // row 11 is returned untested. A chain of fallbacks must therefore end in a row with -1, or
    // the loop would not end while the files are missing.
    if (row->second.fallback < 0 || FindFileInfo(out, nullptr, nullptr)) return S_OK;
    row = rows.find(row->second.fallback);
    if (row == rows.end()) return FileKindNotFound;
  }
}

// The common body of the four builders: 0, FileKindNotFound (silent) or a logged failure.
HRESULT BuildPath(WCHAR* out, std::size_t size, bool user, int kind, va_list args) {
  FileNameState& state = State();
  const std::lock_guard<std::recursive_mutex> hold(state.lock);
  const std::unordered_map<int, RowView>& rows = user ? state.user : state.resource;
  // Checked before Build, both to keep an unknown kind out of the log and because Build uses the
  // row at once.
  if (rows.find(kind) == rows.end()) {
    if (out && size) out[0] = 0;
    return FileKindNotFound;
  }
  const HRESULT hr = Build(out, size, rows, kind, args);
  if (FAILED(hr)) {
    if (out && size) out[0] = 0;
    // %S takes a narrow string inside a wide pattern, which is what ResultText returns.
    LogPrintfW(u"error: CreateFileName: %08x %S", static_cast<unsigned>(hr), tovrane::files::ResultText(hr).c_str());
  }
  return hr;
}

LPCWSTR BuildIntoWorkBuffer(bool user, int kind, va_list args) {
  FileNameState& state = State();
  const std::lock_guard<std::recursive_mutex> hold(state.lock);
  const std::unordered_map<int, RowView>& rows = user ? state.user : state.resource;
  const auto row = rows.find(kind);
  if (row == rows.end()) return u"";
  // Leaves 260 units beyond the base folder for the marker, the name, the extension and the
  // terminator; a longer name fails the build.
  const work_buffer_t<WCHAR> buffer = wchar_buffer_alloc(BaseFolder(row->second.base_folder).size() + 260);
  if (buffer.pointer == nullptr || buffer.length == 0) return u"";
  // The result can be ignored, because a failed build leaves the buffer holding an empty string.
  BuildPath(buffer.pointer, buffer.length, user, kind, args);
  return buffer.pointer;
}

}  // namespace

// Has to run before any path is built. It may run again: the maps are cleared and refilled, and
// the cached bases are dropped because they were joined from the old sub-folders.
void InitFileSystem(LPCWSTR user_subfolder, LPCWSTR save_source_subfolder) {
  FileNameState& state = State();
  const std::lock_guard<std::recursive_mutex> hold(state.lock);
  state.resource.clear();
  for (const FileNameRow* row = ResourceFileNames; row->kind >= 0; ++row)
    state.resource[row->kind] = {row->localise_prefix, row->pattern, row->default_extension, row->fallback, 0};
  state.user.clear();
  for (const UserFileNameRow* row = UserFileNames; row->kind >= 0; ++row)
    state.user[row->kind] = {nullptr, row->pattern, row->default_extension, row->fallback, row->base_folder};
  state.user_subfolder = StoredSubfolder(user_subfolder);
  state.save_subfolder = StoredSubfolder(save_source_subfolder);
  for (std::optional<std::u16string>& base : state.bases) base.reset();
}

void SetSaveSourceFolder(LPCWSTR subfolder) {
  FileNameState& state = State();
  const std::lock_guard<std::recursive_mutex> hold(state.lock);
  state.save_subfolder = StoredSubfolder(subfolder);
  // Only base 3 is made from the save sub-folder, so the other cached folders stay valid.
  state.bases[3].reset();
}

// The table argument is ignored; the row comes from the map that InitFileSystem filled. The
// variable arguments must match the pattern of the kind and of each kind it falls back to.
LPCWSTR CreateFileName(const FileNameRow*, int kind, ...) {
  va_list args;
  va_start(args, kind);
  const LPCWSTR path = BuildIntoWorkBuffer(false, kind, args);
  va_end(args);
  return path;
}

HRESULT CreateFileNameTo(WCHAR* out, std::size_t size, const FileNameRow*, int kind, ...) {
  va_list args;
  va_start(args, kind);
  const HRESULT hr = BuildPath(out, size, false, kind, args);
  va_end(args);
  return hr;
}

LPCWSTR CreateUserFileName(const UserFileNameRow*, int kind, ...) {
  va_list args;
  va_start(args, kind);
  const LPCWSTR path = BuildIntoWorkBuffer(true, kind, args);
  va_end(args);
  return path;
}

HRESULT CreateUserFileNameTo(WCHAR* out, std::size_t size, const UserFileNameRow*, int kind, ...) {
  va_list args;
  va_start(args, kind);
  const HRESULT hr = BuildPath(out, size, true, kind, args);
  va_end(args);
  return hr;
}

// An empty buffer marks the path as not built yet. If the build fails, for example before
// InitFileSystem, the buffer stays empty and the next call tries again.
LPCWSTR GetLogFilePath() {
  WCHAR* const path = LogPathBuffer();
  if (path[0] == 0) {
    const std::u16string name = platform::Format(u"%s.log", ProductIdentifier);
    CreateUserFileNameTo(path, LogPathUnits, UserFileNames, 0, name.c_str());
  }
  return path;
}

// out must hold 514 units. A null text is converted as an empty one, and a failed conversion
// leaves an empty string.
LPCWSTR MultiByteToWideFixed(UINT code_page, WCHAR* out, const char* text) {
  const TRANS_CODE::Result result =
      TRANS_CODE::MultiByteToWide({code_page, text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0, 0}, out, 514);
  if (FAILED(result.hr)) out[0] = 0;
  return out;
}

LPCWSTR MultiByteToWideAlloc(UINT code_page, const char* text) {
  const int length = text ? static_cast<int>(std::strlen(text)) : 0;
  // Sized from the byte count: 3 bytes of text ask for 3 * 4 + 10 = 22 units.
  const work_buffer_t<WCHAR> buffer = wchar_buffer_alloc(static_cast<std::size_t>(length) * 4 + 10);
  if (buffer.pointer == nullptr) return u"";
  const TRANS_CODE::Result result =
      TRANS_CODE::MultiByteToWide({code_page, text ? text : "", length, 0}, buffer.pointer, static_cast<int>(buffer.length));
  if (FAILED(result.hr)) buffer.pointer[0] = 0;
  return buffer.pointer;
}
