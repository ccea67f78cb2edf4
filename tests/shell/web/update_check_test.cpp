// The update check against the tests' server: the reply's status and lines, the release the
// question names, the signed manifest and every refusal before the player is asked, the
// download of a release with its installer started from the update folder, and the scripts'
// check.
#include "shell/web/update_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "platform/files/paths.h"
#include "platform/kernel/format.h"
#include "shell/dialogs/update_download_dialog.h"
#include "shell/web/update_fixture.h"
#include "shell/web/update_manifest.h"
#include "support/test_names.h"
#include "tlib/net/http_client.h"

namespace update_check_test {

using namespace platform::test;

namespace {
using tovrane::shell::RunUpdateCheck;
using tovrane::shell::UpdateValues;

// Starts from an empty collection on each call, so the counts in a test come from this one reply.
UpdateValues Parsed(const std::string& reply) {
  UpdateValues values;
  tovrane::shell::ParseUpdateReply(reply, values);
  return values;
}

// A key needs its "=" directly behind it: "names=" and "name =" both fail for "name". Lines are
// split at the LF alone, which is why the CR stays in the file's value.
TEST(UpdateReply, KeysMatchInAnyCaseOnlyWhenAnEqualsSignFollows) {
  const UpdateValues values = Parsed(
      "101 newer\nNAME=Zerin\nnames=wrong\nname =wrong\nExec=bin/setup.exe\nmajor=1\nsize=3\nfile=https://h/a\r\n");
  EXPECT_EQ(values.count(tovrane::shell::kUpdateName), 1u);
  EXPECT_EQ(tovrane::shell::FirstUpdateValue(values, tovrane::shell::kUpdateName), "Zerin");
  EXPECT_EQ(tovrane::shell::FirstUpdateValue(values, tovrane::shell::kUpdateExec), "bin/setup.exe");
  EXPECT_EQ(tovrane::shell::FirstUpdateValue(values, tovrane::shell::kUpdateFile), "https://h/a\r")
      << "a CR before the line's end stays in the value";
  // Five lines have the form key=value, but four are kept: name, exec, major and file. The "size"
  // line is dropped as a key the parser doesn't collect.
  EXPECT_EQ(values.size(), 4u);
  EXPECT_TRUE(Parsed("101").empty()) << "the status line is no key line";
}

// The number must end where the token ends. "1010" is therefore its own status and not 101 with
// something behind it, and "101abc" or an empty reply gives -1.
TEST(UpdateReply, TheStatusIsTheWholeFirstToken) {
  EXPECT_EQ(tovrane::shell::UpdateStatus("101\nname=x"), 101);
  EXPECT_EQ(tovrane::shell::UpdateStatus("101 newer\r\n"), 101);
  EXPECT_EQ(tovrane::shell::UpdateStatus("1010\n"), 1010);
  EXPECT_EQ(tovrane::shell::UpdateStatus("101abc\n"), -1);
  EXPECT_EQ(tovrane::shell::UpdateStatus(""), -1);
}

// One release text and how the player sees it. The lines go behind a "101" status line, and name
// becomes the test's name.
struct ReleaseCase {
  const char* name;
  const char* lines;
  const char16_t* shown;
};
class ReleaseText : public ::testing::TestWithParam<ReleaseCase> {};

// Repeated lines are resolved in two ways: for the version numbers the last line wins, for the
// name the first. With major=1 and major=3 the release is 3, while "First" stays ahead of
// "Second".
TEST_P(ReleaseText, TheLastVersionLinesAndTheFirstNameAreShown) {
  const tovrane::shell::UpdateRelease release = tovrane::shell::ReadUpdateRelease(Parsed(std::string("101\n") + GetParam().lines));
  // The letter stands for the revision: 2 is shown as b and 0 as a space, which is why some
  // expected texts end in a blank. %02d pads minor 5 to "05".
  EXPECT_EQ(platform::Format(u"%s ver.%d.%02d%c", release.name.c_str(), release.major, release.minor,
                             static_cast<int>(release.letter)),
            GetParam().shown);
}

// Numbers keep their low 16 bits: 65537 is 65536 + 1 and is read as 1. Text that isn't a number
// and lines that are missing both count as 0, so an empty release still formats as version 0.00.
INSTANTIATE_TEST_SUITE_P(
    Releases, ReleaseText,
    ::testing::Values(ReleaseCase{"revision_two_is_b", "name=Zerin\nmajor=1\nminor=5\nrevision=2\n", u"Zerin ver.1.05b"},
                      ReleaseCase{"revision_zero_is_a_space", "name=Zerin\nmajor=2\nminor=10\nrevision=0\n",
                                  u"Zerin ver.2.10 "},
                      ReleaseCase{"later_major_first_name", "name=First\nname=Second\nmajor=1\nmajor=3\n",
                                  u"First ver.3.00 "},
                      ReleaseCase{"low_16_bits", "name=Z\nmajor=65537\nminor=x\n", u"Z ver.1.00 "},
                      ReleaseCase{"nothing_given", "", u" ver.0.00 "}),
    test_support::ByName());

// The name is what follows the last "/" of the path, with query and fragment cut off; an address
// without a path gives an empty name. A backslash doesn't split, so "a\..\b" comes out whole, and
// it is PlainFileName that turns it down. The two must be used together.
TEST(UpdateManifest, FileNamesComeFromTheAddressPathAndMustBePlain) {
  EXPECT_EQ(tovrane::shell::UpdateFileName("https://h/dl/setup.exe?token=1#x"), "setup.exe");
  EXPECT_EQ(tovrane::shell::UpdateFileName("https://h/dl/"), "");
  EXPECT_EQ(tovrane::shell::UpdateFileName("https://h"), "");
  EXPECT_EQ(tovrane::shell::UpdateFileName("https://h/a\\..\\b"), "a\\..\\b");
  for (const char* bad : {"", ".", "..", "a\\b", "a/b"}) EXPECT_FALSE(tovrane::shell::PlainFileName(bad)) << bad;
  EXPECT_TRUE(tovrane::shell::PlainFileName("setup.exe"));
}

// Major decides first, then minor, then revision: against 1.2.3, version 1.3.0 is newer despite
// its lower revision, and 0.99.99 is older despite its higher minor. An equal version isn't newer.
TEST(UpdateManifest, OnlyAHigherVersionIsNewer) {
  const tovrane::shell::ProgramVersion running{1, 2, 3};
  struct Case {
    int major, minor, revision;
    bool newer;
  };
  for (const Case c : {Case{1, 2, 3, false}, Case{1, 2, 2, false}, Case{1, 1, 9, false}, Case{0, 99, 99, false},
                       Case{1, 2, 4, true}, Case{1, 3, 0, true}, Case{2, 0, 0, true}}) {
    tovrane::shell::UpdateRelease release;
    release.major = c.major;
    release.minor = c.minor;
    release.revision = c.revision;
    EXPECT_EQ(tovrane::shell::ReleaseNewerThan(release, running), c.newer) << c.major << "." << c.minor << "." << c.revision;
  }
}

// The release lines with the version lines replaced.
std::string WithVersion(const std::string& lines, const tovrane::shell::ProgramVersion& version) {
  // Cuts from "major=" up to "file=", so the version lines must stand together directly before the
  // first file line; whatever lies between is dropped. Without a "file=" the last substr would
  // throw, as its start would be past the end.
  const std::size_t from = lines.find("major="), to = lines.find("file=");
  return lines.substr(0, from) + "major=" + std::to_string(version.major) + "\nminor=" +
         std::to_string(version.minor) + "\nrevision=" + std::to_string(version.revision) + "\n" + lines.substr(to);
}

// Adds a good release and a view of the downloads to the update fixture. A test takes the unsigned
// lines from OneFileRelease, may change them, passes them through Signed and hands the result to
// ServeReply before it runs the check.
class UpdateCheck : public update_test::UpdateTest {
 public:
  // A release of one installer file.
  std::string OneFileRelease(const std::string& exec = "setup.exe") {
    // The exec line comes last because some refusal cases cut the text at "exec=" and append their
    // own. Moving it up would cut the file lines away as well.
    return "name=Zerin\nmajor=1\nminor=5\nrevision=2\n" + ServeFile("setup.exe", "installer bytes") + "exec=" + exec +
           "\n";
  }
  std::vector<test_support::RecordedRequest> FileRequests() const {
    std::vector<test_support::RecordedRequest> files;
    // rfind with position 0 can match at the very start only, so this is a prefix test. It leaves
    // out the check's own requests to "/update/".
    for (const auto& request : server_.Requests())
      if (request.Path().rfind("/files/", 0) == 0) files.push_back(request);
    return files;
  }
};

// Both replies are signed and carry a good release, so the status alone decides. "1010" guards
// against a comparison of the first three characters. The two requests expected below are one for
// each pass of the loop.
TEST_F(UpdateCheck, AStatusOtherThan101AsksNothing) {
  for (const char* status : {"100", "1010"}) {
    ServeReply(Signed(OneFileRelease(), nullptr, status));
    EXPECT_EQ(RunUpdateCheck(nullptr), 0) << status;
  }
  EXPECT_TRUE(MessageBoxCalls().empty());
  EXPECT_TRUE(FileRequests().empty());
  ASSERT_EQ(server_.Requests().size(), 2u);
  EXPECT_EQ(server_.Requests()[0].target, "/update/?" + web_test::VersionQuery() + "&locale=ENU_USA.1252")
      << "no account and no encoding";
  EXPECT_TRUE(tovrane::shell::UpdateReplyValues().empty());
}

// Covers both ways into the check, the full run and the question to the server with a client of
// the caller's. Each gives up before anything is sent.
TEST_F(UpdateCheck, WithoutAnUpdateRootNothingIsAsked) {
  web_test::StoreRoot("", u"UpdateServerRoot");
  EXPECT_EQ(RunUpdateCheck(nullptr), 0);
  HttpClient client;
  EXPECT_FALSE(tovrane::shell::CheckUpdateOnServer(client));
  client.Close();
  EXPECT_TRUE(server_.Requests().empty());
}

// The server takes the request and drops it without an answer. The log line is checked in two
// halves, before and behind the error number, so the test doesn't depend on which number the
// client reports. The player sees no message box.
TEST_F(UpdateCheck, AnUnreachableServerIsLoggedWithItsRoot) {
  test_support::HttpReply dropped;
  dropped.no_reply = true;
  server_.SetReply("/update/", dropped);
  EXPECT_EQ(RunUpdateCheck(nullptr), 0);
  EXPECT_TRUE(Logged(u"Connect failed(")) << "as the client's own line";
  EXPECT_TRUE(Logged(platform::Utf8ToUtf16(") : " + server_.BaseUrl() + "update/")));
  EXPECT_TRUE(MessageBoxCalls().empty());
}

// The reply would be accepted if it came whole, so time is the only reason for the refusal: one
// byte every 50 ms lets about six bytes through in the 300 ms.
TEST_F(UpdateCheck, AServerThatTricklesIsGivenUpAtTheDeadline) {
  platform::test::SetRequestDeadline(300);
  test_support::HttpReply trickle = test_support::TextReply(Signed(OneFileRelease()));
  trickle.piece_bytes = 1;
  trickle.piece_interval = std::chrono::milliseconds(50);
  server_.SetReply("/update/", trickle);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunUpdateCheck(nullptr), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(Logged(u"Connect failed(12002)")) << "the client's time-out";
  EXPECT_TRUE(MessageBoxCalls().empty());
  platform::test::SetRequestDeadline(0);
}

TEST_F(UpdateCheck, ANoKeepsTheGameAndTellsWhereTheCheckIsSwitchedOff) {
  ServeReply(Signed(OneFileRelease()));
  // The scripted answers are used up in order: No for the question, then OK for the notice that
  // follows it. They must be set before the check runs.
  ScriptMessageBox(IDNO);
  ScriptMessageBox(IDOK);
  EXPECT_EQ(RunUpdateCheck(nullptr), 0);
  const auto boxes = MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 2u);
  // Built from the served lines: major 1, minor 5 padded to 05, and revision 2 as the letter b.
  EXPECT_EQ(boxes[0].text, u"Zerin ver.1.05b has been found.\nDo you want to update?");
  EXPECT_EQ(boxes[0].caption, u"Question");
  EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(boxes[1].text, tovrane::shell::SystemText(151));
  EXPECT_EQ(boxes[1].caption, u"Information");
  EXPECT_TRUE(FileRequests().empty());
  // The collected values are cleared after a No as well, so nothing of the declined release is
  // left for later code to read.
  EXPECT_TRUE(tovrane::shell::UpdateReplyValues().empty());
}

// The file is stored flat in the update folder, so of "bin/setup.exe" only the last part is used
// to find it. The added "exec=other.exe" shows that the first exec line counts. A result of 1
// means that the installer was started.
TEST_F(UpdateCheck, AnInstallerInAFolderStartsFromTheUpdateFolderOnceItsDigestMatched) {
  ServeReply(Signed(OneFileRelease("bin/setup.exe") + "exec=other.exe\n"));
  std::filesystem::create_directories(Folder() / "old");
  std::ofstream(Folder() / "left_over.bin") << "from an earlier check";
  ScriptMessageBox(IDYES);
  // The script presses no button and waits until the download dialog closes by itself, which it
  // does with IDOK once the file is complete.
  ScriptDialog(tovrane::shell::kUpdateDownloadDialogId, {WaitForTheEnd()});
  EXPECT_EQ(RunUpdateCheck(nullptr), 1);
  EXPECT_FALSE(std::filesystem::exists(Folder() / "left_over.bin")) << "the check empties the folder first";
  EXPECT_TRUE(std::filesystem::is_directory(Folder() / "old")) << "but keeps its folders";
  const auto started = ShellExecuteCalls();
  ASSERT_EQ(started.size(), 1u);
  const std::string installer = (Folder() / "setup.exe").string();
  EXPECT_EQ(started[0].argv, std::vector<std::string>{installer}) << "the file itself, not through the desktop";
  EXPECT_EQ(started[0].verb, u"open");
  EXPECT_EQ(platform::HostPath(started[0].folder), Folder().string());
  EXPECT_EQ(started[0].show, SW_SHOWNORMAL);
  // A freshly written download isn't executable on a POSIX system, so the owner's execute bit has
  // to be set before the start.
  EXPECT_NE(std::filesystem::status(installer).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  // Nobody but the owner may write to the folder; otherwise the file could be exchanged between
  // the digest's check and the start.
  EXPECT_EQ(std::filesystem::status(Folder()).permissions() &
                (std::filesystem::perms::group_write | std::filesystem::perms::others_write),
            std::filesystem::perms::none);
  const auto dialogs = DialogCalls();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].result, IDOK);
}

