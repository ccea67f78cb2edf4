// Reading a data archive of about 100 MB of mixed entries against raw zlib inflate of the same
// streams, and indexing an archive of 100,000 entries.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/kernel/strings.h"
#include "support/pak_writer.h"
#include "tlib/files/archive.h"
#include "tlib/files/archive_format.h"
#include "tlib/files/file_context.h"

namespace {

using test_support::Bytes;
using test_support::PakWriter;

// Text-like, repetitive and random entries between 4 KB and 1 MB.
std::string MakeEntry(std::mt19937& random, std::size_t size, int kind) {
  std::string data(size, '\0');
  static const char* const words[] = {"alpha ", "battle ", "camp ", "dungeon ", "effect ", "floor ", "guard ", "hero "};
  if (kind == 0) {
    std::size_t at = 0;
    while (at < size) {
      const char* word = words[random() % 8];
      for (; *word && at < size; ++word) data[at++] = *word;
    }
  } else if (kind == 1) {
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i / 64) % 7);
  } else {
    for (char& c : data) c = static_cast<char>(random());
  }
  return data;
}

struct Corpus {
  std::filesystem::path folder;
  std::vector<std::u16string> names;
  std::vector<PakIndexItem> items;
  Bytes index, data;
  std::uint64_t total = 0;
  std::size_t largest = 0;
};

const Corpus& BigArchive() {
  static const Corpus corpus = [] {
    Corpus made;
    made.folder = std::filesystem::temp_directory_path() / "zerin-archive-bench";
    std::filesystem::create_directories(made.folder);
    std::mt19937 random(7);
    PakWriter writer;
    int n = 0;
    while (made.total < 100u * 1024 * 1024) {
      const std::size_t size = 4096 + random() % (1024 * 1024);
      const std::string name = "d" + std::to_string(n % 16) + "\\e" + std::to_string(n) + ".bin";
      writer.Add(name, MakeEntry(random, size, n % 3), 1);
      made.names.push_back(platform::Utf8ToUtf16(name));
      made.total += size;
      made.largest = std::max(made.largest, size);
      ++n;
    }
    writer.Encode(made.index, made.data);
    PakWriter::WriteBytes(made.folder / "big.pak", PakWriter::Assemble(made.index, writer.RootCount(), made.data, 1));
    WalkPakIndex(made.index.data(), made.index.size(), writer.RootCount(), made.data.size(), made.items);
    tovrane::files::test::SetLanguageFolder(u"lang_en-US");
    OpenArchive(platform::Utf8ToUtf16((made.folder / "big.pak").string()).c_str(), nullptr);
    return made;
  }();
  return corpus;
}

void ArchiveReadEveryEntry(benchmark::State& state) {
  const Corpus& corpus = BigArchive();
  std::vector<BYTE> buffer(corpus.largest);
  for (auto _ : state) {
    for (const std::u16string& name : corpus.names) {
      DWORD got = 0;
      if (!ReadArchiveFile(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), &got))
        state.SkipWithError("read failed");
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.total));
}
BENCHMARK(ArchiveReadEveryEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

void RawInflateSameStreams(benchmark::State& state) {
  const Corpus& corpus = BigArchive();
  std::vector<BYTE> buffer(corpus.largest);
  for (auto _ : state) {
    for (const PakIndexItem& item : corpus.items) {
      if (item.entry.is_directory()) continue;
      z_stream z{};
      inflateInit2(&z, -15);
      z.next_in = const_cast<Bytef*>(corpus.data.data() + item.entry.data_offset);
      z.avail_in = static_cast<uInt>(item.entry.packed_size);
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(item.entry.size);
      if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
      inflateEnd(&z);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.total));
}
BENCHMARK(RawInflateSameStreams)->Unit(benchmark::kMillisecond)->UseRealTime();

void IndexHundredThousandEntries(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zerin-archive-bench";
  const std::filesystem::path file = folder / "many.pak";
  PakWriter writer;
  for (int i = 0; i < 100000; ++i)
    writer.Add("f" + std::to_string(i % 100) + "\\g" + std::to_string(i % 7) + "\\entry" + std::to_string(i) + ".dat", "x", 1);
  writer.Write(file);
  tovrane::files::test::SetLanguageFolder(u"lang_en-US");
  const std::u16string path = platform::Utf8ToUtf16(file.string());
  for (auto _ : state) {
    state.PauseTiming();
    tovrane::files::test::ResetArchives();
    state.ResumeTiming();
    if (!OpenArchive(path.c_str(), nullptr)) state.SkipWithError("open failed");
  }
  if (!FindArchiveEntry(nullptr, u"f99\\g4\\entry99999.dat")) state.SkipWithError("lookup failed");
  tovrane::files::test::ResetArchives();
}
BENCHMARK(IndexHundredThousandEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
