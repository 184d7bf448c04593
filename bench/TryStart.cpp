// SPDX-License-Identifier: GPL-3.0-or-later
// The two ways the try measurement starts DOSBox, each printing the monotonic clock in
// nanoseconds just before it sets off and waiting for DOSBox to end:
//   try_start write SAVE FOLDER   writes a try's three files into FOLDER (for the floor)
//   try_start try SAVE            a try, as the window's F5 starts one
//   try_start direct SAVE FOLDER  dosbox -conf FOLDER/dosbox.conf in SAVE, the floor
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "output/Fixtures.h"
#include "trial/FindDosBox.h"
#include "trial/GameTry.h"
#include "trial/TryFolder.h"

namespace {

orvandel::GameSettings Settings() {
  orvandel::GameSettings s = orvandel::test::FullSettings();
  s.GameExe = "RUN";
  return s;
}

void PrintClock() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::printf("%lld\n", static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
  std::fflush(stdout);
}

int Direct(const std::string& save, const std::string& folder) {
  const std::string dosBox = orvandel::FindDosBox();
  const std::string conf = folder + "/dosbox.conf";
  PrintClock();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The try keeps DOSBox's output from the terminal too.
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    if (::chdir(save.c_str()) == 0) {
      ::execl(dosBox.c_str(), dosBox.c_str(), "-conf", conf.c_str(), static_cast<char*>(nullptr));
    }
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  try {
    if (mode == "write" && argc == 4) {
      orvandel::WriteTryFiles(Settings(), argv[2], argv[3]);
      return 0;
    }
    if (mode == "direct" && argc == 4) return Direct(argv[2], argv[3]);
    if (mode == "try" && argc == 3) {
      // The window's program is some 31 MB resident when F5 forks it: TRY_RESIDENT_MB stands
      // in for that, touched, so that the fork copies as much.
      const char* resident = std::getenv("TRY_RESIDENT_MB");
      std::vector<char> ballast(resident ? std::strtoul(resident, nullptr, 10) << 20 : 0, 1);
      orvandel::GameTry game;
      PrintClock();
      game.Start(Settings(), argv[2]);
      const auto outcome = game.Wait();
      if (!outcome.ok) std::fprintf(stderr, "%s\n", outcome.message.c_str());
      return outcome.ok ? 0 : 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "try_start: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: try_start write SAVE FOLDER | try SAVE | direct SAVE FOLDER\n");
  return 2;
}
