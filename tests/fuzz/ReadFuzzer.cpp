// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary folder contents opened: up to four entries, each a file, a FIFO or a folder under
// one of a few names, the launch script's among them. Opening never fails on a readable folder,
// writes nothing, makes notes of one line each and no more than the lines it read allow; and
// what it opens, saved twice through one more open, gives the same three files both times.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "output/GameConfigSave.h"
#include "output/OutputError.h"
#include "reading/LoadGameConfig.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"

namespace fs = std::filesystem;
using namespace orvandel;

namespace {

using test::Check;

constexpr const char* kNames[] = {"dosbox.conf", "mapper.txt",       "keen.gpe",    "old.gpe",
                                  ".gpe",        ".orvandel-Ab12Cd", "DOSBOX.CONF", "run"};
constexpr std::string_view kSeparator = "\xff\xfe";

void MakeEntries(std::string_view data) {
  const std::uint8_t names = data.size() > 0 ? static_cast<std::uint8_t>(data[0]) : 0;
  const std::uint8_t more = data.size() > 1 ? static_cast<std::uint8_t>(data[1]) : 0;
  const std::uint8_t kinds = data.size() > 2 ? static_cast<std::uint8_t>(data[2]) : 0;
  data.remove_prefix(std::min<std::size_t>(data.size(), 3));
  const unsigned nameBits = names | (more << 8);
  for (int entry = 0; entry < 4 && !data.empty(); ++entry) {
    const auto end = data.find(kSeparator);
    const std::string_view bytes = data.substr(0, end);
    data.remove_prefix(end == std::string_view::npos ? data.size() : end + kSeparator.size());
    const fs::path name = fs::path("in") / kNames[(nameBits >> (3 * entry)) & 7];
    if (fs::exists(fs::symlink_status(name))) continue;
    switch ((kinds >> (2 * entry)) & 3) {
      case 2:
        Check(::mkfifo(name.c_str(), 0600) == 0, "mkfifo");
        break;
      case 3:
        fs::create_directory(name);
        break;
      default:
        test::WriteFile(name, std::string(bytes));
    }
  }
}

// The save writes into the current directory; back in the fuzzer's own, whatever the outcome.
void Save(const GameSettings& settings, const char* dir) {
  struct Back {
    fs::path to = fs::current_path();
    ~Back() { fs::current_path(to); }
  } back;
  fs::create_directory(dir);
  fs::current_path(dir);
  GameConfigSave().Save(settings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::EmptyFuzzDirectory();
  fs::create_directory("in");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  MakeEntries(input);
  const auto before = test::Snapshot("in");

  const LoadedGameConfig loaded = LoadGameConfig("in");
  Check(test::Snapshot("in") == before, "opening changed the folder");
  // Each line gives a note at most, beside a few for the files and the folder.
  std::size_t lines = 0;
  for (char c : input) lines += c == '\n';
  Check(loaded.notes.size() <= lines + 24, "more notes than lines");
  for (const auto& note : loaded.notes) {
    const std::string text = NoteText(note);
    Check(
        text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos && text.size() < 512,
        "a note that is not one short line: " + text);
  }
  if (!loaded.found) {
    Check(loaded.notes.empty(), "notes without an earlier save");
    return 0;
  }

  try {
    Save(loaded.settings, "a");
  } catch (const InvalidSettings&) {
    return 0;  // what the window would refuse to save as well
  } catch (const OutputError&) {
    return 0;  // an empty Game Name
  }
  const LoadedGameConfig again = LoadGameConfig("a");
  Check(again.notes.empty(), "a save opens with notes: " + NotesText(again.notes));
  Save(again.settings, "b");
  const auto first = test::Snapshot("a"), second = test::Snapshot("b");
  Check(first == second, "a save opened and saved again differs");
  return 0;
}
