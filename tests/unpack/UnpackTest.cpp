// SPDX-License-Identifier: GPL-3.0-or-later
// Archives written by Python and 7z (tests/unpack/make_archive.py), unpacked: what comes out,
// and what is refused with nothing left behind.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/EnvironmentGuard.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/NeedPrograms.h"
#include "support/ScratchDir.h"
#include "support/UserNamespace.h"
#include "unpack/Unpack.h"
#include "unpack/UnpackCommand.h"

namespace orvandel::unpack {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

constexpr std::time_t kStamp = 981173106;  // make_archive.py's: 2001-02-03 04:05:06 UTC

// Makes archive out of the entries, as make_archive.py spells them.
void MakeArchive(const std::string& format, const fs::path& out,
                 const std::vector<std::string>& entries) {
  std::vector<std::string> argv{"python3", ORVANDEL_TEST_SOURCE_DIR "/unpack/make_archive.py",
                                format, fs::absolute(out).string()};
  argv.insert(argv.end(), entries.begin(), entries.end());
  const fs::path log = fs::absolute(out).string() + ".log";
  ASSERT_EQ(test::RunProgram(argv, fs::current_path(), {}, log), 0) << ReadFile(log);
  fs::remove(log);
}

std::string Pattern(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// A folder's files with their bytes and its folders as "/", each by its path below it.
std::map<std::string, std::string> Tree(const fs::path& dir) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().lexically_relative(dir).string();
    tree[name] = entry.is_directory() ? "/" : ReadFile(entry.path());
  }
  return tree;
}

std::string Refusal(const fs::path& archive, const fs::path& folder) {
  try {
    Unpack(archive.string(), folder.string());
  } catch (const UnpackFailed& failed) {
    return failed.what();
  }
  return "not refused";
}

// A game's files at the sizes a read block ends near, with names of mixed case and an empty
// folder: written to disk first, then archived from there.
class Formats : public testing::TestWithParam<const char*> {
 protected:
  test::ScratchDir scratch_;
};

TEST_P(Formats, GiveEveryFileByteForByteWithItsNameAndTime) {
  const std::string format = GetParam();
  const bool lha = format == "lha";
  if (format == "7z") test::NeedPrograms({"7z"});
  const test::EnvironmentGuard utc({{"TZ", "UTC"}});
  const std::map<std::string, std::string> files{
      {"KEEN4E.EXE", Pattern(300000, 1)},
      {"Readme.txt", "Read me.\r\n"},
      {"EMPTY.DAT", ""},
      {"ONE.DAT", "1"},
      {"DATA/BLOCKLESS.DAT", Pattern((1 << 20) - 1, 2)},
      {"DATA/BLOCK.DAT", Pattern(1 << 20, 3)},
      {"DATA/BLOCKMORE.DAT", Pattern((1 << 20) + 1, 4)},
      {"DATA/Levels/LEVEL1.DAT", Pattern(3 << 20, 5)},
  };
  std::vector<std::string> entries;
  fs::create_directory("src");
  for (const auto& [name, bytes] : files) {
    const fs::path source = "src/" + std::to_string(entries.size());
    WriteFile(source, bytes);
    entries.push_back(name + "@" + source.string());
  }
  if (!lha) entries.push_back("SAVES/");  // level 0 LHA holds no folder of its own
  MakeArchive(format, "game.archive", entries);

  const Unpacked unpacked = Unpack("game.archive", "out/keen4");
  EXPECT_FALSE(unpacked.cancelled);
  EXPECT_EQ(unpacked.files, files.size());
  std::map<std::string, std::string> expected;
  std::uint64_t bytes = 0;
  for (const auto& [name, content] : files) {
    expected[name] = content;
    bytes += content.size();
  }
  for (const char* folder : {"DATA", "DATA/Levels"}) expected[folder] = "/";
  if (!lha) expected["SAVES"] = "/";
  EXPECT_EQ(unpacked.bytes, bytes);
  const auto tree = Tree("out/keen4");
  ASSERT_EQ(tree.size(), expected.size());
  for (const auto& [name, content] : expected) {
    EXPECT_TRUE(tree.count(name) && tree.at(name) == content) << name;
  }
  EXPECT_EQ(test::Names("out"), std::set<std::string>{"keen4"});  // nothing hidden left
  for (const char* name : {"KEEN4E.EXE", "DATA/Levels/LEVEL1.DAT"}) {
    EXPECT_EQ(fs::last_write_time("out/keen4/" + std::string(name)).time_since_epoch(),
              fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(kStamp))
                  .time_since_epoch())
        << name;
  }
  if (!lha) {
    struct stat status {};
    ASSERT_EQ(::stat("out/keen4/SAVES", &status), 0);
    EXPECT_EQ(status.st_mtime, kStamp);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Formats, testing::Values("zip", "7z", "lha", "tar.gz"),
                         [](const auto& instance) {
                           std::string name = instance.param;
                           return name == "tar.gz" ? std::string("TarGz") : name;
                         });

