// The import menu's questions, answered by the story engine's import once start-up installed it.
#include "frontend/menus/import_services.h"

#include "script/import/import_fixture.h"

namespace import_services_test {

using namespace tovrane::frontend;

namespace {

class ImportServices : public import_test::ImportTest {
 protected:
  void TearDown() override {
    // The installed answers are shared by the whole program, so they are emptied before the next
    // test.
    import_services() = {};
    ImportTest::TearDown();
  }
};

TEST_F(ImportServices, TheImportMenuAsksTheImport) {
  ASSERT_EQ(SaveInto(0), 0);
  tovrane::script::set_import_source(u"zerin_1", u"Zerin", -1, 4);
  install_import_services();
  // Starts with text in it, to show that a usable source clears the refusal.
  std::u16string refusal = u"old";
  EXPECT_EQ(import_source_title(), u"Zerin");
  EXPECT_TRUE(import_source_available(refusal));
  EXPECT_EQ(refusal, u"");
  // Slot 0 was saved above; slot 3 was not.
  EXPECT_TRUE(import_slot_usable(0));
  EXPECT_FALSE(import_slot_usable(3));

  // Nothing was saved for this title, so the refusal names it.
  tovrane::script::set_import_source(u"belthor_2", u"Belthor", -1, 4);
  EXPECT_FALSE(import_source_available(refusal));
  EXPECT_EQ(refusal, u"No save data of \"Belthor\" was found.");
}

}  // namespace

}  // namespace import_services_test
