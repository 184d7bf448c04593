// SPDX-License-Identifier: GPL-3.0-or-later
// Trying a game on Debian's DOSBox: headless, the settings it applies and the folder's end;
// on a virtual X server, the keys a pad button's PC key gives DOS.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "output/Fixtures.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/NeedPrograms.h"
#include "support/ScratchDir.h"
#include "trial/GameTry.h"
#include "trial/PadLegend.h"
#include "trial/TryFixtures.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// A scratch tree with a save folder, a home and a temporary folder, and DOSBox (under a
// timeout, its output into a log) as the program a try runs.
class RealDosBox {
 public:
  explicit RealDosBox(const std::string& saveName) {
    root_ = fs::canonical(scratch_.path());
    save_ = root_ / saveName;
    for (const auto& dir : {save_, root_ / "home", root_ / "tmp"}) fs::create_directories(dir);
    test::WriteProgram(root_ / "dosbox",
                       "exec timeout 40 dosbox \"$@\" > \"$E2E/dosbox.log\" 2>&1\n");
    env_ = std::make_unique<test::EnvironmentGuard>(
        test::Variables{{"E2E", root_.string()},
                        {"HOME", (root_ / "home").string()},
                        {"TMPDIR", (root_ / "tmp").string()},
                        {"SDL_AUDIODRIVER", "dummy"},
                        {"ORVANDEL_DOSBOX", (root_ / "dosbox").string()}});
  }

  const fs::path& Root() const { return root_; }
  const fs::path& Save() const { return save_; }
  std::string Log() const {
    return fs::exists(root_ / "dosbox.log") ? ReadFile(root_ / "dosbox.log") : "";
  }

 private:
  test::ScratchDir scratch_;
  fs::path root_, save_;
  std::unique_ptr<test::EnvironmentGuard> env_;
};

// The six flags in the order of the main window: SoundBlaster, GUS, PC speaker, XMS, EMS, UMB.
constexpr bool GameSettings::*kFlags[] = {&GameSettings::SoundBlaster, &GameSettings::Gus,
                                          &GameSettings::PcSpeaker,    &GameSettings::Xms,
                                          &GameSettings::Ems,          &GameSettings::Umb};

struct Machine {
  const char* what;
  const char* saveName;
  std::optional<int> cycles;
  std::optional<int> ram;
  std::array<bool, 6> flags;
  std::vector<std::string> applied;  // lines of DOSBox's own config -writeconf
};

void PrintTo(const Machine& x, std::ostream* os) { *os << x.what; }

// DOSBox's config -writeconf writes each setting as key=value on a line of its own.
const Machine kMachines[] = {
    {"Plain",
     "keen",
     5,
     2,
     {true, true, true, true, true, true},
     {"cycles=2000", "memsize=4", "sbtype=sb16", "gus=true", "pcspeaker=true", "xms=true",
      "ems=true", "umb=true"}},
    {"OddFolderName",
     " it's 100% $HOME",
     0,
     0,
     {false, false, false, false, false, false},
     {"cycles=1000", "memsize=1", "sbtype=none", "gus=false", "pcspeaker=false", "xms=false",
      "ems=false", "umb=false"}},
    {"NothingPicked",
     "my games",
     std::nullopt,
     std::nullopt,
     {true, false, true, false, true, false},
     {"cycles=1800", "memsize=8", "sbtype=sb16", "gus=false", "pcspeaker=true", "xms=false",
      "ems=true", "umb=false"}},
};

class Headless : public testing::TestWithParam<Machine> {
 protected:
  void SetUp() override { test::NeedPrograms({"dosbox", "timeout"}); }
};