// Every entry in one top folder: its content at the folder's top; anything beside it keeps
// the archive's shape.
TEST(TopFolder, IsTakenOffOnlyWhereEveryEntryLiesInIt) {
  const test::ScratchDir scratch;
  const struct {
    std::vector<std::string> entries;
    std::map<std::string, std::string> out;
  } cases[] = {
      {{"keen4/", "keen4/KEEN4E.EXE=MZ", "keen4/DATA/L.DAT=l"},
       {{"KEEN4E.EXE", "MZ"}, {"DATA", "/"}, {"DATA/L.DAT", "l"}}},
      {{"keen4/KEEN4E.EXE=MZ", "keen4/DATA/"},  // the top folder has no entry of its own
       {{"KEEN4E.EXE", "MZ"}, {"DATA", "/"}}},
      {{"keen4/KEEN4E.EXE=MZ", "README=r"},
       {{"keen4", "/"}, {"keen4/KEEN4E.EXE", "MZ"}, {"README", "r"}}},
      {{"keen4/KEEN4E.EXE=MZ", "other/X=x"},
       {{"keen4", "/"}, {"keen4/KEEN4E.EXE", "MZ"}, {"other", "/"}, {"other/X", "x"}}},
      {{"KEEN4E.EXE=MZ"}, {{"KEEN4E.EXE", "MZ"}}},
      {{"./keen4/A=a", "keen4/B=b"}, {{"A", "a"}, {"B", "b"}}},
  };
  int n = 0;
  for (const auto& [entries, out] : cases) {
    const std::string archive = "a" + std::to_string(++n) + ".zip";
    MakeArchive("zip", archive, entries);
    const fs::path folder = "out" + std::to_string(n);
    Unpack(archive, folder.string());
    EXPECT_EQ(Tree(folder), out) << archive;
  }
}

