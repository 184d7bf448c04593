#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "output/OutputError.h"
#include "output/TextOutputFile.h"
#include "support/Scratch.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScratchDir;

TEST(TextOutputFile, WritesTheBytesExactlyAcrossBufferBoundaries) {
  ScratchDir dir;
  TextOutputFile file;
  file.Open("ab");
  file.Write("a\n");
  file.Write("b\n");
  file.Close();
  EXPECT_EQ(ReadFile("ab"), "a\nb\n");

  // Pieces of every size up to three buffers, with bytes a text layer might translate.
  std::string expected;
  file.Open("long");
  for (std::size_t n = 0; n < 3 * TextOutputFile::kBufferSize; n += 37) {
    std::string piece(n, '\0');
    for (std::size_t i = 0; i < n; ++i) piece[i] = static_cast<char>((i * 7 + n) % 256);
    file.Write(piece);
    expected += piece;
  }
  file.Close();
  EXPECT_EQ(ReadFile("long"), expected);
}

TEST(TextOutputFile, ReplacesAnExistingFile) {
  ScratchDir dir;
  test::WriteFile("old", "older and longer content\n");
  TextOutputFile file;
  file.Open("old");
  file.Close();
  EXPECT_EQ(ReadFile("old"), "");
  file.Open("old");
  file.Write("x\n");
  file.Close();
  EXPECT_EQ(ReadFile("old"), "x\n");
}

enum class Child { None, Unprivileged, NoDescriptors };
enum class Stage { Open, Write, Close };

struct Fault {
  const char* what;
  std::function<std::string()> prepare;  // makes the fault, gives the name to open
  std::size_t bytes;                     // written before Close
  Child child;
  int code;
  const char* message;
  Stage stage;
};

void PrintTo(const Fault& x, std::ostream* os) { *os << x.what; }

// Open, write, close; the stage and code of the failure, or code 0.
std::pair<Stage, int> Attempt(const std::string& name, std::size_t bytes) {
  TextOutputFile file;
  Stage stage = Stage::Open;
  try {
    file.Open(name);
    stage = Stage::Write;
    file.Write(std::string(bytes, 'x'));
    stage = Stage::Close;
    file.Close();
  } catch (const OutputError& e) {
    EXPECT_FALSE(file.IsOpen());
    return {stage, e.code()};
  }
  return {stage, 0};
}

class Faults : public ::testing::TestWithParam<Fault> {};

TEST_P(Faults, RaiseTheCodeCloseTheFileAndCanBeRetried) {
  const Fault& f = GetParam();
  EXPECT_EQ(OutputMessage(f.code), f.message);
  ScratchDir dir;
  const std::string name = f.prepare();
  // Raise one error here first: a sanitizer's first look at a type may need a descriptor,
  // which a child without any to spare would not have.
  (void)Attempt("", 0);
  const int descriptors = test::OpenDescriptorCount();
  for (int round = 0; round < 2; ++round) {  // the same name again at once
    if (f.child == Child::None) {
      auto [stage, code] = Attempt(name, f.bytes);
      EXPECT_EQ(code, f.code);
      EXPECT_EQ(stage, f.stage);
    } else {
      int status = test::RunInChild(
          [&] {
            std::optional<test::NoSpareDescriptors> limit;
            if (f.child == Child::NoDescriptors) {
              limit.emplace();
              if (!limit->Holds()) return 124;
            }
            return Attempt(name, f.bytes).second;
          },
          f.child == Child::Unprivileged);
      EXPECT_EQ(status, f.code);
    }
    EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
  }
}

std::string LockedDirectory() {
  // The child may run as another user: it must reach the directory, not write into it.
  fs::permissions(".", fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
  fs::create_directory("locked");
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
  return "locked/game.gpe";
}

INSTANTIATE_TEST_SUITE_P(
    OnThisMachine, Faults,
    ::testing::Values(
        Fault{"EmptyName", [] { return ""; }, 1, Child::None, 105, "I/O error 105", Stage::Open},
        Fault{"MissingDirectory", [] { return "no/such/dir/file"; }, 1, Child::None, 3,
              "Invalid filename", Stage::Open},
        Fault{"FileInPath",
              [] {
                test::WriteFile("plain", "");
                return "plain/file";
              },
              1, Child::None, 3, "Invalid filename", Stage::Open},
        Fault{"DirectoryWhereTheFileShouldBe",
              [] {
                fs::create_directory("dosbox.conf");
                return "dosbox.conf";
              },
              1, Child::None, 5, "File access denied", Stage::Open},
        Fault{"AccessDenied", LockedDirectory, 1, Child::Unprivileged, 5, "File access denied",
              Stage::Open},
        Fault{"FullDiskAtClose", [] { return "/dev/full"; }, 4, Child::None, 112, "I/O error 112",
              Stage::Close},
        Fault{"FullDiskOnceTheBufferIsFull", [] { return "/dev/full"; },
              TextOutputFile::kBufferSize + 1, Child::None, 112, "I/O error 112", Stage::Write},
        Fault{"NameOf260Bytes", [] { return std::string(260, 'n'); }, 1, Child::None, 206,
              "I/O error 206", Stage::Open},
        Fault{"ComponentTooLongForTheSystem", [] { return std::string(256, 'n'); }, 1, Child::None,
              206, "I/O error 206", Stage::Open},
        Fault{"TooManyOpenFiles", [] { return "game.gpe"; }, 1, Child::NoDescriptors, 4,
              "Too many open files", Stage::Open}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(TextOutputFile, NameOf259BytesStillOpens) {
  ScratchDir dir;
  // 259 bytes in all, no component over the system's 255.
  std::string name = std::string(200, 'd');
  fs::create_directory(name);
  name += "/" + std::string(58, 'f');
  ASSERT_EQ(name.size(), 259u);
  EXPECT_EQ(Attempt(name, 3).second, 0);
  EXPECT_EQ(ReadFile(name), "xxx");
}

TEST(OutputMessages, FollowTheTableAndTheBoxAddsAStopOnlyWhereItSortsAfterIt) {
  EXPECT_EQ(OutputMessage(2), "File not found");
  EXPECT_EQ(OutputMessage(1117), "I/O error 1117");
  EXPECT_EQ(OutputMessage(0), "I/O error 0");
  EXPECT_EQ(ErrorBoxText("File access denied"), "File access denied.");
  EXPECT_EQ(ErrorBoxText("I/O error 105"), "I/O error 105.");
  EXPECT_EQ(ErrorBoxText("Done."), "Done.");
  EXPECT_EQ(ErrorBoxText("odd-"), "odd-");       // '-' sorts before '.'
  EXPECT_EQ(ErrorBoxText("slash/"), "slash/.");  // '/' sorts after it
  EXPECT_EQ(ErrorBoxText("caf\xc3\xa9"), "caf\xc3\xa9.");
  EXPECT_EQ(ErrorBoxText(""), "");
}

}  // namespace
}  // namespace orvandel