TEST_P(Headless, TryRunsTheGameFromTheSaveFolderWithTheSettingsAndLeavesNoFolder) {
  const Machine& row = GetParam();
  RealDosBox dosBox(row.saveName);
  test::EnvironmentGuard headless({{"SDL_VIDEODRIVER", "dummy"}});
  WriteFile(dosBox.Save() / "RUN.BAT",
            "@echo off\r\necho ran> C:\\MARKER.TXT\r\nconfig -writeconf applied.conf\r\nexit\r\n");
  GameSettings s = test::FullSettings();
  s.GameExe = "run";
  s.CyclesChoice = row.cycles;
  s.RamChoice = row.ram;
  for (std::size_t i = 0; i < row.flags.size(); ++i) s.*kFlags[i] = row.flags[i];

  GameTry game;
  game.Start(s, dosBox.Save().string());
  const std::string folder = game.Folder();
  const TryOutcome outcome = game.Wait();
  const std::string log = dosBox.Log();
  SCOPED_TRACE("DOSBox said:\n" + log);
  EXPECT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(ReadFile(dosBox.Save() / "MARKER.TXT"), "ran\r\n");
  EXPECT_NE(
      log.find("CONFIG:Loading primary settings from config file " + folder + "/dosbox.conf\n"),
      std::string::npos);
  EXPECT_NE(log.find("MAPPER: Loading mapper settings from " + folder + "/mapper.txt\n"),
            std::string::npos);
  const std::string applied = "\n" + ReadFile(dosBox.Save() / "applied.conf");
  for (const auto& line : row.applied) {
    EXPECT_NE(applied.find("\n" + line + "\n"), std::string::npos) << line;
  }
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(test::Names(dosBox.Root() / "tmp").empty());
  EXPECT_EQ(test::Names(dosBox.Save()),
            (std::set<std::string>{"RUN.BAT", "MARKER.TXT", "applied.conf"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, Headless, testing::ValuesIn(kMachines),
                         [](const auto& instance) { return std::string(instance.param.what); });

// A program's exit status and standard output; standard error goes with it.
struct Ran {
  int status = -1;
  std::string out;
};

Ran Execute(const std::vector<std::string>& argv, const fs::path& log) {
  Ran ran;
  ran.status = test::RunProgram(argv, fs::current_path(), {}, log);
  ran.out = ReadFile(log);
  return ran;
}

// A virtual X server of our own: -displayfd picks a display no one else uses. Without -noreset
// it resets when its last client leaves (SDL's first look at the display does), and a client
// that comes during the reset, DOSBox's window or xdotool, is turned away.
class XServer {
 public:
  XServer() {
    int pipe[2];
    if (::pipe(pipe) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(pipe[0]);
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      const std::string fd = std::to_string(pipe[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipe[1]);
    char c;
    while (::read(pipe[0], &c, 1) == 1 && c != '\n') display_ += c;
    ::close(pipe[0]);
    if (!display_.empty()) display_ = ":" + display_;
  }
  ~XServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// How the game's batch file learns which key DOS saw.
enum class Reader {
  Choice,  // choice over the letters, the digits and Escape; errorlevel names the key
  Bios,    // a tiny program that reads one key through the BIOS and prints its character:
           // choice cannot offer Enter or a blank
};

struct KeyCase {
  const char* what;
  PadButton pad;
  const char* binding;
  Reader reader;
  std::string saw;            // what SAW.TXT holds
  const char* key = nullptr;  // xdotool's name of a key no pad button uses, pressed instead
};

void PrintTo(const KeyCase& x, std::ostream* os) { *os << x.what; }

const KeyCase kKeyCases[] = {
    {"BBoundToY", PadButton::B, "key_y", Reader::Choice, "Y\r\n"},
    {"ABoundTo1", PadButton::A, "key_1", Reader::Choice, "1\r\n"},
    {"YBoundToZ", PadButton::Y, "key_z", Reader::Choice, "Z\r\n"},
    {"XBoundTo0", PadButton::X, "key_0", Reader::Choice, "0\r\n"},
    {"StartBoundToEscape", PadButton::Start, "key_esc", Reader::Choice, "esc\r\n"},
    {"SelectBoundToQ", PadButton::Select, "key_q", Reader::Choice, "Q\r\n"},
    {"L1BoundTo9", PadButton::L1, "key_9", Reader::Choice, "9\r\n"},
    // M is A's own PC key: R1's key gives the key R1 is bound to, whatever that is.
    {"R1BoundToM", PadButton::R1, "key_m", Reader::Choice, "M\r\n"},
    {"PlusBoundToN", PadButton::Plus, "key_n", Reader::Choice, "N\r\n"},
    {"MinusBoundTo5", PadButton::Minus, "key_5", Reader::Choice, "5\r\n"},
    {"ABoundToEnter", PadButton::A, "key_enter", Reader::Bios, "\r"},
    {"BBoundToSpace", PadButton::B, "key_space", Reader::Bios, " "},
    // The rest of the keyboard types as it does in DOSBox.
    {"UnusedBTypesB", PadButton::A, nullptr, Reader::Choice, "B\r\n", "b"},
    {"UnusedEscapeTypesEscape", PadButton::A, nullptr, Reader::Choice, "esc\r\n", "Escape"},
};

// The batch file's first lines: READY.TXT says DOS has started the game and is about to read a
// key, so that a key pressed from then on reaches it.
constexpr char kReadyLines[] = "@echo off\r\necho ready> C:\\READY.TXT\r\n";

std::string ChoiceBatch() {
  const std::string keys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\x1b";
  const auto label = [](std::size_t i) {
    return std::string(i < 10 ? "k0" : "k") + std::to_string(i);
  };
  std::string bat = kReadyLines + ("choice /c:" + keys + "\r\n");
  for (std::size_t i = keys.size(); i >= 1; --i) {
    bat += "if errorlevel " + std::to_string(i) + " goto " + label(i) + "\r\n";
  }
  bat += "exit\r\n";
  for (std::size_t i = 1; i <= keys.size(); ++i) {
    const char key = keys[i - 1];
    bat += ":" + label(i) + "\r\necho " +
           (key == '\x1b' ? std::string("esc") : std::string(1, key)) + "> C:\\SAW.TXT\r\nexit\r\n";
  }
  return bat;
}

// mov ah,0; int 16h (AL: the key's character); mov dl,al; mov ah,2; int 21h (print it);
// mov ax,4C00h; int 21h (end).
constexpr char kBiosKeyProgram[] = "\xb4\x00\xcd\x16\x88\xc2\xb4\x02\xcd\x21\xb8\x00\x4c\xcd\x21";

class Keys : public testing::TestWithParam<KeyCase> {
 protected:
  void SetUp() override { test::NeedPrograms({"dosbox", "timeout", "Xvfb", "xdotool"}); }
};

TEST_P(Keys, APadButtonsPcKeyGivesDosTheBoundKey) {
  const KeyCase& row = GetParam();
  XServer x;
  ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
  RealDosBox dosBox("game");
  test::EnvironmentGuard onX({{"DISPLAY", x.Display()}, {"SDL_VIDEODRIVER", std::nullopt}});
  GameSettings s = test::FullSettings();
  if (row.binding) s.Binding(row.pad) = row.binding;
  // A pad button bound to nothing: its PC key must reach DOS as nothing, not as its letter.
  const PadButton idle = row.pad == PadButton::Y ? PadButton::X : PadButton::Y;
  s.Binding(idle).clear();
  if (row.reader == Reader::Choice) {
    WriteFile(dosBox.Save() / "RUN.BAT", ChoiceBatch());
  } else {
    WriteFile(dosBox.Save() / "KEY.COM", std::string(kBiosKeyProgram, sizeof kBiosKeyProgram - 1));
    WriteFile(
        dosBox.Save() / "RUN.BAT",
        std::string(kReadyLines) + "key > C:\\KEY.TXT\r\nren C:\\KEY.TXT SAW.TXT\r\nexit\r\n");
  }
  s.GameExe = "RUN";
  const auto pcKeyOf = [&](PadButton pad) {
    std::string pcKey;
    for (const auto& legend : PadLegend(s)) {
      if (legend.button == pad) pcKey = legend.pcKey;
    }
    EXPECT_EQ(pcKey.size(), 1u);
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(pcKey[0]))));
  };
  const std::string pcKey = row.key ? row.key : pcKeyOf(row.pad);
  const std::string idleKey = pcKeyOf(idle);

  GameTry game;
  game.Start(s, dosBox.Save().string());
  const fs::path xdotoolLog = dosBox.Root() / "xdotool.log";
  const Ran window =
      Execute({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", "DOSBox"},
              xdotoolLog);
  ASSERT_EQ(window.status, 0) << window.out << "\nDOSBox said:\n" << dosBox.Log();
  const std::string id = window.out.substr(0, window.out.find('\n'));
  // Once DOS runs the batch file its keyboard is read: one press, after the idle pad key.
  ASSERT_TRUE(test::Eventually([&] { return fs::exists(dosBox.Save() / "READY.TXT"); }))
      << "DOS never started the game\nDOSBox said:\n"
      << dosBox.Log();
  const Ran pressed =
      Execute({"xdotool", "windowfocus", "--sync", id, "key", idleKey, pcKey}, xdotoolLog);
  EXPECT_EQ(pressed.status, 0) << pressed.out;
  const fs::path saw = dosBox.Save() / "SAW.TXT";
  const TryOutcome outcome = game.Wait();
  SCOPED_TRACE("DOSBox said:\n" + dosBox.Log());
  EXPECT_TRUE(outcome.ok) << outcome.message;
  ASSERT_TRUE(fs::exists(saw)) << "DOS saw no key it was waiting for";
  EXPECT_EQ(ReadFile(saw), row.saw);
}

INSTANTIATE_TEST_SUITE_P(Rows, Keys, testing::ValuesIn(kKeyCases),
                         [](const auto& instance) { return std::string(instance.param.what); });

}  // namespace
}  // namespace orvandel
