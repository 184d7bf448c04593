// SPDX-License-Identifier: GPL-3.0-or-later
// The display check before any window, against sockets made here that stand for an X server
// (abstract and TCP) and a Wayland compositor, and names that lead nowhere.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Descriptor.h"
#include "support/ChildProcess.h"
#include "support/EnvironmentGuard.h"
#include "support/FileBytes.h"
#include "support/ScratchDir.h"
#include "ui/DisplayCheck.h"

namespace orvandel::ui {
namespace {

namespace fs = std::filesystem;

using platform::Descriptor;

bool Listen(const Descriptor& socket) { return ::listen(socket.get(), 8) == 0; }

// Binds an X server's abstract socket for the display number; none where another has it.
Descriptor BindAbstractX(int number) {
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), size) != 0) return {};
  return fd;
}

// The first display number from on that no server has, by file or abstract socket.
int FreeDisplayNumber(int from) {
  for (;; ++from) {
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(from)) && BindAbstractX(from)) return from;
  }
}

// What an X server killed on the way leaves: its socket file and its lock file, holding the
// process id of a process that is gone.
class CrashedXServer {
 public:
  explicit CrashedXServer(int number)
      : number_(number),
        socket_("/tmp/.X11-unix/X" + std::to_string(number)),
        lock_("/tmp/.X" + std::to_string(number) + "-lock") {
    std::error_code ec;
    // Made as an X server makes it, and left: removing it while empty could take it from under
    // an Xvfb of a test running beside this one, between its mkdir and its bind.
    if (fs::create_directory("/tmp/.X11-unix", ec)) {
      fs::permissions("/tmp/.X11-unix", fs::perms::all | fs::perms::sticky_bit);
    }
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket_.c_str());
    bound_ = ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    fd.Close();
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(child));
    test::WriteFile(lock_, text);
  }
  ~CrashedXServer() {
    std::error_code ec;
    fs::remove(socket_, ec);
    fs::remove(lock_, ec);
  }
  CrashedXServer(const CrashedXServer&) = delete;
  CrashedXServer& operator=(const CrashedXServer&) = delete;

  int Number() const { return number_; }
  bool Made() const { return bound_; }

 private:
  int number_;
  std::string socket_;
  std::string lock_;
  bool bound_ = false;
};

