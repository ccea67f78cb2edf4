// Floor objects on fixture tables: master records of a trap, an exit, a stackable item and a
// plain object, battle texts naming them, and helpers that write and read backups.
#pragma once

#include <string>

#include "battle/unit/lower.h"
#include "battle/unit/unit_fixture.h"
#include "data/tagged_documents.h"
#include "data/text/bt_text.h"

namespace unit_test {

// These master ids tie the fixture together: SetUp writes a btUnit row and a battle text under
// each, and Record looks the row up again by id. A new kind needs its entry in all of these
// places.
enum : std::int32_t { kTrap = 0x30, kExit = 0x31, kPotion = 0x02000001, kStone = 0x40, kPlainKind7 = 0x41 };

class LowerTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    // Battle texts stay loaded between tests, so they are dropped before the new file is written
    // and again in TearDown, or a later test could see these names.
    tovrane::invalidate_bt_text();
    // The value at offset 12 sets the kind, and with it the class a restore makes: 3 and 12 give
    // traps, 6 an item, and 1 a plain floor object.
    WriteTable("btUnit", test_support::Fld1(76, {
        FldRecord(76).Set(0, kPlainUnit).Set(16, 1).Set(44, 100.0f),
        FldRecord(76).Set(0, kTrap).Set(12, 3),
        FldRecord(76).Set(0, kExit).Set(12, 12),
        FldRecord(76).Set(0, kStone).Set(12, 1),
        FldRecord(76).Set(0, kPlainKind7).Set(12, 7),
        FldRecord(76).Set(0, kPotion).Set(12, 6).Set(24, 9).Set<std::uint8_t>(68, 0x01)}));
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("1").OpenObject();
    using named = std::pair<std::int32_t, const char*>;
    for (const auto& [id, name] : {named{kPlainUnit, "Golem"}, named{kTrap, "Snare"}, named{kExit, "Stairs"},
                                   named{kStone, "Stone"}, named{kPlainKind7, "Blade"}, named{kPotion, "Potion"}}) {
      // Texts are keyed by the id in decimal, so kTrap, 0x30, is stored under "48".
      text.Key(std::to_string(id)).String(name);
    }
    text.Close();
    WriteLoose("data/btText.dat", text.Bytes());
  }
  void TearDown() override {
    tovrane::invalidate_bt_text();
    UnitTest::TearDown();
  }

  lower_creation_record_t Record(std::int32_t master, tovrane::horizontal_t<int> at = {2, 3}) {
    lower_creation_record_t record;
    record.system = &system;
    // Takes a fresh id from the system's counter on each call, so records made in one test do not
    // share one.
    record.id = allocate_object_id(system.shared_counter);
    record.info = tovrane::info::unitinf_find(master);
    record.x = at.x;
    record.z = at.y;
    return record;
  }
  // The object's backup, parsed.
  tovrane::value_node Backup(const lower_t& object) {
    tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
    object.write(writer);
    document_ = tovrane::value_writer_take(writer);
    return data_test::parse_document(document_);
  }
  std::shared_ptr<lower_t> RoundTrip(const lower_t& object) {
    const tovrane::value_node backup = Backup(object);
    // The kind comes from the original's base_info; the rest comes from the backup.
    return restore_lower(system, object.base_info, backup);
  }

 private:
  data_test::bytes document_;
};

}  // namespace unit_test
