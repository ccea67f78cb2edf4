/*
 * Builds .x files in memory, opens them with the X file reader and checks the objects, bytes and
 * error codes that come back. XFile does the whole opening in its constructor, so a test looks at
 * result() first and walks enumeration() only after success. NameOf, BytesOf and the two Describe
 * functions flatten objects into values that compare with ==, which is how the text and binary
 * forms of one fixture are matched. Objects got from GetChild are released by the caller before
 * the XFile goes out of scope.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx9_xfile.h"
#include "platform/d3dx/hierarchy_fixture.h"
#include "support/test_names.h"
#include "support/xfile_writer.h"

namespace {

using test_support::XFileBinaryWriter;

// An enumeration of a file in memory through a file that knows the standard templates.
class XFile {
 public:
  // The load description only points into bytes_, so the string stays a member for as long as the
  // enumeration lives. A failed open is kept in result_ and does not fail the test here, because
  // many tests expect one.
  explicit XFile(const std::string& bytes) : bytes_(bytes) {
    EXPECT_EQ(D3DXFileCreate(&file_), S_OK);
    EXPECT_EQ(file_->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES), S_OK);
    const D3DXF_FILELOADMEMORY memory{bytes_.data(), bytes_.size()};
    result_ = file_->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, &enumeration_);
  }
  ~XFile() {
    // After a failed open there may be no enumeration to release. Where there is one, it goes
    // before the file that made it.
    if (enumeration_) enumeration_->Release();
    file_->Release();
  }
  HRESULT result() const { return result_; }
  ID3DXFileEnumObject* enumeration() const { return enumeration_; }

 private:
  std::string bytes_;
  ID3DXFile* file_ = nullptr;
  ID3DXFileEnumObject* enumeration_ = nullptr;
  HRESULT result_ = E_FAIL;
};

// Asks twice: a null buffer yields the size, then the name is copied. The size counts the
// terminating zero, so "Small" gives 6 and is cut back to 5 characters. The subtraction relies on
// a size of at least 1, even for an unnamed object.
std::string NameOf(ID3DXFileData* data) {
  SIZE_T size = 0;
  data->GetName(nullptr, &size);
  std::string name(size, '\0');
  data->GetName(name.data(), &size);
  name.resize(size - 1);
  return name;
}

// The locked pointer holds only until Unlock, so the bytes are copied out before it. A size of 0
// gives an empty vector, which the test of unknown references relies on.
std::vector<BYTE> BytesOf(ID3DXFileData* data) {
  SIZE_T size = 0;
  LPCVOID bytes = nullptr;
  data->Lock(&size, &bytes);
  std::vector<BYTE> copy(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
  data->Unlock();
  return copy;
}

// Every object with its type, name, bytes and children, in order.
void Describe(ID3DXFileData* data, std::ostringstream& out) {
  GUID type{};
  data->GetType(&type);
  // The hex flag stays set on the stream, so the bytes below come out in hex as well: 10 is
  // written as "a.". Of the type's GUID only the first field is written.
  out << "(" << std::hex << type.Data1 << " " << NameOf(data) << (data->IsReference() ? " ref" : "") << " ";
  for (BYTE b : BytesOf(data)) out << static_cast<int>(b) << ".";
  SIZE_T children = 0;
  data->GetChildren(&children);
  for (SIZE_T i = 0; i < children; ++i) {
    ID3DXFileData* child = nullptr;
    EXPECT_EQ(data->GetChild(i, &child), S_OK);
    // Recursion goes as deep as the objects nest, so this is meant for the small fixtures and not
    // for the nesting test further down.
    Describe(child, out);
    child->Release();
  }
  out << ")";
}

std::string Describe(ID3DXFileEnumObject* enumeration) {
  std::ostringstream out;
  SIZE_T count = 0;
  enumeration->GetChildren(&count);
  for (SIZE_T i = 0; i < count; ++i) {
    ID3DXFileData* data = nullptr;
    EXPECT_EQ(enumeration->GetChild(i, &data), S_OK);
    Describe(data, out);
    data->Release();
  }
  return out.str();
}

// The caller owns the returned object and must release it. A failed lookup is recorded but does
// not stop the test.
ID3DXFileData* Child(ID3DXFileEnumObject* enumeration, SIZE_T index) {
  ID3DXFileData* data = nullptr;
  EXPECT_EQ(enumeration->GetChild(index, &data), S_OK);
  return data;
}

struct HeaderCase {
  std::string name;
  std::string bytes;
  HRESULT expected;
};

class XFileHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(XFileHeaderTest, RefusesWhatItCannotRead) {
  const XFile file(GetParam().bytes);
  EXPECT_EQ(file.result(), GetParam().expected);
}

// A full header is 16 bytes and each refused case spoils one part of it. The last case shows that
// a header with nothing after it is a valid file without objects. Test names may hold only
// letters, digits and underscores, so the spaced names go through TestName.
INSTANTIATE_TEST_SUITE_P(
    Headers, XFileHeaderTest,
    ::testing::Values(HeaderCase{"shorter than a header", "xof 0303txt", D3DXFERR_BADFILETYPE},
                      HeaderCase{"another magic", "xyz 0303txt 0032", D3DXFERR_BADFILETYPE},
                      HeaderCase{"text compressed", "xof 0303tzip0032", D3DXFERR_BADFILETYPE},
                      HeaderCase{"binary compressed", "xof 0303bzip0032", D3DXFERR_BADFILETYPE},
                      HeaderCase{"float size 16", "xof 0303txt 0016", D3DXFERR_BADFILEFLOATSIZE},
                      HeaderCase{"version not digits", "xof 03a3txt 0032", D3DXFERR_BADFILEVERSION},
                      HeaderCase{"empty text file", "xof 0303txt 0032", S_OK}),
    [](const auto& info) { return test_support::TestName(info.param.name); });

TEST(XFileTest, TextAndBinaryFormsGiveTheSameObjects) {
  for (const char* fixture : {"cube.x", "two_frames.x", "skinned_strip.x"}) {
    const std::string text = xfile_test::ReadFixture(fixture);
    const XFile from_text(text);
    const XFile from_binary(XFileBinaryWriter::FromText(text));
    const XFile from_doubles(XFileBinaryWriter::FromText(text, true));
    // Describe uses the enumeration without a null check, so all three files must have opened
    // before it is called.
    ASSERT_EQ(from_text.result(), S_OK) << fixture;
    ASSERT_EQ(from_binary.result(), S_OK) << fixture;
    ASSERT_EQ(from_doubles.result(), S_OK) << fixture;
    const std::string expected = Describe(from_text.enumeration());
    EXPECT_EQ(Describe(from_binary.enumeration()), expected) << fixture;
    EXPECT_EQ(Describe(from_doubles.enumeration()), expected) << fixture;
  }
}

// Starts with its own header, so a test only appends objects to get a whole file. Pair takes 6
// bytes, a WORD and a DWORD without padding. Grid ends in [...], which opens it to children of any
// type.
const char kCustomTemplates[] = R"(xof 0303txt 0032
template Pair { <11111111-2222-3333-4444-555555555555> WORD a; DWORD b; }
template Grid {
  <11111111-2222-3333-4444-666666666666>
  DWORD rows; DWORD columns; array Pair cells[rows][columns]; STRING label; FLOAT scale; [...]
}
)";

TEST(XFileTest, MembersAreLaidOutByTheirTemplatesWithArraysSizedByEarlierMembers) {
  const XFile file(std::string(kCustomTemplates) + "Grid Small { 1; 2; 7; 8;, 9; 10;; \"ab\"; 0.5; }\n");
  ASSERT_EQ(file.result(), S_OK);
  ID3DXFileData* const grid = Child(file.enumeration(), 0);
  // One row of two columns makes two cells: (7, 8) and (9, 10), 6 bytes each. With the two counts
  // before them and "ab" plus its zero after them, scale starts at byte 23, unaligned, and the
  // object is 27 bytes long.
  std::vector<BYTE> expected = {1, 0, 0, 0, 2, 0, 0, 0, 7, 0, 8, 0, 0, 0, 9, 0, 10, 0, 0, 0, 'a', 'b', 0};
  const float scale = 0.5f;
  expected.insert(expected.end(), reinterpret_cast<const BYTE*>(&scale), reinterpret_cast<const BYTE*>(&scale) + 4);
  EXPECT_EQ(BytesOf(grid), expected);
  EXPECT_EQ(NameOf(grid), "Small");
  GUID type{};
  grid->GetType(&type);
  EXPECT_EQ(type.Data1, 0x11111111u);
  grid->Release();
}

TEST(XFileTest, ReferencesStandForTheNamedObjectAndUnknownNamesKeepOnlyTheirName) {
  const XFile file(std::string(kCustomTemplates) +
                   "Pair First { 1; 2; }\nGrid { 0; 0; \"\"; 1.0; { First } { Nowhere } }\n");
  ASSERT_EQ(file.result(), S_OK);
  // Templates are not enumerated, so First is object 0 and the Grid is object 1.
  ID3DXFileData* const grid = Child(file.enumeration(), 1);
  SIZE_T children = 0;
  grid->GetChildren(&children);
  ASSERT_EQ(children, 2u);
  ID3DXFileData* found = nullptr;
  ASSERT_EQ(grid->GetChild(0, &found), S_OK);
  EXPECT_TRUE(found->IsReference());
  EXPECT_EQ(NameOf(found), "First");
  EXPECT_EQ(BytesOf(found), (std::vector<BYTE>{1, 0, 2, 0, 0, 0}));
  // An unknown name does not fail the load. It leaves a child that has its name and no bytes.
  ID3DXFileData* missing = nullptr;
  ASSERT_EQ(grid->GetChild(1, &missing), S_OK);
  EXPECT_EQ(NameOf(missing), "Nowhere");
  EXPECT_TRUE(BytesOf(missing).empty());
  // Starts as a non-null value so that the check below proves the failed call cleared it.
  ID3DXFileData* past = reinterpret_cast<ID3DXFileData*>(1);
  EXPECT_EQ(grid->GetChild(2, &past), DXFILEERR_NOMOREOBJECTS);
  EXPECT_EQ(past, nullptr);
  found->Release();
  missing->Release();
  grid->Release();
  ID3DXFileData* none = nullptr;
  EXPECT_EQ(file.enumeration()->GetChild(2, &none), D3DXFERR_NOMOREOBJECTS);
}

struct MalformedCase {
  std::string name;
  std::string body;
};

class XFileMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

// Each body is tried as text and in binary form. Only failure is asked for, not a particular code.
TEST_P(XFileMalformedTest, FailsWithAnErrorResult) {
  const std::string text = std::string(kCustomTemplates) + GetParam().body;
  EXPECT_TRUE(FAILED(XFile(text).result()));
  EXPECT_TRUE(FAILED(XFile(XFileBinaryWriter::FromText(text)).result()));
}

// The first case asks for 10^12 cells, a product beyond 32 bits, with values for just one. In the
// cycle, B refers back to the A that contains it, so a walk would never end. The last two cases
// hold no object at all: the template declaration itself must be refused, since an array of Empty
// could repeat without using up input, and n is not yet read when v needs it.
INSTANTIATE_TEST_SUITE_P(
    Bodies, XFileMalformedTest,
    ::testing::Values(
        MalformedCase{"array longer than the values", "Grid { 1000000; 1000000; 1; 2; }"},
        MalformedCase{"unknown template", "Nothing { 1; }"},
        MalformedCase{"float where an integer belongs", "Pair { 1.5; 2; }"},
        MalformedCase{"missing closing brace", "Pair { 1; 2; "},
        MalformedCase{"string where a number belongs", "Pair { \"a\"; 2; }"},
        MalformedCase{"reference cycle", "Grid A { 0; 0; \"\"; 1.0; Grid B { 0; 0; \"\"; 1.0; { A } } }"},
        MalformedCase{"array of a template that reads nothing",
                      "template Empty { <11111111-2222-3333-4444-777777777777> }\n"
                      "template Many { <11111111-2222-3333-4444-888888888888> DWORD n; array Empty e[n]; }"},
        MalformedCase{"array sized by a later member",
                      "template Bad { <11111111-2222-3333-4444-999999999999> array DWORD v[n]; DWORD n; }"}),
    [](const auto& info) { return test_support::TestName(info.param.name); });

// The bound lies somewhere between the two depths. The deeper file must come back as a parse error
// instead of exhausting the stack.
TEST(XFileTest, NestingIsBoundedAndWalkedWithoutRecursion) {
  auto nested = [](int depth) {
    std::string text = "xof 0303txt 0032\n";
    for (int i = 0; i < depth; ++i) text += "Frame {\n";
    for (int i = 0; i < depth; ++i) text += "}\n";
    return text;
  };
  EXPECT_EQ(XFile(nested(1000)).result(), S_OK);
  EXPECT_EQ(XFile(nested(100000)).result(), D3DXFERR_PARSEERROR);
}

TEST(XFileTest, ReferencesThatMultiplyAWalkBeyondTheFileAreRefused) {
  // Each frame refers to the previous one twice: a full walk would visit 2^40 objects.
  std::string text = "xof 0303txt 0032\nFrame F0 { }\n";
  // There is no cycle here, so a cycle check alone would let it pass. A walk of F1 visits 3
  // objects, of F2 7 and of F3 15, roughly doubling with each short line.
  for (int i = 1; i <= 40; ++i)
    text += "Frame F" + std::to_string(i) + " { {F" + std::to_string(i - 1) + "} {F" + std::to_string(i - 1) + "} }\n";
  EXPECT_EQ(XFile(text).result(), D3DXFERR_BADDATAREFERENCE);
}

TEST(XFileTest, RegisteringTemplatesRefusesDataObjects) {
  ID3DXFile* file = nullptr;
  ASSERT_EQ(D3DXFileCreate(&file), S_OK);
  const std::string templates = kCustomTemplates;
  EXPECT_EQ(file->RegisterTemplates(templates.data(), templates.size()), S_OK);
  // The same templates passed alone just above, so the appended Pair object is what this text
  // adds.
  const std::string with_data = templates + "Pair { 1; 2; }";
  EXPECT_EQ(file->RegisterTemplates(with_data.data(), with_data.size()), D3DXFERR_PARSEERROR);
  file->Release();
}

}  // namespace
