// SPDX-License-Identifier: GPL-3.0-or-later
#include "trial/GameTry.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "output/GameFileWriters.h"
#include "platform/ReadWrite.h"
#include "trial/TryFolder.h"
#include "trial/TryPlan.h"

extern char** environ;

namespace orvandel {

namespace {

constexpr std::size_t kTailBytes = 4096;  // of DOSBox's output, kept for the message
constexpr std::size_t kLastLines = 10;

// The first letter of the watcher's report: how DOSBox ended, or where starting it failed.
enum Ending : char {
  kExited = 'x',
  kSignalled = 's',
  kNoFolder = 'd',  // could not change into the save folder
  kNoExec = 'e',
  kNoProcess = 'p',  // no pipe or process for DOSBox
};

// Everything the watcher uses, made before it is forked. Forked from a program that may run
// threads, it calls only what is safe in a signal handler and allocates nothing.
struct Watch {
  std::vector<std::string> args;
  std::vector<char*> argv;
  std::string saveFolder;
  std::string folderName;    // the try's folder, in base
  std::vector<char> output;  // twice kTailBytes
  int report = -1;           // the pipe's write end
  int lock = -1;             // the try's folder
  int base = -1;             // the folder it is in
  unsigned maxDescriptor = 1024;
};

std::size_t PutNumber(char* out, unsigned long value) {
  char digits[24];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (std::size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

// "<ending> <number> <cut>\n", then the output's last bytes; cut says the first line is partial.
void Report(const Watch& w, Ending ending, int number, const char* output, std::size_t size,
            bool cut) {
  char head[40];
  std::size_t n = 0;
  head[n++] = ending;
  head[n++] = ' ';
  n += PutNumber(head + n, static_cast<unsigned long>(number));
  head[n++] = ' ';
  head[n++] = cut ? '1' : '0';
  head[n++] = '\n';
  // A program that went away has nobody to tell.
  if (platform::WriteAll(w.report, head, n) == 0) platform::WriteAll(w.report, output, size);
}

void RemoveFolder(const Watch& w) { RemoveFolderWhole(w.base, w.folderName.c_str(), w.lock); }

[[noreturn]] void FailBeforeStart(const Watch& w, Ending ending, int error) {
  RemoveFolder(w);
  Report(w, ending, error, nullptr, 0, false);
  ::_exit(0);
}

void CloseRange(unsigned first, unsigned last, unsigned maxDescriptor) {
  if (first > last) return;
  if (::close_range(first, last, 0) == 0) return;
  for (unsigned fd = first; fd <= last && fd < maxDescriptor; ++fd) ::close(static_cast<int>(fd));
}

// A descriptor that standard input, output or error are about to take is moved above them.
int AboveStandard(int fd) { return fd > 2 ? fd : ::fcntl(fd, F_DUPFD_CLOEXEC, 3); }

// DOSBox: output into the pipe, in the save folder, with nothing blocked or ignored.
[[noreturn]] void RunDosBox(const Watch& w, int output, int failed) {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &plain, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::dup2(output, 1);
  ::dup2(output, 2);
  // DOSBox holds the folder's lock too: while it runs, nobody takes the folder for stale.
  ::fcntl(w.lock, F_SETFD, 0);
  int failure[2] = {kNoFolder, 0};
  if (::chdir(w.saveFolder.c_str()) == 0) {
    failure[0] = kNoExec;
    ::execve(w.argv[0], w.argv.data(), environ);
  }
  failure[1] = errno;
  platform::WriteAll(failed, reinterpret_cast<const char*>(failure), sizeof failure);
  ::_exit(127);
}

// The last kTailBytes at least of DOSBox's output, in twice that room.
struct Tail {
  char* kept;
  std::size_t used = 0;
  bool cut = false;  // the first kept line lost its start

  // Reads what is there from a descriptor that does not block; false at the end of the output.
  bool ReadFrom(int fd) {
    for (;;) {
      if (used == 2 * kTailBytes) {
        // The kept bytes' first line lost its start unless a line ended just before them.
        cut = kept[kTailBytes - 1] != '\n';
        std::memmove(kept, kept + kTailBytes, kTailBytes);
        used = kTailBytes;
      }
      const std::size_t room = 2 * kTailBytes - used;
      const platform::ReadResult read = platform::ReadInto(fd, kept + used, room);
      used += read.bytes;
      if (read.bytes == room) continue;
      return read.error == EAGAIN || read.error == EWOULDBLOCK;
    }
  }
};

[[noreturn]] void RunWatcher(Watch& w) {
  // A process group of its own keeps the watcher and DOSBox out of the signals the program's
  // terminal and process group get; none of the program's handlers may run here.
  ::setpgid(0, 0);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &action, nullptr);
  action.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &action, nullptr);  // a closed program gets no report, and that is all
  w.report = AboveStandard(w.report);
  w.lock = AboveStandard(w.lock);
  w.base = AboveStandard(w.base);
  const int nothing = ::open("/dev/null", O_RDWR);
  if (w.report < 0 || w.lock < 0 || w.base < 0 || nothing < 0) {
    FailBeforeStart(w, kNoProcess, errno);
  }
  for (int fd = 0; fd <= 2; ++fd) ::dup2(nothing, fd);
  unsigned keep[] = {static_cast<unsigned>(w.report), static_cast<unsigned>(w.lock),
                     static_cast<unsigned>(w.base)};
  std::sort(std::begin(keep), std::end(keep));
  unsigned next = 3;
  for (const unsigned fd : keep) {
    if (fd > next) CloseRange(next, fd - 1, w.maxDescriptor);
    next = fd + 1;
  }
  CloseRange(next, ~0U, w.maxDescriptor);

  int output[2], failed[2];
  if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(failed, O_CLOEXEC) != 0) {
    FailBeforeStart(w, kNoProcess, errno);
  }
  // vfork: the watcher is a copy of a large program, whose page tables a fork would copy once
  // more. The child only changes what is its own (descriptors, dispositions, mask, directory)
  // and its own frame, until it execs or exits.
  const pid_t dosBox = ::vfork();
  if (dosBox < 0) FailBeforeStart(w, kNoProcess, errno);
  if (dosBox == 0) RunDosBox(w, output[1], failed[1]);
  ::close(output[1]);
  ::close(failed[1]);

