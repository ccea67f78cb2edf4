// The save image's header and file form: layout, the older header, and files cut anywhere.
#include "script/save/save_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "support/program_folder.h"

namespace save_image_test {

using namespace tovrane::script;

namespace {

// The data block has an odd length of seven bytes, so everything behind it is unaligned and a
// reader that assumes alignment or padding would show up.
save_image_t SampleImage() {
  save_image_t image;
  image.header.type = kGameSaveType;
  image.header.version = 0x01020003;
  std::strcpy(image.header.product.data(), "zerin_1");
  const std::u16string title = u"Chapter \u00e9";
  std::copy(title.begin(), title.end(), image.header.title.begin());
  std::strcpy(image.header.script.data(), "story");
  std::strcpy(image.header.label.data(), "top");
  image.data = {1, 2, 3, 4, 5, 6, 7};
  image.extra = {1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0};
  return image;
}

// Copies the bytes instead of casting the pointer, because offsets such as 283 are not aligned for
// a four-byte word.
std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes.data() + at, 4);
  return word;
}

TEST(SaveImage, FileFormHasTheHeaderAtItsOffsetsThenBothBlocks) {
  const save_image_t image = SampleImage();
  const std::vector<std::uint8_t> form = save_file_form(image);
  // Header, length word, seven data bytes, length word, twelve extra bytes: 299 in all, with no
  // padding between the blocks.
  ASSERT_EQ(form.size(), 272u + 4 + 7 + 4 + 12);
  EXPECT_EQ(WordAt(form, 0), form.size());
  EXPECT_EQ(WordAt(form, 4), 6u);
  EXPECT_EQ(WordAt(form, 8), 1u);
  EXPECT_EQ(WordAt(form, 12), 0x01020003u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(form.data() + 16)), "zerin_1");
  EXPECT_EQ(form[80], 'C');
  // The title is stored as two-byte units. "Chapter " has eight of them, so the accented letter is
  // at 80 + 16 = 96, low byte first.
  EXPECT_EQ(form[80 + 2 * 8], 0xE9);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(form.data() + 208)), "story");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(form.data() + 240)), "top");
  EXPECT_EQ(WordAt(form, 272), 7u);
  // The second length word directly follows the data: 272 + 4 + 7 = 283.
  EXPECT_EQ(WordAt(form, 283), 12u);
}

TEST(SaveImage, FormReadsBackAsTheImage) {
  const save_image_t image = SampleImage();
  const std::vector<std::uint8_t> form = save_file_form(image);
  save_image_t read;
  ASSERT_TRUE(read_save_image(form.data(), form.size(), 1252, read));
  // Compared with the form and not with the image, since the sample never sets its size; the
  // number is worked out when the form is made.
  EXPECT_EQ(read.header.size, form.size());
  EXPECT_EQ(read.header.title, image.header.title);
  EXPECT_EQ(read.header.script, image.header.script);
  EXPECT_EQ(read.header.label, image.header.label);
  EXPECT_EQ(read.data, image.data);
  EXPECT_EQ(read.extra, image.extra);
}

// A format 5 header of 208 bytes and a data length of zero, with nothing behind it. The zero fill
// also ends the texts, which are copied without their terminators; a title has 64 bytes up to the
// script name at 144.
std::vector<std::uint8_t> OldForm(const std::string& title) {
  std::vector<std::uint8_t> form(208 + 4, 0);
  const std::uint32_t words[] = {0, 5, 1, 0};
  std::memcpy(form.data(), words, sizeof words);
  std::memcpy(form.data() + 16, "zerin_1", 7);
  std::memcpy(form.data() + 80, title.data(), title.size());
  std::memcpy(form.data() + 144, "old_story", 9);
  std::memcpy(form.data() + 176, "start", 5);
  return form;
}

