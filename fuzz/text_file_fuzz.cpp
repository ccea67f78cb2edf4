// Text files: the bytes as a loose file, loaded as the script system loads "_variable.esc"
// (with the code-page comment) and as it loads "memo.txt" (a default code page).
#include "fuzz_support.h"
#include "tlib/files/file_load.h"
#include "tlib/files/localized_path.h"
#include "tlib/sys/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string path = fuzz::Wide(fuzz::WriteScratchFile("fuzz.txt", data, size));
  const LocalizedPath file(path.c_str());
  for (const UINT code_page : {1252u, 932u}) {
    const std::u16string script = LoadTextFile(file, code_page, ReadCodePageComment);
    fuzz::Consume(script.data(), script.size() * 2);
  }
  const std::u16string memo = LoadTextFile(file, 0, nullptr);
  fuzz::Consume(memo.data(), memo.size() * 2);
  return 0;
}