// Past the folders kept open, they are walked again: a file in each of more than that many,
// and a chain deeper than that, each with its folder's time.
TEST(ManyFolders, EachFileLandsInItsOwn) {
  const test::ScratchDir scratch;
  for (const int count : {63, 64, 65, 130}) {
    std::vector<std::string> entries;
    std::map<std::string, std::string> out;
    std::string deep;
    for (int i = 0; i < count; ++i) {
      const std::string flat = "D" + std::to_string(i);
      entries.push_back(flat + "/");
      entries.push_back(flat + "/F.DAT=" + std::to_string(i));
      out[flat] = "/";
      out[flat + "/F.DAT"] = std::to_string(i);
      deep += (i ? "/" : "") + std::string("S");
      out[deep] = "/";
    }
    entries.push_back(deep + "/END.DAT=end");
    out[deep + "/END.DAT"] = "end";
    const std::string archive = "many" + std::to_string(count) + ".zip";
    MakeArchive("zip", archive, entries);
    const fs::path folder = "out" + std::to_string(count);
    Unpack(archive, folder.string());
    EXPECT_EQ(Tree(folder), out) << count;
    struct stat status {};
    ASSERT_EQ(::stat((folder / ("D" + std::to_string(count - 1))).c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, kStamp) << count;
  }
}

// What is refused, each before anything lands beside or in the folder: the message names it.
struct RefusedCase {
  const char* label;
  const char* format;
  std::vector<std::string> entries;
  const char* message;
};

const RefusedCase kRefused[] = {
    {"DotDot",
     "tar",
     {"GAME.EXE=MZ", "../EVIL.BAT=x"},
     "../EVIL.BAT leads out of the folder it would be unpacked into"},
    {"DotDotInside",
     "zip",
     {"A/../../EVIL.BAT=x"},
     "A/../../EVIL.BAT leads out of the folder it would be unpacked into"},
    {"Absolute",
     "tar",
     {"/tmp/EVIL.BAT=x"},
     "/tmp/EVIL.BAT leads out of the folder it would be unpacked into"},
    {"DriveLetter",
     "zip",
     {"C:EVIL.BAT=x"},
     "C:EVIL.BAT leads out of the folder it would be unpacked into"},
    {"BackslashDotDot",
     "tar",
     {"..\\EVIL.BAT=x"},
     "..\\EVIL.BAT leads out of the folder it would be unpacked into"},
    {"SymbolicLink",
     "tar",
     {"GAME.EXE=MZ", "LINK.EXE->/etc/passwd"},
     "LINK.EXE is a symbolic link, which FAT cannot hold"},
    {"SymbolicLinkInZip",
     "zip",
     {"LINK->..", "LINK/EVIL=x"},
     "LINK is a symbolic link, which FAT cannot hold"},
    {"HardLink",
     "tar",
     {"GAME.EXE=MZ", "COPY.EXE=>GAME.EXE"},
     "COPY.EXE is a hard link, which FAT cannot hold"},
    {"Fifo", "tar", {"PIPE|fifo"}, "PIPE is a device, FIFO or socket, not a file"},
    {"Device", "tar", {"TTY|chr"}, "TTY is a device, FIFO or socket, not a file"},
    {"NameFatRefuses",
     "zip",
     {"WHAT?.TXT=x"},
     "WHAT?.TXT holds a character FAT does not allow (\" * / : < > ? \\ | or a control "
     "character)"},
    {"DosDeviceName", "zip", {"DATA/CON.TXT=x"}, "DATA/CON.TXT: CON.TXT is a DOS device name"},
    {"CaseOnly",
     "zip",
     {"GAME.EXE=a", "Game.exe=b"},
     "GAME.EXE and Game.exe differ only in case, which FAT does not tell apart"},
    {"FoldersCaseOnly",
     "zip",
     {"DATA/A=a", "Data/B=b"},
     "DATA and Data differ only in case, which FAT does not tell apart"},
    {"FileAndFolder",
     "zip",
     {"GAME=a", "GAME/X=b"},
     "GAME is both a file and a folder in the archive"},
    {"Twice", "tar", {"GAME.EXE=a", "GAME.EXE=b"}, "GAME.EXE is in the archive twice"},
    {"Over4GiB",
     "tar",
     {"HUGE.DAT~4294967296"},
     "HUGE.DAT is larger than 4 GiB - 1 bytes, the most a FAT file holds"},
    {"Encrypted",
     "zip-encrypted",
     {"SETUP.EXE=MZ"},
     "SETUP.EXE is encrypted: unpack the archive with its password first"},
    {"NotAnArchive", "text", {}, "game.archive cannot be read: Unrecognized archive format"},
    {"NoFile", "zip", {"GAME/", "GAME/SAVES/"}, "game.archive holds no file"},
    {"Cut", "cut-zip", {"GAME.EXE@big"}, "game.archive cannot be read: Truncated input file\u2026"},
};

class Refused : public testing::TestWithParam<RefusedCase> {
 protected:
  test::ScratchDir scratch_;
};

TEST_P(Refused, NamesTheEntryAndLeavesNothing) {
  const RefusedCase& c = GetParam();
  const std::string format = c.format;
  if (format.find("zip-encrypted") == 0) test::NeedPrograms({"7z"});
  WriteFile("big", Pattern(200000, 9));
  if (format == "text") {
    WriteFile("game.archive", "not an archive\n");
  } else if (format == "cut-zip") {
    MakeArchive("zip", "game.archive", c.entries);
    fs::resize_file("game.archive", 100000);
  } else {
    MakeArchive(format, "game.archive", c.entries);
  }
  fs::create_directory("games");
  // "…" at the end: the library's words go on.
  const std::string message = c.message;
  const std::string refusal = Refusal("game.archive", "games/keen4");
  if (message.ends_with("\u2026")) {
    EXPECT_EQ(refusal.substr(0, message.size() - 3), message.substr(0, message.size() - 3));
  } else {
    EXPECT_EQ(refusal, message);
  }
  EXPECT_EQ(Tree("games"), (std::map<std::string, std::string>{}));
  EXPECT_FALSE(fs::exists("/tmp/EVIL.BAT"));
  EXPECT_FALSE(fs::exists("EVIL.BAT"));
}

INSTANTIATE_TEST_SUITE_P(Table, Refused, testing::ValuesIn(kRefused),
                         [](const auto& instance) { return std::string(instance.param.label); });

// The folder must be new or empty; an empty one is taken.
TEST(Target, AFolderHoldingFilesIsRefusedAnEmptyOneTaken) {
  const test::ScratchDir scratch;
  MakeArchive("zip", "game.zip", {"KEEN4E.EXE=MZ"});
  fs::create_directories("full/SAVES");
  EXPECT_EQ(Refusal("game.zip", "full"), "full holds files: unpack into a new or an empty folder");
  WriteFile("file", "x");
  EXPECT_EQ(Refusal("game.zip", "file"), "file is there and is not a folder");
  fs::create_directory("empty");
  Unpack("game.zip", "empty/");
  EXPECT_EQ(Tree("empty"), (std::map<std::string, std::string>{{"KEEN4E.EXE", "MZ"}}));
  // Missing folders above it are made.
  Unpack("game.zip", "gp2x/games/keen4");
  EXPECT_EQ(ReadFile("gp2x/games/keen4/KEEN4E.EXE"), "MZ");
}

// On a file system of known size: what the listing says, and what a header that lies about
// its file's size lets through, stop at the free space.
TEST(Space, TheListingAndTheBytesAsTheyComeStopAtTheFreeSpace) {
  const test::ScratchDir scratch;
  // A few kB declaring 3 GB, and a header of 1000 bytes over 2 MiB.
  MakeArchive("zip", "bomb.zip", {"BIG.DAT~3145728~3000000000"});
  MakeArchive("zip", "lie.zip", {"BIG.DAT~2097152~1000", "GAME.EXE=MZ"});
  MakeArchive("zip", "fits.zip", {"SMALL.DAT~500000"});
  // At the tmpfs's 1 MiB: the listing and the bytes as they come, at it and one over; a file at
  // FAT's largest is held to the space, not refused by its size.
  MakeArchive("zip", "exact.zip", {"EXACT.DAT~1048576"});
  MakeArchive("zip", "over.zip", {"OVER.DAT~1048577"});
  MakeArchive("zip", "lie-exact.zip", {"BIG.DAT~1048576~1000"});
  MakeArchive("zip", "lie-over.zip", {"BIG.DAT~1048577~1000"});
  // A sparse file, so that the archive is whole: a header alone is cut short in the listing.
  fs::create_directory("largest");
  WriteFile("largest/HUGE.DAT", "");
  fs::resize_file("largest/HUGE.DAT", 4294967295u);
  ASSERT_EQ(test::RunProgram({"tar", "--sparse", "-cf", "../largest.tar", "HUGE.DAT"}, "largest",
                             {}, "tar.log"),
            0)
      << ReadFile("tar.log");
  fs::remove_all("largest");
  ASSERT_LT(fs::file_size("bomb.zip"), 8000u);
  fs::create_directory("small");
  const int status = test::RunInChild([] {
    if (!test::IntoUserNamespace(CLONE_NEWNS)) return 90;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("small", "small", "tmpfs", 0, "size=1m") != 0) {
      return 91;
    }
    const std::pair<const char*, const char*> refused[] = {
        {"bomb.zip",
         "The archive's files come to 3.0 GB; where small/game lies there is 1.0 MB "
         "free"},
        {"lie.zip",
         "BIG.DAT holds more than the archive said: the files come to more than the "
         "1.0 MB free where small/game lies"},
        {"over.zip",
         "The archive's files come to 1.0 MB; where small/game lies there is 1.0 MB free"},
        {"lie-over.zip",
         "BIG.DAT holds more than the archive said: the files come to more than the "
         "1.0 MB free where small/game lies"},
        {"largest.tar",
         "The archive's files come to 4.3 GB; where small/game lies there is 1.0 MB free"},
    };
    for (const auto& [archive, message] : refused) {
      if (Refusal(archive, "small/game") != message) {
        std::fprintf(stderr, "%s: %s\n", archive, Refusal(archive, "small/game").c_str());
        return 1;
      }
      if (!test::Names("small").empty()) return 2;
    }
    const std::pair<const char*, const char*> fitting[] = {{"exact.zip", "small/game/EXACT.DAT"},
                                                           {"lie-exact.zip", "small/game/BIG.DAT"}};
    for (const auto& [archive, file] : fitting) {
      Unpack(archive, "small/game");
      if (ReadFile(file) != std::string(1 << 20, '\0')) return 4;
      fs::remove_all("small/game");
    }
    Unpack("fits.zip", "small/game");
    return ReadFile("small/game/SMALL.DAT") == std::string(500000, '\0') ? 0 : 3;
  });
  if (status == 90 || status == 91) GTEST_SKIP() << "this system gives no private mount";
  EXPECT_EQ(status, 0);
}