struct Row {
  const char* what;
  std::map<std::string, std::string> environment;  // @X, @D, @C, @T and @R replaced
  std::string platformOption;
  std::string displayOption;
  std::string missing;  // what the check says; empty: a window can open
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

class DisplayCheck : public ::testing::TestWithParam<Row> {};

TEST_P(DisplayCheck, FindsWhatQtWouldTry) {
  test::ScratchDir runtime;
  // A display this test listens on, one nobody does, and an X server over TCP. The rows run
  // side by side, each in a process of its own: the three kinds are taken from ranges apart,
  // so one row's live display is never another's dead one.
  const int spread = static_cast<int>(::getpid() % 1000);
  int live = 47000 + spread;
  Descriptor x;
  while (!(x = BindAbstractX(live))) ++live;
  const bool xListens = Listen(x);
  const int dead = FreeDisplayNumber(52000 + spread);
  const CrashedXServer crashed(FreeDisplayNumber(56000 + spread));

  const Descriptor tcp(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in tcpAddress{};
  tcpAddress.sin_family = AF_INET;
  tcpAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t tcpSize = sizeof tcpAddress;
  ASSERT_EQ(::bind(tcp.get(), reinterpret_cast<const sockaddr*>(&tcpAddress), tcpSize), 0);
  const bool tcpListens = Listen(tcp);
  ASSERT_EQ(::getsockname(tcp.get(), reinterpret_cast<sockaddr*>(&tcpAddress), &tcpSize), 0);
  const int port = ntohs(tcpAddress.sin_port);
  ASSERT_GT(port, 6000);

  const Descriptor wayland(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un waylandAddress{};
  waylandAddress.sun_family = AF_UNIX;
  const std::string socket = (runtime.path() / "wayland-live").string();
  ASSERT_LT(socket.size(), sizeof waylandAddress.sun_path);
  std::strcpy(waylandAddress.sun_path, socket.c_str());
  ASSERT_EQ(::bind(wayland.get(), reinterpret_cast<const sockaddr*>(&waylandAddress),
                   sizeof waylandAddress),
            0);
  ASSERT_TRUE(xListens && tcpListens && Listen(wayland) && crashed.Made());

  const auto fill = [&](std::string text) {
    const std::pair<std::string, std::string> marks[] = {{"@X", std::to_string(live)},
                                                         {"@D", std::to_string(dead)},
                                                         {"@T", std::to_string(port - 6000)},
                                                         {"@R", runtime.path().string()},
                                                         {"@C", std::to_string(crashed.Number())}};
    for (const auto& [mark, value] : marks) {
      for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
        text.replace(at, mark.size(), value);
      }
    }
    return text;
  };
  const Row& row = GetParam();
  const char* names[] = {"DISPLAY",         "WAYLAND_DISPLAY",  "WAYLAND_SOCKET",
                         "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"};
  test::EnvironmentGuard environment;
  for (const char* name : names) environment.Change(name, std::nullopt);
  for (const auto& [name, value] : row.environment) environment.Change(name, fill(value));
  EXPECT_EQ(MissingDisplay(fill(row.platformOption), fill(row.displayOption)), fill(row.missing));
}

const std::string kUnset = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)";

INSTANTIATE_TEST_SUITE_P(
    Table, DisplayCheck,
    ::testing::Values(
        Row{"Nothing", {}, "", "", kUnset}, Row{"EmptyDisplay", {{"DISPLAY", ""}}, "", "", kUnset},
        Row{"XOnThisMachine", {{"DISPLAY", ":@X"}}, "", "", ""},
        Row{"XWithScreen", {{"DISPLAY", ":@X.0"}}, "", "", ""},
        Row{"XNamedUnix", {{"DISPLAY", "unix:@X"}}, "", "", ""},
        Row{"XNotThere", {{"DISPLAY", ":@D"}}, "", "", "cannot connect to display :@D"},
        Row{"XLeftByAKilledServer", {{"DISPLAY", ":@C"}}, "", "", "cannot connect to display :@C"},
        Row{"XOverTcp", {{"DISPLAY", "127.0.0.1:@T.0"}}, "", "", ""},
        Row{"XOverTcpByName", {{"DISPLAY", "tcp/localhost:@T"}}, "", "", ""},
        Row{"XNotANumber", {{"DISPLAY", ":x"}}, "", "", "cannot connect to display :x"},
        Row{"XOfDecnet", {{"DISPLAY", "host::0"}}, "", "", "cannot connect to display host::0"},
        Row{"DisplayOptionWins", {{"DISPLAY", ":@D"}}, "", ":@X", ""},
        Row{"DisplayOptionNotThere",
            {{"DISPLAY", ":@X"}},
            "",
            ":@D",
            "cannot connect to display :@D"},
        Row{"Wayland",
            {{"WAYLAND_DISPLAY", "wayland-live"}, {"XDG_RUNTIME_DIR", "@R"}},
            "",
            "",
            ""},
        Row{"WaylandByPath", {{"WAYLAND_DISPLAY", "@R/wayland-live"}}, "", "", ""},
        Row{"WaylandWithoutRuntimeDirectory",
            {{"WAYLAND_DISPLAY", "wayland-live"}},
            "",
            "",
            "cannot connect to display wayland-live"},
        Row{"WaylandHandedOver",
            {{"WAYLAND_DISPLAY", "none"}, {"WAYLAND_SOCKET", "3"}},
            "",
            "",
            ""},
        Row{"WaylandSessionFindsWaylandZero",
            {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_RUNTIME_DIR", "@R"}, {"DISPLAY", ":@D"}},
            "",
            "",
            "cannot connect to display wayland-0 or :@D"},
        Row{"WaylandNotThereThenX",
            {{"WAYLAND_DISPLAY", "none"}, {"XDG_RUNTIME_DIR", "@R"}, {"DISPLAY", ":@X"}},
            "",
            "",
            ""},
        Row{"XWithWaylandNotTried",
            {{"WAYLAND_DISPLAY", "wayland-live"}, {"XDG_RUNTIME_DIR", "@R"}, {"DISPLAY", ":@D"}},
            "xcb",
            "",
            "cannot connect to display :@D"},
        Row{"PlatformsFromTheEnvironment",
            {{"QT_QPA_PLATFORM", "wayland;xcb"},
             {"WAYLAND_DISPLAY", "none"},
             {"XDG_RUNTIME_DIR", "@R"},
             {"DISPLAY", ":@X"}},
            "",
            "",
            ""},
        Row{"OffscreenNeedsNoDisplay",
            {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":@D"}},
            "",
            "",
            ""},
        Row{"OptionBeatsTheEnvironment",
            {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":@D"}},
            "offscreen:size=800x600",
            "",
            ""}),
    [](const auto& instance) { return std::string(instance.param.what); });