// The download succeeds here and the start itself is refused. The player gets an error box whose
// text is the installer's full path, and the check returns 0, so the caller doesn't take the
// update as under way.
TEST_F(UpdateCheck, AnInstallerThatDoesNotStartIsShownAndStartsNothingElse) {
  ServeReply(Signed(OneFileRelease()));
  FailShellExecute(SE_ERR_ACCESSDENIED);
  ScriptMessageBox(IDYES);
  ScriptMessageBox(IDOK);
  ScriptDialog(tovrane::shell::kUpdateDownloadDialogId, {WaitForTheEnd()});
  EXPECT_EQ(RunUpdateCheck(nullptr), 0);
  const auto boxes = MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, u"Error");
  EXPECT_EQ(boxes[1].text, platform::Utf8ToUtf16((Folder() / "setup.exe").string()));
  EXPECT_EQ(boxes[1].type, MB_OK | MB_ICONERROR);
}

// One way to spoil a good release. The function gets the fixture for its helpers, such as Signed
// and FilesUrl, and returns the complete reply with its status line.
struct RefusalCase {
  const char* name;
  // Changes a good release (lines before signing) or its reply; the key pair may be replaced.
  std::function<std::string(UpdateCheck& test, const std::string& lines)> reply;
};
// Uses WithParamInterface because UpdateCheck already brings in testing::Test; TestWithParam would
// add a second copy of that base.
class Refusals : public UpdateCheck, public ::testing::WithParamInterface<RefusalCase> {};

