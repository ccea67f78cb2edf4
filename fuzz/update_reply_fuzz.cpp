// The update server's reply: its status, its lines parsed into the release's values, the release
// the question names, the signature checked with a key, the files and the installer named, and
// the whole manifest judged.
#include "fuzz_support.h"
#include "shell/web/update_manifest.h"
#include "shell/web/update_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  fuzz::Consume(static_cast<std::uint64_t>(static_cast<std::uint32_t>(tovrane::shell::UpdateStatus(reply))));
  tovrane::shell::UpdateValues values;
  tovrane::shell::ParseUpdateReply(reply, values);
  const tovrane::shell::UpdateRelease release = tovrane::shell::ReadUpdateRelease(values);
  fuzz::Consume(release.name.data(), release.name.size() * 2);
  fuzz::Consume(static_cast<std::uint64_t>(release.major) << 32 | static_cast<std::uint32_t>(release.minor));
  fuzz::Consume(static_cast<std::uint64_t>(release.revision) << 16 | release.letter);
  tovrane::shell::UpdateKeyBytes key{};
  key[0] = 1;
  fuzz::Consume(tovrane::shell::UpdateReplySigned(reply, key));
  for (const tovrane::shell::UpdateFile& file : tovrane::shell::UpdateFiles(values)) {
    fuzz::Consume(file.name.data(), file.name.size());
    fuzz::Consume(file.digest.data(), file.has_digest ? file.digest.size() : 0);
  }
  const std::string installer = tovrane::shell::UpdateInstallerName(values);
  fuzz::Consume(installer.data(), installer.size());
  fuzz::Consume(tovrane::shell::UpdateManifestUsable(values));
  return 0;
}