TEST(SaveImage, OlderHeaderIsConvertedWithItsTitleInTheCodePage) {
  const std::vector<std::uint8_t> form = OldForm("Caf\xE9");
  save_image_t image;
  ASSERT_TRUE(read_save_image(form.data(), form.size(), 1252, image));
  // Conversion happens on reading, so the rest of the program sees only the current format number,
  // not the 5 in the file.
  EXPECT_EQ(image.header.format, 6u);
  EXPECT_EQ(std::u16string(image.header.title.data()), u"Caf\u00e9");
  EXPECT_EQ(std::string(image.header.script.data()), "old_story");
  EXPECT_EQ(std::string(image.header.label.data()), "start");
  EXPECT_TRUE(image.data.empty());
}

// A null header asks only for the check. The result is the length of the header found, 208 for the
// older one, and 0 if it is refused, as with a header that is one byte short.
TEST(SaveImage, UnknownFormatsAndShortHeadersAreRefused) {
  std::vector<std::uint8_t> form = save_file_form(SampleImage());
  form[4] = 7;
  EXPECT_FALSE(parse_save_header(nullptr, form.data(), form.size(), 0));
  EXPECT_FALSE(parse_save_header(nullptr, form.data(), 7, 0));
  const std::vector<std::uint8_t> old = OldForm("x");
  EXPECT_FALSE(parse_save_header(nullptr, old.data(), 207, 0));
  EXPECT_EQ(parse_save_header(nullptr, old.data(), 208, 1252), 208u);
}

// Cuts the form at each length from 0 to 299. A missing block is accepted as empty and a cut data
// block is refused, while a cut extra block costs only the save point.
TEST(SaveImage, FormCutAtEveryOffsetIsReadWithinItsBytes) {
  const save_image_t image = SampleImage();
  const std::vector<std::uint8_t> form = save_file_form(image);
  const std::size_t data_end = 272 + 4 + image.data.size();
  for (std::size_t size = 0; size <= form.size(); ++size) {
    // An exact-size copy, so a read past its end is a read past the block.
    const std::vector<std::uint8_t> cut(form.begin(), form.begin() + size);
    save_image_t read;
    const bool accepted = read_save_image(cut.data(), cut.size(), 0, read);
    if (size < 272) {
      EXPECT_FALSE(accepted) << size;
    } else if (size < 276) {
      EXPECT_TRUE(accepted) << size;  // the data block's length word is missing: no data
      EXPECT_TRUE(read.data.empty()) << size;
    } else if (size < data_end) {
      EXPECT_FALSE(accepted) << size;  // cut inside the data block
    } else {
      EXPECT_TRUE(accepted) << size;
      EXPECT_EQ(read.data, image.data) << size;
      // The extra block is there only if it is complete: from 283 to 298 bytes the form is
      // accepted without it.
      EXPECT_EQ(read.extra.empty(), size < form.size()) << size;
    }
  }
}

// Gives the tests that go through real files a program folder to write in.
class SaveFileTest : public test_support::ProgramFolderTest {};

TEST_F(SaveFileTest, WrittenFileReadsBackAndACutFileIsRefused) {
  const std::u16string path = save_file_path(5);
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(write_save_file(path.c_str(), SampleImage()));
  save_image_t read;
  ASSERT_TRUE(read_save_file(path.c_str(), 0, read));
  EXPECT_EQ(read.data, SampleImage().data);

  const std::string host = platform::HostPath(path);
  const std::uintmax_t size = std::filesystem::file_size(host);
  std::ifstream in(host, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Every shortened file is refused, even where the inflated form could do without its tail,
  // because a cut compressed file no longer unpacks completely.
  for (std::uintmax_t cut = 0; cut < size; ++cut) {
    // The stream is a temporary, closed at the end of the statement, so the shortened file is
    // complete on disk before it is read.
    std::ofstream(host, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
    EXPECT_FALSE(read_save_file(path.c_str(), 0, read)) << cut;
  }
}

// Both a path with no file behind it and a null path give false.
TEST_F(SaveFileTest, MissingFileIsUnreadable) {
  save_image_t read;
  EXPECT_FALSE(read_save_file(save_file_path(77).c_str(), 0, read));
  EXPECT_FALSE(read_save_file(nullptr, 0, read));
}

}  // namespace

}  // namespace save_image_test