// The unchanged release is accepted in the tests above, so the case's one change is what causes
// the refusal. It must come before the question: no box, no download, no start, and no values
// kept.
TEST_P(Refusals, AReleaseThatIsNotProvenAsksNothingAndStartsNothing) {
  ServeReply(GetParam().reply(*this, OneFileRelease()));
  EXPECT_EQ(RunUpdateCheck(nullptr), 0);
  EXPECT_TRUE(MessageBoxCalls().empty());
  EXPECT_TRUE(ShellExecuteCalls().empty());
  EXPECT_TRUE(FileRequests().empty());
  EXPECT_TRUE(tovrane::shell::UpdateReplyValues().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, Refusals,
    ::testing::Values(
        RefusalCase{"unsigned", [](UpdateCheck&, const std::string& lines) { return "101\n" + lines; }},
        RefusalCase{"signed_by_another_key",
                    [](UpdateCheck& test, const std::string& lines) {
                      update_test::UpdateTest::PublicKey other_public{};
                      update_test::UpdateTest::SecretKey other{};
                      // Makes a fresh pair, so the signature is well formed and fits the lines,
                      // but doesn't belong to the stored public key.
                      crypto_sign_keypair(other_public.data(), other.data());
                      return test.Signed(lines, &other);
                    }},
        RefusalCase{"no_key_stored_only_the_built_in_one",
                    [](UpdateCheck& test, const std::string& lines) {
                      // With the stored key gone the built-in one is left, and the test's own
                      // signature doesn't match it.
                      RegRemoveValue(u"main", u"UpdatePublicKey");
                      return test.Signed(lines);
                    }},
        RefusalCase{"a_line_added_after_signing",
                    [](UpdateCheck& test, const std::string& lines) {
                      std::string reply = test.Signed(lines);
                      // "101\n" is 4 characters, so the line lands right behind the status. There
                      // it would be the first exec line, the one that counts, if the signature
                      // didn't cover the lines.
                      return reply.insert(4, "exec=evil.exe\n");
                    }},
        RefusalCase{"status_changed_after_signing",
                    [](UpdateCheck& test, const std::string& lines) {
                      // Signs the reply with status 100 and then overwrites those three
                      // characters. The signature must therefore cover the status line too, or a
                      // signed "no update" could be turned into an offer.
                      return test.Signed(lines, nullptr, "100").replace(0, 3, "101");
                    }},
        RefusalCase{"the_running_version",
                    [](UpdateCheck& test, const std::string& lines) {
                      return test.Signed(WithVersion(lines, tovrane::shell::RunningVersion()));
                    }},
        RefusalCase{"an_older_version",
                    [](UpdateCheck& test, const std::string& lines) {
                      tovrane::shell::ProgramVersion older = tovrane::shell::RunningVersion();
                      // A lower major is enough to make the release older, whatever its minor and
                      // revision are.
                      --older.major;
                      return test.Signed(WithVersion(lines, older));
                    }},
        RefusalCase{"signature_not_last",
                    [](UpdateCheck& test, const std::string& lines) { return test.Signed(lines) + "name=x\n"; }},
        RefusalCase{"exec_climbing_out",
                    [](UpdateCheck& test, const std::string& lines) {
                      // The old exec line is cut off first, since the first one counts. The last
                      // part still names the downloaded setup.exe, so the ".." in the path is the
                      // sole reason to refuse.
                      return test.Signed(lines.substr(0, lines.find("exec=")) + "exec=../setup.exe\n");
                    }},
        RefusalCase{"exec_naming_no_downloaded_file",
                    [](UpdateCheck& test, const std::string& lines) {
                      // The name is plain, but no file line of the release delivers it, so there
                      // would be nothing checked to start.
                      return test.Signed(lines.substr(0, lines.find("exec=")) + "exec=other.exe\n");
                    }},
        RefusalCase{"plain_http_file",
                    [](UpdateCheck& test, const std::string& lines) {
                      // A second file beside the good one, complete with a digest, so that its
                      // http address is what fails. One bad file refuses the whole release.
                      return test.Signed(lines + "file=http://example.org/data.bin\nsha256=" +
                                         update_test::UpdateTest::Sha256("") + "\n");
                    }},
        RefusalCase{"file_without_digest",
                    [](UpdateCheck& test, const std::string& lines) {
                      // Leaves out the sha256 line that belongs to the file, so its bytes could
                      // not be compared with anything.
                      return test.Signed(lines + "file=" + test.FilesUrl() + "data.bin\n");
                    }},
        RefusalCase{"file_named_dot_dot",
                    [](UpdateCheck& test, const std::string& lines) {
                      // The address ends in "..", which becomes the file name and isn't a plain
                      // one. The digest is present so that the name alone is at fault.
                      return test.Signed(lines + "file=" + test.FilesUrl() + "..\nsha256=" +
                                         update_test::UpdateTest::Sha256("") + "\n");
                    }}),
    test_support::ByName());

// The scripts' check applies the same proof as the full one but just answers yes or no: even for
// the good release it opens no box and fetches no file. Each ServeReply replaces the reply before
// it, so the order of the pairs matters.
TEST_F(UpdateCheck, TheScriptsCheckFindsOnlyASignedNewerRelease) {
  ServeReply(Signed(OneFileRelease()));
  EXPECT_TRUE(tovrane::shell::CheckUpdateForScript());
  ServeReply(Signed(WithVersion(OneFileRelease(), tovrane::shell::RunningVersion())));
  EXPECT_FALSE(tovrane::shell::CheckUpdateForScript()) << "the running version";
  ServeReply("101\n" + OneFileRelease());
  EXPECT_FALSE(tovrane::shell::CheckUpdateForScript()) << "unsigned";
  ServeReply(Signed(OneFileRelease(), nullptr, "100").replace(0, 3, "101"));
  EXPECT_FALSE(tovrane::shell::CheckUpdateForScript()) << "a status changed after signing";
  EXPECT_TRUE(MessageBoxCalls().empty());
  EXPECT_TRUE(FileRequests().empty());
}

}  // namespace

}  // namespace update_check_test
