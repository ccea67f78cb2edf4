// Where an earlier game's saves are: the save-source folder that start-up hands to the file
// system for save imports.
#pragma once

#include <string>

namespace tovrane::data {

// "HalvicorWorks\<folder>" when the user's Documents folder holds at least one file
// "HalvicorWorks\<folder>\save\save???.dat", else empty. Answers are kept for the run.
std::u16string find_import_save_folder(const std::u16string& folder);

namespace test {
void ClearImportSaveFolderCache();
}  // namespace test

}  // namespace tovrane::data