  int failure[2] = {0, 0};
  const std::size_t got =
      platform::ReadInto(failed[0], reinterpret_cast<char*>(failure), sizeof failure).bytes;
  // The try ends when DOSBox does, though a program it started may hold its output open
  // longer: what output there is then is read, and no more.
  Tail tail{w.output.data()};
  ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, dosBox, 0));
  int status = 0;
  bool reaped = false;
  bool outputOpen = true;
  while (!reaped) {
    pollfd watched[2] = {{output[0], POLLIN, 0}, {ended, POLLIN, 0}};
    // Without a descriptor for DOSBox's end, it is asked for every so often.
    if (outputOpen) ::poll(watched, ended >= 0 ? 2 : 1, ended >= 0 ? -1 : 100);
    if (outputOpen && (watched[0].revents & (POLLIN | POLLHUP)) != 0) {
      outputOpen = tail.ReadFrom(output[0]);
    }
    pid_t done;
    while ((done = ::waitpid(dosBox, &status, outputOpen ? WNOHANG : 0)) < 0 && errno == EINTR) {
    }
    reaped = done != 0;
  }
  if (outputOpen) tail.ReadFrom(output[0]);
  RemoveFolder(w);
  if (got == sizeof failure) {
    Report(w, static_cast<Ending>(failure[0]), failure[1], tail.kept, tail.used, tail.cut);
  } else if (WIFSIGNALED(status)) {
    Report(w, kSignalled, WTERMSIG(status), tail.kept, tail.used, tail.cut);
  } else {
    Report(w, kExited, WEXITSTATUS(status), tail.kept, tail.used, tail.cut);
  }
  ::_exit(0);
}

std::vector<std::string> LastLines(std::string_view output, bool cut) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  if (cut) at = std::min(output.find('\n'), output.size());  // the first line lost its start
  while (at < output.size()) {
    std::size_t end = std::min(output.find('\n', at), output.size());
    std::string line(output.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    at = end + 1;
  }
  if (lines.size() > kLastLines) lines.erase(lines.begin(), lines.end() - kLastLines);
  return lines;
}

}  // namespace

GameTry::~GameTry() {
  if (!report_) return;
  report_.Close();
  // A watcher still running is left to finish on its own; it is reaped with this program.
  ::waitpid(watcher_, nullptr, WNOHANG);
}

