// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/LoadGameConfig.h"

#include <dirent.h>

#include <algorithm>

#include "output/GameConfigSave.h"
#include "output/GameFileWriters.h"
#include "output/Replacement.h"
#include "platform/LinkTrust.h"
#include "reading/Folder.h"
#include "reading/Readers.h"
#include "reading/TextLines.h"

namespace orvandel {

namespace {

using reading::FileBytes;
using reading::LaunchScript;
using reading::MountLine;

// Why a file was not read, or nothing when it was.
std::optional<std::string> Unread(const FileBytes& file) {
  // Without a default, a compiler can warn when a new State is not handled. NotWanted needs no
  // message: the two files asked about here are read without a check. The size in the TooLarge
  // text is written out, not taken from the limit passed to Read, so the two must be kept in step.
  switch (file.state) {
    case FileBytes::State::Read:
    case FileBytes::State::NotWanted:
      return std::nullopt;
    case FileBytes::State::Missing:
      return "not in the folder; nothing taken from it";
    case FileBytes::State::NotRegular:
      return "not a regular file; skipped";
    case FileBytes::State::TooLarge:
      return "larger than 1 MiB; skipped";
    case FileBytes::State::Unreadable:
      break;
  }
  return "cannot be read (" + file.reason + "); skipped";
}

// Names that a save itself uses. LaunchScripts leaves them out of its candidates, and ChooseScript
// does not complain when one of them is the preferred name.
bool IsSaveFile(std::string_view name) {
  return SameIgnoringAsciiCase(name, kEmulatorConfigName) ||
         SameIgnoringAsciiCase(name, kMapperFileName) || IsTemporaryName(name);
}

// At most a few names, then how many more.
std::string NameList(const std::vector<std::string>& names) {
  // Seven names give the first five, parted by commas, then " and 2 more"; five names or fewer are
  // listed in full.
  constexpr std::size_t kNamed = 5;
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < kNamed; ++i) {
    list += (i == 0 ? "" : ", ") + names[i];
  }
  if (names.size() > kNamed) list += " and " + std::to_string(names.size() - kNamed) + " more";
  return list;
}

// The scripts stand in order of name, as one pass of LaunchScripts fills them; ChooseScript relies
// on that order to settle equal times.
struct FoundScripts {
  std::vector<LaunchScript> scripts;
  std::vector<std::string> notRegular;  // files skipped, each named with what it is
};

// The launch scripts of the folder, known by their content. Only files under a script's usual
// name are looked into first, and the folder's other files only where none of those is one
// beside an earlier dosbox.conf or mapper.txt: a large game's thousands of files stay unopened.
FoundScripts LaunchScripts(const reading::Folder& folder, const std::string& preferred,
                           bool anySaveFile, std::vector<Note>& notes) {
  FoundScripts found;
  const auto look = [&](const reading::Folder::Entry& entry) {
    FileBytes file = folder.Read(entry, reading::kLargestScript, reading::StartsLikeLaunchScript);
    // Entries listed as directories are left out before this, but a link to a directory, or an
    // entry of unknown type, shows what it is only when read. The state is tested first because
    // kind is null for other states, and a string_view cannot be made from null.
    if (file.state == FileBytes::State::NotRegular &&
        std::string_view(file.kind) != "a directory") {
      found.notRegular.push_back(Quoted(entry.name) + " (" + file.kind + ")");
    }
    // A file that fails the check on its first bytes, is too large or cannot be read is passed
    // over without a note: nothing shows that it was meant as a script.
    if (file.state != FileBytes::State::Read) return;
    auto script = reading::ReadLaunchScript(entry.name, file.bytes);
    if (!script) return;
    if (!FitsOneLine(entry.name)) {
      notes.push_back({{},
                       0,
                       "a launch script whose name holds a line break (" + Quoted(entry.name) +
                           ") is not taken: " + std::string(kGameNameLabel) + " cannot hold it"});
      return;
    }
    // ReadLaunchScript sees only name and bytes and leaves the time at 0; ChooseScript needs the
    // real one to compare.
    script->modified = file.modified;
    found.scripts.push_back(std::move(*script));
  };
  for (const bool likely : {true, false}) {
    // The second pass runs only if the first took no script and dosbox.conf or mapper.txt is
    // there. A script turned down for its name does not count as taken.
    if (!likely && (!found.scripts.empty() || !anySaveFile)) break;
    std::vector<const reading::Folder::Entry*> candidates;
    for (const auto& entry : folder.Entries()) {
      if (entry.type == DT_DIR || IsSaveFile(entry.name)) continue;
      // Comparing with likely splits the entries between the passes, so none is read twice. The
      // preferred name goes into the first pass whatever its suffix.
      if ((reading::ScriptLikeName(entry.name) || entry.name == preferred) == likely) {
        candidates.push_back(&entry);
      }
    }
    // By name: of scripts changed at the same time the first name wins.
    std::sort(candidates.begin(), candidates.end(),
              [](const auto* a, const auto* b) { return a->name < b->name; });
    for (const auto* entry : candidates) look(*entry);
  }
  return found;
}

std::string NameList(const std::vector<LaunchScript>& scripts, const LaunchScript& except) {
  std::vector<std::string> names;
  for (const auto& script : scripts) {
    // Compares addresses, not names, so except must be an element of scripts itself and not a
    // copy.
    if (&script != &except) names.push_back(Quoted(script.name));
  }
  return NameList(names);
}

// The preferred script; else, of several, the one whose folder is the mount line's, and of
// several of those (or none) the most recently changed.
const LaunchScript* ChooseScript(const std::vector<LaunchScript>& scripts,
                                 const std::optional<MountLine>& mount,
                                 const std::string& preferred, std::vector<Note>& notes) {
  // A preferred script that was found wins without a note and without regard to the mount line or
  // times. If it was not found, the choice goes on as if none had been preferred.
  if (!preferred.empty()) {
    for (const auto& script : scripts) {
      if (script.name == preferred) return &script;
    }
    if (!IsSaveFile(preferred))
      notes.push_back({{}, 0, Quoted(preferred) + " is not a launch script this tool reads"});
  }
  if (scripts.size() < 2) return scripts.empty() ? nullptr : &scripts.front();
  std::vector<const LaunchScript*> agreeing;
  for (const auto& script : scripts) {
    // A script without both directories has an empty Below() and cannot match, since mount->below
    // is known to be set here. Directories "a" and "b" match a mount line below of "a/b".
    if (mount && mount->below && script.Below() == mount->below) agreeing.push_back(&script);
  }
  const LaunchScript* chosen = agreeing.size() == 1 ? agreeing.front() : nullptr;
  if (!chosen) {
    // Reached with no agreeing script or with several. With none, the mount line decides nothing
    // and the times of all scripts are compared; with several, only theirs are.
    std::vector<const LaunchScript*> pool;
    if (agreeing.empty()) {
      for (const auto& script : scripts) pool.push_back(&script);
    } else {
      pool = agreeing;
    }
    // Names are sorted: of equal times the first name wins.
    chosen = *std::max_element(pool.begin(), pool.end(), [](const auto* a, const auto* b) {
      return a->modified < b->modified;
    });
  }
  const std::string why = agreeing.size() == 1
                              ? "the one whose folder is dosbox.conf's mount line's"
                              : "the most recently changed";
  notes.push_back({{},
                   0,
                   "launch script " + Quoted(chosen->name) + " taken, " + why +
                       "; not taken: " + NameList(scripts, *chosen)});
  return chosen;
}

// Without a script's directories, the mount line's folder gives both when only one "/" can
// part them.
void DirectoriesFromMountLine(const std::optional<MountLine>& mount, bool configRead,
                              GameSettings& s, std::vector<Note>& notes) {
  const std::string both =
      std::string(kDosBoxDirLabel) + " and " + std::string(kGameDirLabel) + " left empty";
  if (!mount) {
    // When dosbox.conf was not read, the note from Unread already says why, so a missing mount
    // line is not reported as well.
    if (configRead) {
      notes.push_back({kEmulatorConfigName, 0, "no mount line in [autoexec]; " + both});
    }
    return;
  }
  if (!mount->below) return;  // its note is made
  const std::string& below = *mount->below;
  const auto slash = below.find('/');
  // "a/b" parts into "a" and "b". "a" has nothing to part, and "a/b/c" could be "a" with "b/c" or
  // "a/b" with "c", so both are turned down.
  if (slash == std::string::npos || below.find('/', slash + 1) != std::string::npos) {
    notes.push_back({kEmulatorConfigName, mount->line,
                     "the mount line's folder " + Quoted(kCardRoot + below) +
                         " does not part into the two directories in exactly one way; " + both});
    return;
  }
  s.DosBoxDir = below.substr(0, slash);
  s.GameDir = below.substr(slash + 1);
}

// What another user's link leads to is that user's choice: what it says is read, and said so.
void NoteForeignLinks(const reading::Folder& folder, const std::vector<std::string>& names,
                      std::vector<Note>& notes) {
  for (const auto& name : names) {
    if (const auto owner = folder.ForeignLinkOwner(name)) {
      notes.push_back({name, 0,
                       "a link owned by another user (" + platform::UserName(*owner) +
                           "): read, but a save does not follow it"});
    }
  }
}

}  // namespace

