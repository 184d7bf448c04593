// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "output/OutputError.h"
#include "output/TextOutputFile.h"
#include "support/ChildProcess.h"
#include "support/Descriptors.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/RefuseSystemCall.h"
#include "support/ScratchDir.h"
#include "support/UserNamespace.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScratchDir;

// More bytes than any small buffer would hold.
constexpr std::size_t kManyBytes = 384;

TEST(TextOutputFile, WritesTheBytesExactlyWhateverThePieces) {
  ScratchDir dir;
  TextOutputFile file;
  file.Open("ab");
  file.Write("a\n");
  file.Write("b\n");
  file.Close();
  EXPECT_EQ(ReadFile("ab"), "a\nb\n");

  // Pieces of many sizes, with bytes a text layer might translate.
  std::string expected;
  file.Open("long");
  for (std::size_t n = 0; n < kManyBytes; n += 37) {
    std::string piece(n, '\0');
    for (std::size_t i = 0; i < n; ++i) piece[i] = static_cast<char>((i * 7 + n) % 256);
    file.Write(piece);
    expected += piece;
  }
  file.Close();
  EXPECT_EQ(ReadFile("long"), expected);
}

TEST(TextOutputFile, ReplacesAnExistingFileWholeOnlyAtClose) {
  ScratchDir dir;
  test::WriteFile("old", "older and longer content\n");
  TextOutputFile file;
  file.Open("old");
  file.Write(std::string(kManyBytes, 'x'));
  EXPECT_EQ(ReadFile("old"), "older and longer content\n");  // still, though bytes went out
  file.Close();
  EXPECT_EQ(ReadFile("old"), std::string(kManyBytes, 'x'));
  file.Open("old");
  file.Close();
  EXPECT_EQ(ReadFile("old"), "");
  EXPECT_EQ(test::Snapshot().size(), 1u);

  // Dropped while open: nothing changes and nothing is left behind.
  {
    TextOutputFile dropped;
    dropped.Open("old");
    dropped.Write(std::string(kManyBytes + 1, 'y'));
  }
  EXPECT_EQ(test::Snapshot(), (std::map<std::string, std::string>{{"old", "file "}}));
}

enum class Child {
  None,
  Unprivileged,
  NoDescriptors,
  FileSizeLimit,
  SmallDisk,
  Watched,
  ModeFailsWithEio  // the device fails as the file's permission bits are set
};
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
    return {stage, e.code()};
  }
  return {stage, 0};
}

// What a child reports instead of the code.
constexpr int kWrongStage = 250;
constexpr int kFilesChanged = 251;
constexpr int kCannotMake = 252;

// An earlier configuration of 576 bytes.
const std::string kEarlier = std::string(575, 'e') + "\n";

// An ordinary user gets a mount namespace of its own inside a user namespace, where the
// system allows one, as itself mapped to root there.
bool OwnMountNamespace() {
  return ::unshare(CLONE_NEWNS) == 0 || test::IntoUserNamespace(CLONE_NEWNS);
}

// A file system of 16 KiB mounted over the current directory, in a mount namespace of this
// child alone, holding an earlier file and filled to the last byte.
bool OntoAFullSmallDisk() {
  const fs::path here = fs::current_path();
  if (!OwnMountNamespace() || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", here.c_str(), "tmpfs", 0, "size=16k") != 0 || ::chdir(here.c_str()) != 0) {
    return false;
  }
  test::WriteFile("dosbox.conf", kEarlier);
  const int fd = ::open("filler", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  const std::string block(512, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, block.data(), 1) > 0) {
  }
  return ::close(fd) == 0 && errno == ENOSPC;
}