int GameTry::Start(const GameSettings& settings, const std::string& saveFolder) {
  if (Running()) throw TryRefused("A try of the game is running already: close DOSBox first");
  const TryPlan plan = PlanTry(settings, saveFolder);
  RemoveStaleTryFolders();
  TryFolder folder;
  WriteTryFiles(settings, plan.saveFolder, folder.Path());

  Watch w;
  w.args = {plan.dosBox, "-conf", folder.Path() + "/" + kEmulatorConfigName};
  for (auto& arg : w.args) w.argv.push_back(arg.data());
  w.argv.push_back(nullptr);
  w.saveFolder = plan.saveFolder;
  w.folderName = folder.Name();
  w.output.resize(2 * kTailBytes);
  w.lock = folder.LockDescriptor();
  w.base = folder.BaseDescriptor();
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    w.maxDescriptor = static_cast<unsigned>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
  }

  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    throw TryError(std::string("No pipe for the try: ") + std::strerror(errno));
  }
  w.report = pipe[1];
  const pid_t watcher = ::fork();
  if (watcher == 0) RunWatcher(w);
  const int forkError = errno;
  ::close(pipe[1]);
  if (watcher < 0) {
    ::close(pipe[0]);
    throw TryError(std::string("No process for the try: ") + std::strerror(forkError));
  }
  // Here as well as in the watcher, so that its group is its own before Start returns.
  ::setpgid(watcher, watcher);
  ::fcntl(pipe[0], F_SETFL, ::fcntl(pipe[0], F_GETFL) | O_NONBLOCK);
  report_.Reset(pipe[0]);
  watcher_ = watcher;
  folder_ = folder.Path();
  dosBox_ = plan.dosBox;
  saveFolder_ = plan.saveFolder;
  received_.clear();
  folder.Release();
  return report_.get();
}

std::optional<TryOutcome> GameTry::Collect() {
  if (!Running()) return std::nullopt;
  for (;;) {
    const std::size_t want = received_.size() + 4096;
    const int error = platform::ReadAppend(report_.get(), received_, want);
    if (error == EAGAIN || error == EWOULDBLOCK) return std::nullopt;
    if (error != 0 || received_.size() < want) break;  // the end of the report
  }
  report_.Close();
  // The watcher has ended or is ending: its report is whole once the pipe is closed.
  while (::waitpid(watcher_, nullptr, 0) < 0 && errno == EINTR) {
  }
  watcher_ = -1;
  TryOutcome outcome = Outcome();
  folder_.clear();
  received_.clear();
  return outcome;
}

TryOutcome GameTry::Wait() {
  for (;;) {
    if (auto outcome = Collect()) return *outcome;
    if (!Running()) return {false, "No try is running"};
    pollfd watched{report_.get(), POLLIN, 0};
    ::poll(&watched, 1, -1);
  }
}

TryOutcome GameTry::Outcome() const {
  const auto headEnd = received_.find('\n');
  char ending = 0;
  int number = 0;
  char cut = '0';
  if (headEnd == std::string::npos ||
      std::sscanf(received_.c_str(), "%c %d %c", &ending, &number, &cut) != 3) {
    return {false,
            "The try's watcher ended before DOSBox did; DOSBox may still be running, and its "
            "folder " +
                folder_ + " goes at the next try"};
  }
  TryOutcome outcome;
  const auto lastLines = LastLines(std::string_view(received_).substr(headEnd + 1), cut == '1');
  switch (ending) {
    case kExited:
      if (number == 0) {
        outcome.ok = true;
        return outcome;
      }
      outcome.message = "DOSBox ended with exit code " + std::to_string(number);
      break;
    case kSignalled:
      outcome.message =
          "DOSBox was ended by signal " + std::to_string(number) + " (" + ::strsignal(number) + ")";
      break;
    case kNoFolder:
      outcome.message = "DOSBox could not be started in the save folder " + saveFolder_ + ": " +
                        std::strerror(number);
      break;
    case kNoExec:
      outcome.message = "DOSBox could not be started: " + dosBox_ + ": " + std::strerror(number);
      break;
    default:
      outcome.message = std::string("DOSBox could not be started: ") + std::strerror(number);
  }
  if (lastLines.empty()) {
    if (ending == kExited || ending == kSignalled) outcome.message += "; it printed nothing";
  } else {
    outcome.message += ". Its last lines of output:";
    for (const auto& line : lastLines) outcome.message += "\n" + line;
  }
  return outcome;
}

}  // namespace orvandel
