// Library loading: absent system DLLs, stand-in modules, real shared objects.
#include "platform/kernel/library.h"

#include <gtest/gtest.h>

namespace {
int answer() { return 42; }

TEST(Library, SystemDllIsAbsentWithoutAStandIn) {
  EXPECT_EQ(LoadLibraryW(u"d3d9.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryW(u"/usr/lib\\Shcore.dll"), nullptr);
}

TEST(Library, StandInModuleAnswersByNameWithoutRegardToCase) {
  platform::RegisterStandInModule(u"Probe.dll", {{"Answer", reinterpret_cast<FARPROC>(&answer)}});
  // The folder and the letter case differ from the registered name, yet the module is found.
  HMODULE module = LoadLibraryW(u"C:\\Windows\\System32\\PROBE.DLL");
  ASSERT_NE(module, nullptr);
  // FARPROC is a generic function pointer and must be cast back to the real signature before the
  // call.
  const auto entry = reinterpret_cast<int (*)()>(GetProcAddress(module, "Answer"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(), 42);
  EXPECT_EQ(GetProcAddress(module, "Missing"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(module));
  platform::UnregisterStandInModule(u"probe.dll");
  EXPECT_EQ(LoadLibraryW(u"probe.dll"), nullptr);
}

TEST(Library, RealSharedObjectByItsLinuxName) {
  HMODULE module = LoadLibraryW(platform::IcuCommonLibraryName().c_str());
  ASSERT_NE(module, nullptr);
  // ICU can export its functions with a version suffix, so the plain name may not exist in the
  // library.
  const std::string entry = "u_isalpha" + platform::IcuSymbolSuffix();
  EXPECT_NE(GetProcAddress(module, entry.c_str()), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  // The first call gave the handle up, so a second release must fail.
  EXPECT_FALSE(FreeLibrary(module));
}
}  // namespace
