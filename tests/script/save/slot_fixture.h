// Save slots in a private user folder: saves written by write_save_file, thumbnail files built
// byte by byte, file times set exactly, sleeps recorded instead of waited for, and the slot
// table, the file-number base and the file faults put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/kernel/clock.h"
#include "script/save/save_image.h"
#include "script/save/slot_files.h"
#include "script/save/slot_table.h"
#include "script/save/thumbnail_block.h"
#include "support/program_folder.h"
#include "tlib/files/stored_fields.h"
#include "tlib/sys/system_helpers.h"

namespace save_test {

using namespace tovrane::script;

// 2026-12-14 15:04:05 UTC as file-time ticks, and one second of them.
inline constexpr std::int64_t kSecond = 10'000'000;
inline constexpr std::int64_t kBaseTime = 116444736000000000 + 1797260645 * kSecond;

class SlotTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    platform::test::RecordSleeps(true);
    Reset();
  }
  void TearDown() override {
    platform::test::ClearFileFailures();
    platform::test::RecordSleeps(false);
    Reset();
    ProgramFolderTest::TearDown();
  }
  static void Reset() {
    file_number_base = 1;
    slot_table_valid() = false;
    save_slots() = slot_table_t{};
  }

  // A game save (type 1) for the slot, written at `ticks`.
  static void WriteSave(int slot, const std::u16string& title, std::uint32_t type = kGameSaveType,
                        std::int64_t ticks = kBaseTime) {
    save_image_t image;
    image.header.type = type;
    std::copy(title.begin(), title.end(), image.header.title.begin());
    image.data = {1, 2, 3, static_cast<std::uint8_t>(slot)};
    const std::u16string path = slot_save_path(slot);
    ASSERT_TRUE(write_save_file(path.c_str(), image));
    SetTime(path, ticks);
  }
  static void SetTime(const std::u16string& path, std::int64_t ticks) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
  }

  static std::string Read(const std::u16string& path) {
    std::ifstream in(platform::HostPath(path), std::ios::binary);
    if (!in) return "<none>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Write(const std::u16string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(platform::HostPath(path)).parent_path());
    std::ofstream(platform::HostPath(path), std::ios::binary) << bytes;
  }
  static bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  // A 2 x 2 24-bit bitmap with a thumbnail block (version 3 unless `block` is given).
  static std::string ThumbnailFile(int slot, const std::u16string& title, std::uint32_t flags = 0) {
    thumbnail_block_t block;
    block.slot = static_cast<std::uint32_t>(slot);
    block.flags = flags;
    block.title = title;
    const auto bytes = encode_thumbnail_block(block);
    return BitmapAround(std::string(bytes.begin(), bytes.end()));
  }
  // The bitmap's headers (pixel offset past `block`), `block`, then the pixels.
  static std::string BitmapAround(const std::string& block) {
    std::string file(54, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(file.data());
    p[0] = 'B';
    p[1] = 'M';
    stored::PutU32(p + 2, static_cast<std::uint32_t>(54 + block.size() + 16));
    stored::PutU32(p + 10, static_cast<std::uint32_t>(54 + block.size()));
    stored::PutU32(p + 14, 40);
    stored::PutU32(p + 18, 2);
    stored::PutU32(p + 22, 2);
    stored::PutU16(p + 26, 1);
    stored::PutU16(p + 28, 24);
    stored::PutU32(p + 34, 16);
    return file + block + std::string("\x10\x20\x30\x40\x50\x60\0\0\x70\x80\x90\xA0\xB0\xC0\0\0", 16);
  }
  static void WriteThumbnail(int slot, const std::u16string& title) {
    Write(slot_thumbnail_path(slot), ThumbnailFile(slot, title));
  }
  // The slot number and CRC check of the block in a thumbnail file's bytes.
  static std::uint32_t SlotOf(const std::string& file) {
    return stored::GetU32(reinterpret_cast<const std::uint8_t*>(file.data()) + 54 + thumbnail_offset::slot);
  }
  static bool CrcHolds(const std::string& file) {
    const auto* block = reinterpret_cast<const std::uint8_t*>(file.data()) + 54;
    return stored::GetU32(block + thumbnail_offset::crc) == crc32_block128(block);
  }
};

}  // namespace save_test