int InChild(const Fault& f, const std::string& name) {
  if (f.child == Child::SmallDisk && !OntoAFullSmallDisk()) return kCannotMake;
  if (f.child == Child::ModeFailsWithEio) {
    ::umask(022);
    if (!test::RefuseSystemCall(SYS_fchmod, EIO)) return kCannotMake;
  }
  if (f.child == Child::FileSizeLimit) {
    // The program must not die of the limit; it is told by EFBIG instead.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return kCannotMake;
  }
  // An ordinary user may not read the directory; the parent looks at it instead.
  const bool look = f.child != Child::Unprivileged;
  const auto before = look ? test::Snapshot() : std::map<std::string, std::string>{};
  std::optional<test::NoSpareDescriptors> noDescriptors;
  if (f.child == Child::NoDescriptors) {
    noDescriptors.emplace();
    if (!noDescriptors->Holds()) return kCannotMake;
  }
  const auto [stage, code] = Attempt(name, f.bytes);
  noDescriptors.reset();
  if (look && test::Snapshot() != before) return kFilesChanged;
  return stage == f.stage ? code : kWrongStage;
}

class Faults : public ::testing::TestWithParam<Fault> {};

TEST_P(Faults, RaiseTheCodeLeaveEveryFileAsItWasAndCanBeRetried) {
  const Fault& f = GetParam();
  EXPECT_EQ(OutputMessage(f.code), f.message);
  ScratchDir dir;
  const std::string name = f.prepare();
  // Raise one error here first: a sanitizer's first look at a type may need a descriptor,
  // which a child without any to spare would not have.
  (void)Attempt("", 0);
  const int descriptors = test::OpenDescriptorCount();
  const auto before = test::Snapshot();
  for (int round = 0; round < 2; ++round) {  // the same name again at once
    if (f.child == Child::None) {
      auto [stage, code] = Attempt(name, f.bytes);
      EXPECT_EQ(code, f.code);
      EXPECT_EQ(stage, f.stage);
    } else {
      // A save that blocks for ever is killed by the watchdog and reported here.
      const int status = test::RunInChild([&] { return InChild(f, name); },
                                          f.child == Child::Unprivileged, /*watchdogSeconds=*/60);
      if (status == kCannotMake && f.child == Child::SmallDisk) {
        GTEST_SKIP() << "a small file system cannot be mounted here: neither root nor a user "
                        "namespace";
      }
      if (status == kCannotMake && f.child == Child::ModeFailsWithEio) {
        GTEST_SKIP() << "this system cannot filter a process's system calls";
      }
      EXPECT_NE(status, 128 + SIGALRM) << "the attempt never returned";
      EXPECT_EQ(status, f.code & 0xff);  // all an exit status carries
    }
    EXPECT_EQ(test::Snapshot(), before);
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

// A file that anyone may write, in a directory where no new file may be made.
std::string WritableFileInALockedDirectory() {
  fs::permissions(".", fs::perms::all);
  fs::create_directory("locked");
  test::WriteFile("locked/game.gpe", kEarlier);
  fs::permissions("locked/game.gpe", fs::perms::all);
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
  return "locked/game.gpe";
}

std::string ReadOnlyFile() {
  fs::permissions(".", fs::perms::all);  // so only the file's own bits can refuse
  test::WriteFile("dosbox.conf", kEarlier);
  fs::permissions("dosbox.conf",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  return "dosbox.conf";
}

std::string Earlier(const char* name) {
  test::WriteFile(name, kEarlier);
  return name;
}

// A file whose bits a new file would not get: they must be set once it is written.
std::string ModeTheUmaskNarrows() {
  test::WriteFile("keen.gpe", kEarlier);
  fs::permissions("keen.gpe", fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::group_write |
                                  fs::perms::others_read | fs::perms::others_write);
  return "keen.gpe";
}

std::string Fifo() {
  EXPECT_EQ(::mkfifo("pipe", 0644), 0);
  return "pipe";
}

std::string Socket() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "socket");
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  return "socket";
}

std::string Link(const char* to) {
  fs::create_symlink(to, "game.gpe");
  return "game.gpe";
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
        Fault{"DeviceWhereTheFileShouldBe", [] { return "/dev/full"; }, 1, Child::None, 5,
              "File access denied", Stage::Open},
        Fault{"FifoWithoutAReader", Fifo, 1, Child::Watched, 5, "File access denied", Stage::Open},
        Fault{"Socket", Socket, 1, Child::Watched, 5, "File access denied", Stage::Open},
        Fault{"LinkToAFifo",
              [] {
                Fifo();
                return Link("pipe");
              },
              1, Child::Watched, 5, "File access denied", Stage::Open},
        Fault{"DanglingLink", [] { return Link("no/such/file"); }, 1, Child::None, 3,
              "Invalid filename", Stage::Open},
        Fault{"DanglingLinkIntoAFolderThatIsThere",
              [] {
                fs::create_directory("else");
                return Link("else/absent.conf");
              },
              1, Child::None, 3, "Invalid filename", Stage::Open},
        Fault{"DanglingLinkThroughALinkedFolder",
              [] {
                fs::create_directory("else");
                fs::create_symlink("else", "there");
                return Link("there/absent.conf");
              },
              1, Child::None, 3, "Invalid filename", Stage::Open},
        Fault{"LoopOfLinks",
              [] {
                fs::create_symlink("game.gpe", "other.gpe");
                return Link("other.gpe");
              },
              1, Child::None, 1921, "I/O error 1921", Stage::Open},
        Fault{"AccessDenied", LockedDirectory, 1, Child::Unprivileged, 5, "File access denied",
              Stage::Open},
        Fault{"ReadOnlyFile", ReadOnlyFile, 1, Child::Unprivileged, 5, "File access denied",
              Stage::Open},
        Fault{"WritableFileInALockedDirectory", WritableFileInALockedDirectory, 1,
              Child::Unprivileged, 5, "File access denied", Stage::Open},
        Fault{"FileSizeLimit", [] { return Earlier("dosbox.conf"); }, 300, Child::FileSizeLimit,
              223, "I/O error 223", Stage::Close},
        Fault{"FullDiskAtClose", [] { return "dosbox.conf"; }, 4, Child::SmallDisk, 112,
              "I/O error 112", Stage::Close},
        Fault{"FullDiskWithMoreThanItHolds", [] { return "dosbox.conf"; }, 64 * 1024,
              Child::SmallDisk, 112, "I/O error 112", Stage::Close},
        Fault{"IoErrorSettingTheMode", ModeTheUmaskNarrows, 4, Child::ModeFailsWithEio, 1117,
              "I/O error 1117", Stage::Close},
        Fault{"NameOf260Bytes", [] { return std::string(260, 'n'); }, 1, Child::None, 206,
              "I/O error 206", Stage::Open},
        Fault{"ComponentTooLongForTheSystem", [] { return std::string(256, 'n'); }, 1, Child::None,
              206, "I/O error 206", Stage::Open},
        Fault{"TooManyOpenFiles", [] { return "game.gpe"; }, 1, Child::NoDescriptors, 4,
              "Too many open files", Stage::Open}),
    [](const auto& instance) { return std::string(instance.param.what); });

TEST(TextOutputFile, ErrorsNameTheFileByFullPathAndGiveTheSystemsReason) {
  ScratchDir dir;
  const std::string here = fs::current_path().string();
  fs::create_directory("adir");
  const std::pair<std::string, std::string> cases[] = {
      {"no/such/file", "While writing " + here + "/no/such/file: No such file or directory"},
      {"adir", "While writing " + here + "/adir: Is a directory"},
      {"/dev/full", "While writing /dev/full: Not a regular file"},
  };
  for (const auto& [name, explanation] : cases) {
    try {
      TextOutputFile file;
      file.Open(name);
      ADD_FAILURE() << name << " opened";
    } catch (const OutputError& e) {
      EXPECT_EQ(e.Explanation(), explanation);
    }
  }
}

TEST(TextOutputFile, NameOf259BytesStillOpens) {
  ScratchDir dir;
  // 259 bytes in all, no component over the system's 255.
  std::string name = std::string(200, 'd');
  fs::create_directory(name);
  name.append(1, '/').append(58, 'f');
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
