// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DisplayCheck.h"

#include <fcntl.h>
#include <netdb.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace orvandel::ui {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool Connects(int fd, const sockaddr* address, socklen_t size) {
  const bool connected = ::connect(fd, address, size) == 0;
  ::close(fd);
  return connected;
}

// In the abstract namespace, where X servers on Linux listen too, or at the path.
bool UnixSocketAnswers(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t start = abstract ? 1 : 0;
  if (start + path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + start, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // An abstract name is exactly its bytes; a path ends at its NUL.
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + path.size() +
                                           (abstract ? 0 : 1));
  return Connects(fd, reinterpret_cast<const sockaddr*>(&address), size);
}

bool TcpAnswers(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool answers = false;
  for (const addrinfo* a = found; a && !answers; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0) answers = Connects(fd, a->ai_addr, a->ai_addrlen);
  }
  ::freeaddrinfo(found);
  return answers;
}

bool IsSocket(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Whether the process id in an X server's lock file is gone: the server died and left its
// socket behind. A file that cannot be read tells nothing.
bool LockOfADeadServer(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  char text[16] = {};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  const long pid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// A server on this machine, found by its socket file without a word to it: a live X server
// takes milliseconds to turn away a connection that says nothing. Only a socket without a
// file (the abstract namespace), or one whose server looks dead, is asked.
bool LocalXServerThere(const std::string& number) {
  const std::string path = "/tmp/.X11-unix/X" + number;
  if (!IsSocket(path)) return UnixSocketAnswers(path, true);
  if (!LockOfADeadServer("/tmp/.X" + number + "-lock")) return true;
  return UnixSocketAnswers(path, true) || UnixSocketAnswers(path, false);
}

// An X display as X clients read its name: [protocol/][host]:number[.screen]. No host, or
// "unix", is this machine's socket; any other host is reached over TCP.
bool XDisplayAnswers(const std::string& name) {
  const auto colon = name.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = name.substr(0, colon);
  std::string protocol;
  if (const auto slash = host.find('/'); slash != std::string::npos) {
    protocol = host.substr(0, slash);
    host.erase(0, slash + 1);
  }
  const char* digits = name.c_str() + colon + 1;
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(digits, &end, 10);
  if (end == digits || (*end != '\0' && *end != '.') || errno != 0 || number < 0 ||
      number > 65535 - 6000 || (!host.empty() && host.back() == ':')) {  // "host::0": DECnet
    return false;
  }
  if (protocol == "unix" || host == "unix" || (host.empty() && protocol != "tcp")) {
    return LocalXServerThere(std::to_string(number));
  }
  if (host.empty()) host = "localhost";
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  return TcpAnswers(host, 6000 + static_cast<int>(number));
}

// The compositor's socket where a Wayland client finds it, looked at as for X. A socket
// handed over in WAYLAND_SOCKET needs no look.
bool WaylandThere(const std::string& name) {
  if (std::getenv("WAYLAND_SOCKET")) return true;
  if (name.front() == '/') return IsSocket(name);
  const std::string runtime = Environment("XDG_RUNTIME_DIR");
  return !runtime.empty() && IsSocket(runtime + "/" + name);
}

}  // namespace

namespace {

// ask: whether a display named is looked at; otherwise each counts as not there.
std::string Missing(const std::string& platformOption, const std::string& displayOption, bool ask) {
  std::string platforms = platformOption.empty() ? Environment("QT_QPA_PLATFORM") : platformOption;
  if (platforms.empty()) {
    const bool wayland =
        std::getenv("WAYLAND_DISPLAY") || Environment("XDG_SESSION_TYPE") == "wayland";
    platforms = wayland ? "wayland;xcb" : "xcb";
  }
  std::string unanswered;  // the displays named that did not answer
  std::string_view rest = platforms;
  while (!rest.empty()) {
    const std::string_view platform = rest.substr(0, rest.find(';'));
    rest.remove_prefix(std::min(rest.size(), platform.size() + 1));
    const std::string_view base = platform.substr(0, platform.find(':'));  // without arguments
    std::string display;
    if (base == "xcb") {
      display = displayOption.empty() ? Environment("DISPLAY") : displayOption;
      if (!display.empty() && ask && XDisplayAnswers(display)) return {};
    } else if (base.starts_with("wayland")) {
      const char* name = std::getenv("WAYLAND_DISPLAY");
      display = name ? name : "wayland-0";
      if (!display.empty() && ask && WaylandThere(display)) return {};
    } else if (!base.empty() && ask) {
      return {};  // offscreen, vnc ...: nothing to connect to first
    }
    if (!display.empty()) unanswered += (unanswered.empty() ? "" : " or ") + display;
  }
  if (unanswered.empty() && !ask) return "the Qt platform " + platforms + " could not start";
  if (unanswered.empty()) {
    return "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)";
  }
  return "cannot connect to display " + unanswered;
}

}  // namespace

std::string MissingDisplay(const std::string& platformOption, const std::string& displayOption) {
  return Missing(platformOption, displayOption, true);
}

std::string UnreachableDisplay(const std::string& platformOption,
                               const std::string& displayOption) {
  return Missing(platformOption, displayOption, false);
}

std::string MissingDosBoxDisplay() {
  const bool wayland =
      !Environment("WAYLAND_DISPLAY").empty() || Environment("XDG_SESSION_TYPE") == "wayland";
  const std::string driver = Environment("SDL_VIDEODRIVER");
  if (!wayland || !Environment("DISPLAY").empty() || !(driver.empty() || driver == "x11")) {
    return {};
  }
  return "DOSBox on this computer needs an X display; Xwayland provides one";
}

}  // namespace orvandel::ui