// An unpack stopped at any of its writes, as by a kill: no folder of the game at all, only the
// hidden one, which the next unpack there (or RemoveCutUnpacks) takes away.
TEST(Kill, AtAnyWriteLeavesNoHalfGame) {
  const test::ScratchDir scratch;
  MakeArchive("zip", "game.zip",
              {"keen4/KEEN4E.EXE=MZ", "keen4/DATA/", "keen4/DATA/L1.DAT=1", "keen4/DATA/L2.DAT=2"});
  fs::create_directory("games");
  for (int stop = 1;; ++stop) {
    const int status = test::RunInChild([&] {
      UnpackOptions options;
      int writes = 0;
      options.beforeWrite = [&] {
        if (++writes == stop) ::raise(SIGKILL);
      };
      Unpack("game.zip", "games/keen4", options);
      return 0;
    });
    if (status == 0) break;
    ASSERT_EQ(status, 128 + SIGKILL);
    ASSERT_LT(stop, 50);
    for (const std::string& name : test::Names("games")) {
      EXPECT_TRUE(kUnpackShape.Matches(name)) << name << " at " << stop;
    }
    RemoveCutUnpacks("games");
    EXPECT_EQ(test::Names("games"), std::set<std::string>{}) << stop;
  }
  EXPECT_EQ(Tree("games/keen4"),
            (std::map<std::string, std::string>{
                {"KEEN4E.EXE", "MZ"}, {"DATA", "/"}, {"DATA/L1.DAT", "1"}, {"DATA/L2.DAT", "2"}}));
}

