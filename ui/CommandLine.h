// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <locale.h>

#include <QString>
#include <QStringList>
#include <future>
#include <optional>
#include <string>

#include "platform/Descriptor.h"
#include "reading/LoadGameConfig.h"
#include "ui/SaveFolder.h"

namespace orvandel::ui {

// What the command line asks for. Qt's standard options are accepted and left in argv for the
// application object, which takes them out itself.
struct CommandLine {
  // Set when the program ends before any window: its exit status, with the text for standard
  // output (status 0) or the one line for standard error.
  std::optional<int> exitStatus;
  QString text;
  QString folder;         // where the files are saved; empty: the current directory
  bool tryGame = false;   // "--try FOLDER": the game is tried once the window is up
  bool fromMenu = false;  // "--from-menu", which only the desktop entry gives; also set with a
                          // refusal, which a start from the menu shows in a box
  QString card;           // "--copy-to-card CARD": FOLDER's save is copied there, no window
  bool replace = false;  // "--replace": the card's (or DEST's) other versions of files are replaced
  // "--replace-older": only those the card (or DEST) holds in an older version
  bool replaceOlder = false;
  // "--check-card CARD", "--remove-from-card CARD FOLDER", "--copy-from-card CARD FOLDER DEST":
  // the games on a card, no window. FOLDER is then below CARD, not the save folder.
  enum class CardGames { None, Check, Remove, CopyFrom };
  CardGames cardGames = CardGames::None;
  QString gamesCard;
  QString cardFolder, destination;
  QString archive;   // "--unpack ARCHIVE FOLDER": the archive unpacked into FOLDER, no window
  QString platform;  // Qt's "-platform" and "-display", where given: where Qt is told to draw
  QString display;

  // Whether the program ends before any window: always when it has an exit status, but for a
  // refusal on a start from the menu, which a box shows over a fresh window.
  bool EndsBeforeWindow() const { return exitStatus && !(fromMenu && *exitStatus != 0); }
};

// Reads the arguments, the program's name first. Needs no application object and no display.
CommandLine ParseCommandLine(const QStringList& arguments);

// What the main window starts with.
struct WindowStart {
  SaveFolder folder;
  std::optional<LoadedGameConfig> opened;  // what the command line's FOLDER holds
  QString refusal;  // on a start from the menu, why the command line was not followed
};

// Makes the command line's FOLDER (or the folder of a file given) the save folder and reads
// the save it holds; a folder this user may not write is opened to be looked at. Otherwise
// returns the line (with its newline) that says why not, or the command line's own refusal,
// and the current directory is unchanged; on a start from the menu the start is a fresh one
// that holds the refusal instead.
QString PrepareStart(const CommandLine& commandLine, WindowStart& start);

// PrepareStart in two steps, so that FOLDER's reading, long beside a large game's files, can run
// on a thread of its own while the window is built. Made before any window: it checks and
// opens FOLDER and makes it the current directory, as PrepareStart does; Finish waits for the
// reading and gives what PrepareStart gives, a failed reading leaving the current directory
// where it was.
class StartPreparation {
 public:
  using Reader = LoadedGameConfig (*)(ReadableFolder, const std::string&);
  // std::launch::deferred reads in Finish, on its caller's thread. Whatever the reader raises
  // refuses the start as an unreadable folder does.
  explicit StartPreparation(const CommandLine& commandLine,
                            std::launch reading = std::launch::async,
                            Reader reader = &LoadGameConfig);
  ~StartPreparation();
  StartPreparation(const StartPreparation&) = delete;
  StartPreparation& operator=(const StartPreparation&) = delete;

  // What refuses the start before any reading, with its newline, for standard error before
  // the window; empty on a start from the menu, whose refusal Finish gives as a fresh start.
  QString RefusedAtOnce() const { return fromMenu_ ? QString() : refusal_; }
  // Once.
  QString Finish(WindowStart& start);

 private:
  QString Begin(const CommandLine& commandLine, std::launch reading);
  void StartReading(std::launch reading);
  LoadedGameConfig Read();
  QString Settle();

  bool fromMenu_;
  bool here_ = false;  // no FOLDER: the current directory is opened where it holds a save
  QString folder_;     // as given, for the refusal
  WindowStart start_;
  QString refusal_;
  // What the reading uses, on its thread alone until Finish.
  std::optional<ReadableFolder> readable_;
  bool hereIsGame_ = false;  // without FOLDER: the files it read propose a game
  Reader reader_;
  std::string script_;
  locale_t locale_ = nullptr;  // the C library's locale at the start, the reading's
  int windowProcessor_ = -1;   // where the window is built, when the reading has a thread
  std::future<LoadedGameConfig> reading_;
  platform::Descriptor former_;  // the current directory before FOLDER was entered
  int enterError_ = 0;
};

}  // namespace orvandel::ui
