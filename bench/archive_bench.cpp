// Reading a data archive of about 100 MB of mixed entries against raw zlib inflate of the same
// streams; reading 32 MB of incompressible (stored) entries against a plain copy and a plain
// file read of the same bytes; indexing an archive of 100,000 entries. Each read benchmark
// mounts its archive again when another benchmark has unmounted it.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/kernel/strings.h"
#include "support/pak_writer.h"
#include "tlib/files/archive.h"
#include "tlib/files/archive_format.h"
#include "tlib/files/cfile.h"
#include "tlib/files/file_context.h"
#include "scratch_folder.h"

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
  std::filesystem::path file;
  std::vector<std::u16string> names;
  std::vector<PakIndexItem> items;
  Bytes index, data;
  std::uint64_t total = 0;
  std::size_t largest = 0;
  std::uint64_t data_start = 0;  // where the data area starts in the file
};

// The run's own folder, removed when the program ends.
const std::filesystem::path& BenchFolder() {
  static const bench_scratch::OwnFolder folder("zerin-archive-bench");
  return folder.path();
}

// Writes an archive of entries made by make(random, n) until total bytes, under folder prefix.
template <typename Make>
Corpus WriteCorpus(const std::string& file_name, const std::string& prefix, std::uint64_t total, Make make) {
  Corpus made;
  made.file = BenchFolder() / file_name;
  std::mt19937 random(7);
  PakWriter writer;
  for (int n = 0; made.total < total; ++n) {
    const std::string data = make(random, n);
    const std::string name = prefix + "d" + std::to_string(n % 16) + "\\e" + std::to_string(n) + ".bin";
    writer.Add(name, data, 1);
    made.names.push_back(platform::Utf8ToUtf16(name));
    made.total += data.size();
    made.largest = std::max(made.largest, data.size());
  }
  writer.Encode(made.index, made.data);
  const Bytes whole = PakWriter::Assemble(made.index, writer.RootCount(), made.data, 1);
  made.data_start = whole.size() - made.data.size();
  PakWriter::WriteBytes(made.file, whole);
  WalkPakIndex(made.index.data(), made.index.size(), writer.RootCount(), made.data.size(), made.items);
  return made;
}

// Mounts the corpus unless its first entry is already found (another benchmark may have
// unmounted every archive).
const Corpus& Mounted(const Corpus& corpus) {
  tovrane::files::test::SetLanguageFolder(u"lang_en-US");
  if (!FindArchiveEntry(nullptr, corpus.names.front().c_str()))
    OpenArchive(platform::Utf8ToUtf16(corpus.file.string()).c_str(), nullptr);
  return corpus;
}

// Text-like, repetitive and random entries between 4 KB and 1 MB: about 100 MB.
const Corpus& BigArchive() {
  static const Corpus corpus = WriteCorpus("big.pak", "", 100u * 1024 * 1024, [](std::mt19937& random, int n) {
    const std::size_t size = 4096 + random() % (1024 * 1024);
    return MakeEntry(random, size, n % 3);
  });
  return Mounted(corpus);
}

// Random entries between 64 KB and 1 MB, which deflate keeps in stored blocks: about 32 MB.
const Corpus& StoredArchive() {
  static const Corpus corpus = WriteCorpus("stored.pak", "stored\\", 32u * 1024 * 1024, [](std::mt19937& random, int) {
    const std::size_t size = 65536 + random() % (1024 * 1024 - 65536);
    return MakeEntry(random, size, 2);
  });
  return Mounted(corpus);
}

void ReadEveryEntry(benchmark::State& state, const Corpus& corpus) {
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

void ArchiveReadEveryEntry(benchmark::State& state) { ReadEveryEntry(state, BigArchive()); }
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

void StoredEntries(benchmark::State& state) { ReadEveryEntry(state, StoredArchive()); }
BENCHMARK(StoredEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor for stored entries: copying the same bytes from memory into the buffer.
void PlainCopyOfStoredBytes(benchmark::State& state) {
  const Corpus& corpus = StoredArchive();
  std::vector<BYTE> buffer(corpus.largest);
  for (auto _ : state) {
    for (const PakIndexItem& item : corpus.items) {
      if (item.entry.is_directory()) continue;
      std::memcpy(buffer.data(), corpus.data.data() + item.entry.data_offset, item.entry.size);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.total));
}
BENCHMARK(PlainCopyOfStoredBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor a file reader meets: reading the same bytes of the archive file into the buffer.
void PlainReadOfStoredBytes(benchmark::State& state) {
  const Corpus& corpus = StoredArchive();
  std::vector<BYTE> buffer(corpus.largest);
  _CFile file;
  if (!file.open(platform::Utf8ToUtf16(corpus.file.string()).c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                 FILE_ATTRIBUTE_NORMAL))
    state.SkipWithError("open failed");
  for (auto _ : state) {
    for (const PakIndexItem& item : corpus.items) {
      if (item.entry.is_directory()) continue;
      if (!file.seek(static_cast<LONGLONG>(corpus.data_start + item.entry.data_offset)) ||
          !file.read(buffer.data(), static_cast<DWORD>(item.entry.size), nullptr))
        state.SkipWithError("read failed");
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.total));
}
BENCHMARK(PlainReadOfStoredBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void IndexHundredThousandEntries(benchmark::State& state) {
  const std::filesystem::path file = BenchFolder() / "many.pak";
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