// The name a folder and a proposal take from the archive's: its suffix off, whatever its case.
TEST(ArchiveName, LosesItsSuffixWhateverItsCase) {
  const std::pair<const char*, const char*> rows[] = {
      {"keen4.zip", "keen4"}, {"/dl/Keen4.Tar.gz", "Keen4"},
      {"DOOM.TGZ", "DOOM"},   {"wolf.tar.xz", "wolf"},
      {"game.tar", "game"},   {"old.LZH", "old"},
      {"notes.bin", "notes"}, {"a.b.zip", "a.b"},
      {".zip", ".zip"},       {"plain", "plain"}};
  for (const auto& [archive, stem] : rows) EXPECT_EQ(ArchiveStem(archive), stem) << archive;
}

// A failure while the folders above FOLDER are being made takes back the ones it made.
TEST(Kill, AFailureWhileMakingTheFoldersAboveLeavesNoneOfThem) {
  const test::ScratchDir scratch;
  MakeArchive("zip", "game.zip", {"KEEN4E.EXE=MZ"});
  for (int stop = 1; stop <= 3; ++stop) {
    UnpackOptions options;
    int writes = 0;
    options.beforeWrite = [&] {
      if (++writes == stop) throw std::runtime_error("stopped");
    };
    EXPECT_THROW(Unpack("game.zip", "gp2x/games/keen4/", options), std::runtime_error) << stop;
    EXPECT_FALSE(fs::exists("gp2x")) << "after the write " << stop;
    fs::remove_all("gp2x");
  }
}

// Only the hidden folders of the shape go, and not one a live unpack holds.
TEST(Kill, TheNextUnpackRemovesCutOnesByTheirShapeOnly) {
  const test::ScratchDir scratch;
  MakeArchive("zip", "game.zip", {"KEEN4E.EXE=MZ"});
  for (const char* name : {"games/.orvandel-unpack-abc123", "games/.orvandel-unpack-toolong1",
                           "games/.orvandel-abc123", "games/keen"}) {
    fs::create_directories(fs::path(name) / "X");
  }
  Unpack("game.zip", "games/keen4");
  EXPECT_EQ(test::Names("games"), (std::set<std::string>{".orvandel-unpack-toolong1",
                                                         ".orvandel-abc123", "keen", "keen4"}));
}

TEST(Cancel, StopsBetweenBlocksLeavingNothing) {
  const test::ScratchDir scratch;
  WriteFile("big", Pattern(5 << 20, 7));
  MakeArchive("zip", "game.zip", {"A.DAT=a", "BIG.DAT@big"});
  fs::create_directory("games");
  UnpackOptions options;
  int asked = 0;
  std::uint64_t shown = 0;
  options.cancelled = [&] { return ++asked > 2; };
  options.progress = [&](std::uint64_t done, std::uint64_t total) {
    EXPECT_EQ(total, (5u << 20) + 1);
    shown = done;
  };
  EXPECT_TRUE(Unpack("game.zip", "games/new/keen4", options).cancelled);
  EXPECT_GT(shown, 0u);
  EXPECT_EQ(test::Names("games"), std::set<std::string>{});  // nor the folder made above it
}

}  // namespace
}  // namespace orvandel::unpack