// DOSBox 0.74 draws through SDL 1.2, which has no Wayland: a Wayland session needs DISPLAY for
// it, unless SDL_VIDEODRIVER names a driver other than X's.
struct DosBoxRow {
  const char* name;
  std::map<std::string, std::string> environment;
  bool refused;
};

class DosBoxDisplay : public ::testing::TestWithParam<DosBoxRow> {};

TEST_P(DosBoxDisplay, RefusesAWaylandSessionWithoutX) {
  test::EnvironmentGuard environment;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "SDL_VIDEODRIVER"}) {
    environment.Change(name, std::nullopt);
  }
  for (const auto& [name, value] : GetParam().environment) environment.Change(name, value);
  EXPECT_EQ(MissingDosBoxDisplay(),
            GetParam().refused ? "DOSBox on this computer needs an X display; Xwayland provides one"
                               : "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, DosBoxDisplay,
    ::testing::Values(
        DosBoxRow{"WaylandAlone", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        DosBoxRow{"WaylandSessionType", {{"XDG_SESSION_TYPE", "wayland"}}, true},
        DosBoxRow{
            "WaylandWithEmptyDisplay", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}, true},
        DosBoxRow{"WaylandAskingForX",
                  {{"WAYLAND_DISPLAY", "wayland-0"}, {"SDL_VIDEODRIVER", "x11"}},
                  true},
        DosBoxRow{
            "WaylandWithXwayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, false},
        DosBoxRow{"WaylandWithAnotherDriver",
                  {{"WAYLAND_DISPLAY", "wayland-0"}, {"SDL_VIDEODRIVER", "dummy"}},
                  false},
        DosBoxRow{"X", {{"DISPLAY", ":0"}}, false}, DosBoxRow{"NoSessionAtAll", {}, false}),
    [](const auto& instance) { return std::string(instance.param.name); });

// An X server that answers the check as a live one does (its socket file, its lock naming a
// live process) and then turns each connection away, at once or once the client has asked:
// what a server that dies, resets or is full just after the check does.
class TurningAwayXServer {
 public:
  // Takes the first display number from on that it can hold, by its abstract socket (which
  // tests running beside this one and X servers hold too) and then its socket file.
  TurningAwayXServer(int from, bool readsFirst) {
    std::error_code ec;
    if (fs::create_directory("/tmp/.X11-unix", ec)) {
      fs::permissions("/tmp/.X11-unix", fs::perms::all | fs::perms::sticky_bit);
    }
    for (int number = from; number < from + 200 && !abstract_; ++number) {
      Descriptor abstract = BindAbstractX(number);
      if (!abstract) continue;
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
      Descriptor file(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strcpy(address.sun_path, path.c_str());
      if (::bind(file.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
          !Listen(file) || !Listen(abstract)) {
        continue;
      }
      number_ = number;
      socket_ = path;
      lock_ = "/tmp/.X" + std::to_string(number) + "-lock";
      abstract_ = std::move(abstract);
      file_ = std::move(file);
    }
    if (!abstract_) return;
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    test::WriteFile(lock_, text);
    server_ = std::thread([this, readsFirst] {
      while (!stop_) {
        pollfd wait[2] = {{abstract_.get(), POLLIN, 0}, {file_.get(), POLLIN, 0}};
        if (::poll(wait, 2, 50) <= 0) continue;
        for (const pollfd& ready : wait) {
          if ((ready.revents & POLLIN) == 0) continue;
          const Descriptor client(::accept4(ready.fd, nullptr, nullptr, SOCK_CLOEXEC));
          char request[64];
          if (client && readsFirst) (void)::read(client.get(), request, sizeof request);
        }
      }
    });
  }
  ~TurningAwayXServer() {
    if (!abstract_) return;
    stop_ = true;
    server_.join();
    std::error_code ec;
    fs::remove(socket_, ec);
    fs::remove(lock_, ec);
  }
  TurningAwayXServer(const TurningAwayXServer&) = delete;
  TurningAwayXServer& operator=(const TurningAwayXServer&) = delete;

  // The display number held, or -1.
  int Number() const { return number_; }

 private:
  int number_ = -1;
  std::string socket_;
  std::string lock_;
  Descriptor abstract_;
  Descriptor file_;
  std::atomic<bool> stop_ = false;
  std::thread server_;
};

// Busy loops on every processor but one, for as long as it lives: a heavily loaded machine.
class BusyLoops {
 public:
  BusyLoops() {
    const long processors = std::max(2L, ::sysconf(_SC_NPROCESSORS_ONLN));
    for (long i = 1; i < std::min(processors, 8L); ++i) {
      const pid_t child = ::fork();
      if (child == 0) {
        [[maybe_unused]] volatile int spin = 0;
        for (;;) spin = 1;
      }
      if (child > 0) children_.push_back(child);
    }
  }
  ~BusyLoops() {
    for (const pid_t child : children_) ::kill(child, SIGKILL);
    for (const pid_t child : children_) ::waitpid(child, nullptr, 0);
  }
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;

 private:
  std::vector<pid_t> children_;
};

struct TurnedAway {
  const char* name;
  bool readsFirst;     // the server lets the client ask before it closes
  bool displayOption;  // the display given as -display, not in DISPLAY
  bool folder;         // FOLDER given, read on its thread meanwhile
};

void PrintTo(const TurnedAway& row, std::ostream* os) { *os << row.name; }

class TurnedAwayStart : public ::testing::TestWithParam<TurnedAway> {};

// The program, started over and over under load against a display that turns it away after the
// check, ends each time with the check's one line and status 1: never Qt's abort.
TEST_P(TurnedAwayStart, EndsWithOneLineNeverAnAbort) {
  const TurnedAway& row = GetParam();
  test::ScratchDir dir;
  TurningAwayXServer server(180, row.readsFirst);
  ASSERT_GE(server.Number(), 0);
  const std::string display = ":" + std::to_string(server.Number());
  fs::create_directory("keen");
  test::WriteFile("keen/dosbox.conf", "[cpu]\ncycles=3000\n");
  std::vector<std::string> argv{ORVANDEL_PROGRAM};
  if (row.displayOption) argv.insert(argv.end(), {"-display", display});
  if (row.folder) argv.push_back((dir.path() / "keen").string());
  const std::map<std::string, std::string> env{{"QT_QPA_PLATFORM", "xcb"},
                                               {"DISPLAY", row.displayOption ? ":0.x" : display}};
  const BusyLoops load;
  for (int start = 0; start < 12; ++start) {
    const fs::path log = dir.path() / "log";
    const int status = test::RunProgram(argv, dir.path(), env, log);
    ASSERT_EQ(status, 1) << "start " << start << ": " << test::ReadFile(log);
    ASSERT_EQ(test::ReadFile(log), "orvandel: cannot connect to display " + display + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TurnedAwayStart,
                         ::testing::Values(TurnedAway{"AtOnce", false, false, false},
                                           TurnedAway{"OnceAsked", true, false, false},
                                           TurnedAway{"WhileFolderIsRead", false, false, true},
                                           TurnedAway{"GivenAsOption", true, true, true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace orvandel::ui
