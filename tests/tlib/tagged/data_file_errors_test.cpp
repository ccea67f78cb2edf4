#include "tlib/tagged/data_file_errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/kernel/debug_output.h"

namespace {

TEST(DataFileErrors, FormatErrorCarriesTheName) {
  try {
    tovrane::raise_format_error(u"can't load. %s", u"btConfig");
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "can't load. btConfig");
  }
}

TEST(DataFileErrors, CodedErrorPrefixesTheCode) {
  try {
    tovrane::raise_coded_error(12, std::runtime_error("btConfig irregular value"));
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "12:btConfig irregular value");
  }
}

TEST(DataFileErrors, DeserializeErrorLine) {
  platform::test::DebugOutputCapture capture;
  tovrane::log_deserialize_error(u"btText", std::runtime_error("can't deserialize. btText"));
  EXPECT_EQ(capture.Text(), u"src/tlib/tdlDeserialize(88): error: deserialize. can't deserialize. btText \"btText\"\r\n");
}

}  // namespace