// An empty path stands for the current directory. The folder is opened and checked here, so
// FolderUnreadable can come from this constructor as well as from the listing in LoadGameConfig.
ReadableFolder::ReadableFolder(const std::string& folder)
    : folder_(std::make_unique<reading::Folder>(folder.empty() ? "." : folder)) {}
// The moves and the destructor are defaulted here, where reading::Folder is a complete type, as
// unique_ptr needs in order to delete it.
ReadableFolder::ReadableFolder(ReadableFolder&&) noexcept = default;
ReadableFolder& ReadableFolder::operator=(ReadableFolder&&) noexcept = default;
ReadableFolder::~ReadableFolder() = default;

// Takes the folder over, so it is closed on return; the result holds copies of names and values,
// not pointers into it. List must run before the reads below, which find names only among the
// listed entries.
LoadedGameConfig LoadGameConfig(ReadableFolder readable, const std::string& preferredScript) {
  reading::Folder& folder = *readable.folder_;
  LoadedGameConfig result;
  result.temporaries = BeginListing(folder.Fd());
  folder.List();
  for (const auto& entry : folder.Entries()) NoteListed(result.temporaries, entry.name);
  std::vector<Note>& notes = result.notes;
  GameSettings& s = result.settings;

  const FileBytes config = folder.Read(kEmulatorConfigName, reading::kLargestFile);
  const FileBytes mapper = folder.Read(kMapperFileName, reading::kLargestFile);
  // Present is enough: a dosbox.conf that is too large, unreadable or even a directory still marks
  // the folder as a game's, and lets LaunchScripts look into files with unlikely names.
  const bool anySaveFile =
      config.state != FileBytes::State::Missing || mapper.state != FileBytes::State::Missing;
  // Kept apart because the scripts are read before dosbox.conf is interpreted, while their notes
  // are to follow its notes. If nothing is found, they are dropped.
  std::vector<Note> scriptNotes;
  const auto [scripts, notRegular] =
      LaunchScripts(folder, preferredScript, anySaveFile, scriptNotes);
  result.found = anySaveFile || !scripts.empty();
  if (!result.found) {
    for (const auto& entry : folder.Entries()) {
      // Links and unknown types are offered by name without a look at what they lead to, so a name
      // here need not be a regular file.
      if (entry.type == DT_REG || entry.type == DT_LNK || entry.type == DT_UNKNOWN) {
        result.files.push_back(entry.name);
      }
    }
    return result;
  }

  std::optional<MountLine> mount;
  std::optional<reading::MapperFileLine> mapperFile;
  FileNotes configNotes(notes, kEmulatorConfigName);
  if (const auto why = Unread(config)) {
    configNotes.Add(0, *why);
  } else {
    auto read = reading::ReadEmulatorConfig(config.bytes, s, configNotes);
    mount = std::move(read.mount);
    mapperFile = std::move(read.mapperFile);
  }

  notes.insert(notes.end(), scriptNotes.begin(), scriptNotes.end());
  // Points into scripts, which must therefore stay unchanged until the last use of script below.
  const LaunchScript* script = ChooseScript(scripts, mount, preferredScript, notes);
  if (script) {
    result.script = script->name;
    s.GameName = script->name;
    notes.insert(notes.end(), script->notes.begin(), script->notes.end());
  } else {
    notes.push_back(
        {{}, 0, "no launch script in the folder; " + std::string(kGameNameLabel) + " left empty"});
    if (!notRegular.empty()) {
      notes.push_back(
          {{}, 0, "not read as launch scripts, being no regular files: " + NameList(notRegular)});
    }
  }
  // ReadLaunchScript gives both directories or neither, so Below() being set means that both can
  // be dereferenced. A script without them still gives the game its name, and the directories then
  // come from the mount line.
  if (script && script->Below()) {
    s.DosBoxDir = *script->dosBoxDir;
    s.GameDir = *script->gameDir;
    if (mount && mount->below && *mount->below != *script->Below()) {
      notes.push_back({kEmulatorConfigName, mount->line,
                       "the mount line's folder " + Quoted(kCardRoot + *mount->below) +
                           " is not the launch script's; the script's directories taken"});
    }
  } else {
    DirectoriesFromMountLine(mount, config.state == FileBytes::State::Read, s, notes);
  }

  FileNotes mapperNotes(notes, kMapperFileName);
  // NamesFoldersMapper is given the settings, so this comes after the directories are filled in.
  // If dosbox.conf was not read, nothing says which mapper file DOSBox uses, and the folder's own
  // is tried.
  if (config.state == FileBytes::State::Read &&
      !(mapperFile && reading::NamesFoldersMapper(mapperFile->name, s))) {
    // DOSBox loads another file, or its own: its default keys are what the pad sends.
    reading::TakeDefaultBindings(s);
    const std::string used = "; the pad keys show DOSBox's default keys";
    if (!mapperFile) {
      mapperNotes.Add(0,
                      "not used: dosbox.conf has no mapperfile= line in [sdl], and DOSBox "
                      "loads a mapper file of its own" +
                          used);
    } else {
      mapperNotes.Add(0, "not used: dosbox.conf's line " + std::to_string(mapperFile->line) +
                             ", mapperfile=" + Quoted(mapperFile->name) + ", names " +
                             (mapperFile->name.empty() ? "no file" : "another file") + used);
    }
  } else if (const auto why = Unread(mapper)) {
    mapperNotes.Add(0, *why);
  } else {
    reading::ReadMapperFile(mapper.bytes, s, mapperNotes);
  }
  // Without a launch script result.script is empty; such a name is not in the listing, so it
  // yields no owner and no note.
  NoteForeignLinks(folder, {kEmulatorConfigName, result.script, kMapperFileName}, notes);
  return result;
}

}  // namespace orvandel
