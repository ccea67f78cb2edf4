// Language documents: the bytes as the only "lang_*.bin" of a scratch folder, decoded, scanned
// for their settings and built into the language settings as at start-up; the decoded document
// is written out as text.
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "tlib/language/language_document.h"
#include "tlib/language/localize.h"
#include "tlib/sys/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  // The settings store of this process lives in the scratch folder, not the user's.
  setenv("XDG_CONFIG_HOME", fuzz::ScratchFolder().c_str(), 1);
  setenv("HOME", fuzz::ScratchFolder().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = fuzz::WriteScratchFile("lang_fuzz.bin", data, size);
  auto read = INTERNATIONAL::ReadDocumentFile(fuzz::Wide(file));
  if (const auto* document = std::get_if<nlohmann::json>(&read)) {
    const std::string text = document->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    fuzz::Consume(text.data(), text.size());
  }
  INTERNATIONAL::LocalizeInfoEx info;
  INTERNATIONAL::BuildLocalizeInfo(info, fuzz::Wide(fuzz::ScratchFolder()) + u"/");
  fuzz::Consume(info.langid);
  fuzz::Consume(info.caption.data(), info.caption.size() * 2);
  for (const std::string& warning : info.warnings) fuzz::Consume(warning.data(), warning.size());
  return 0;
}
