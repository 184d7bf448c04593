// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include "reading/Proposals.h"

#include <fcntl.h>
#include <locale.h>
#include <sched.h>
#include <unistd.h>

namespace orvandel::ui {

namespace {

// Turns the program's arguments into a CommandLine, and that into what the main window starts
// with. ParseCommandLine comes first; where it sets an exit status, its text is the whole answer
// and the other fields keep their defaults. Otherwise PrepareStart takes the folder and the menu
// flag from the result and fills a WindowStart. It reports failure by returning a finished error
// line, and success by returning an empty string.
constexpr const char* kProgram = "orvandel";

// The options QGuiApplication and QApplication take out of argv. They reach the parser first,
// so it must know them, and which take a value, to leave them and their values alone.
struct QtOption {
  const char* name;
  // Decides whether the next word belongs to the option: were it false for "platform", the
  // "offscreen" of "-platform offscreen" would be counted as a FOLDER.
  bool takesValue;
};
constexpr QtOption kQtOptions[] = {{"platform", true},      {"platformpluginpath", true},
                                   {"platformtheme", true}, {"plugin", true},
                                   {"qmljsdebugger", true}, {"qwindowgeometry", true},
                                   {"qwindowicon", true},   {"qwindowtitle", true},
                                   {"session", true},       {"display", true},
                                   {"geometry", true},      {"title", true},
                                   {"icon", true},          {"name", true},
                                   {"style", true},         {"stylesheet", true},
                                   {"reverse", false},      {"widgetcount", false},
                                   {"nograb", false},       {"dograb", false},
                                   {"sync", false}};

QString Line(const QString& text) {
  return QLatin1String(kProgram) + QLatin1String(": ") + text + QLatin1Char('\n');
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  // Qt's options are single-dash words ("-platform offscreen"), so ours accept that form too.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral(
      "Prepares one DOS game at a time for DOSBox on the GP2X handheld.\n"
      "FOLDER, where it holds an earlier save, is opened; \"Save Game Config\" (Ctrl+S) writes\n"
      "dosbox.conf, the launch script and mapper.txt into it.\n"
      "F5 tries the game on this computer with DOSBox, its files taken from FOLDER.\n"
      "--copy-to-card CARD copies FOLDER's save and game onto the card whose root is CARD,\n"
      "into CARD/<DosBox Directory>/<Game Directory>/, without a window.\n"
      "--check-card CARD lists the games on the card and checks that each would start;\n"
      "--remove-from-card CARD FOLDER removes one game's folder from it, and\n"
      "--copy-from-card CARD FOLDER DEST copies one into DEST on this computer.\n"
      "--unpack ARCHIVE unpacks a game's archive into the new or empty FOLDER, without a window."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Displays this help and exits."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Displays the version and exits."));
  const QCommandLineOption tryGame(QStringLiteral("try"),
                                   QStringLiteral("Opens FOLDER, then tries its game as F5 does."),
                                   QStringLiteral("FOLDER"));
  const QCommandLineOption card(
      QStringLiteral("copy-to-card"),
      QStringLiteral("Copies FOLDER's save and game onto the card whose root is CARD, then exits."),
      QStringLiteral("CARD"));
  const QCommandLineOption replace(
      QStringLiteral("replace"),
      QStringLiteral("With --copy-to-card or --copy-from-card: replaces the other versions of "
                     "the game's files where they go (without it they are kept and named)."));
  const QCommandLineOption replaceOlder(
      QStringLiteral("replace-older"),
      QStringLiteral("With --copy-to-card or --copy-from-card: replaces only those other "
                     "versions that are older than the copied game's; the newer are kept and "
                     "named."));
  const QCommandLineOption unpack(
      QStringLiteral("unpack"),
      QStringLiteral("Unpacks the game's ARCHIVE into FOLDER, new or empty, then exits."),
      QStringLiteral("ARCHIVE"));
  const QCommandLineOption checkCard(
      QStringLiteral("check-card"),
      QStringLiteral("Lists the games on the card whose root is CARD, one line each: FOLDER, "
                     "launch script and state, separated by tabs; then exits."),
      QStringLiteral("CARD"));
  const QCommandLineOption removeFromCard(
      QStringLiteral("remove-from-card"),
      QStringLiteral("Removes the game in CARD/FOLDER (FOLDER given after the options), and "
                     "nothing else, then exits."),
      QStringLiteral("CARD"));
  const QCommandLineOption copyFromCard(
      QStringLiteral("copy-from-card"),
      QStringLiteral("Copies the game in CARD/FOLDER into the folder DEST on this computer "
                     "(FOLDER and DEST given after the options), then exits."),
      QStringLiteral("CARD"));
  // Only the desktop entry gives it: a start from the menu names no folder of the user's.
  QCommandLineOption fromMenu(QStringLiteral("from-menu"),
                              QStringLiteral("Started from the desktop menu."));
  fromMenu.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(tryGame);
  parser.addOption(fromMenu);
  parser.addOption(card);
  parser.addOption(replace);
  parser.addOption(replaceOlder);
  parser.addOption(checkCard);
  parser.addOption(removeFromCard);
  parser.addOption(copyFromCard);
  parser.addOption(unpack);
  for (const QtOption& qt : kQtOptions) {
    QCommandLineOption option{QString::fromLatin1(qt.name), QString(),
                              qt.takesValue ? QStringLiteral("value") : QString()};
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  parser.addPositionalArgument(
      QStringLiteral("FOLDER"),
      QStringLiteral("The folder opened and saved in (default: the current directory)."),
      QStringLiteral("[FOLDER]"));

  CommandLine result;
  if (!parser.parse(arguments)) {
    result.exitStatus = 2;
    result.fromMenu = arguments.contains(QStringLiteral("--from-menu"));
    result.text = Line(parser.errorText() + QStringLiteral(" Try 'orvandel --help'."));
    return result;
  }
  if (parser.isSet(help)) {
    // The parser names the program "<executable_name>" when there is no application object.
    QString text = parser.helpText();
    text.replace(0, text.indexOf(QLatin1Char('\n')),
                 QStringLiteral("Usage: %1 [options] [FOLDER]").arg(QLatin1String(kProgram)));
    // Only these of Qt's own options change anything: the windows' style is set after Qt's.
    text += QStringLiteral(
        "\nA try runs \"dosbox\" from the PATH, or the program ORVANDEL_DOSBOX names.\n"
        "--copy-to-card writes its messages to standard error and exits with 0 when the copy\n"
        "ended as asked, 1 when anything was refused or failed, 2 for a bad command line.\n"
        "--check-card exits with 0 when every game is ok, 1 when any is not or the card\n"
        "cannot be read; --remove-from-card and --copy-from-card with 0 when done, 1 when\n"
        "refused or failed; each with 2 for a bad command line.\n"
        "--unpack exits as --copy-to-card does, its progress too where standard error is a\n"
        "terminal.\n"
        "\nQt's options that work here:\n"
        "  -platform NAME      The Qt platform plugin: xcb, wayland, offscreen ...\n"
        "  -display DISPLAY    The X display to open the window on.\n"
        "  -geometry +X+Y      Where the main window opens; its size is fixed.\n"
        "The windows keep their own look: -style changes nothing.\n");
    result.exitStatus = 0;
    result.text = text;
    return result;
  }
  if (parser.isSet(version)) {
    result.exitStatus = 0;
    result.text =
        QStringLiteral("%1 %2\n").arg(QLatin1String(kProgram), QLatin1String(ORVANDEL_VERSION));
    return result;
  }
  const auto bad = [&](const char* text) {
    result.exitStatus = 2;
    result.text = Line(QLatin1String(text) + QStringLiteral(" Try 'orvandel --help'."));
    return result;
  };
  // Either replacing goes with a copy alone, and one of them at most.
  const auto replaceRefused = [&](bool copying) -> const char* {
    if (parser.isSet(replace) && !copying) {
      return "--replace needs --copy-to-card or --copy-from-card.";
    }
    if (parser.isSet(replaceOlder) && !copying) {
      return "--replace-older needs --copy-to-card or --copy-from-card.";
    }
    if (parser.isSet(replace) && parser.isSet(replaceOlder)) {
      return "--replace and --replace-older cannot be given together.";
    }
    return nullptr;
  };
  const struct {
    const QCommandLineOption& option;
    CommandLine::CardGames task;
    qsizetype arguments;
    const char* wrong;
  } gameTasks[] = {
      {checkCard, CommandLine::CardGames::Check, 0, "--check-card takes CARD alone."},
      {removeFromCard, CommandLine::CardGames::Remove, 1,
       "--remove-from-card takes CARD and one FOLDER below it."},
      {copyFromCard, CommandLine::CardGames::CopyFrom, 2,
       "--copy-from-card takes CARD, FOLDER below it and DEST."},
  };
  int tasks = parser.isSet(card) || parser.isSet(tryGame) || parser.isSet(unpack) ? 1 : 0;
  for (const auto& task : gameTasks) tasks += parser.isSet(task.option) ? 1 : 0;
  if (tasks > 1) {
    return bad(
        "--copy-to-card, --check-card, --remove-from-card, --copy-from-card, --unpack and --try "
        "cannot be given together.");
  }
  for (const auto& task : gameTasks) {
    if (!parser.isSet(task.option)) continue;
    const QStringList given = parser.positionalArguments();
    result.gamesCard = parser.value(task.option);
    if (given.size() != task.arguments || result.gamesCard.isEmpty()) return bad(task.wrong);
    if (const char* wrong = replaceRefused(task.task == CommandLine::CardGames::CopyFrom)) {
      return bad(wrong);
    }
    result.cardGames = task.task;
    if (given.size() > 0) result.cardFolder = given[0];
    if (given.size() > 1) result.destination = given[1];
    result.replace = parser.isSet(replace);
    result.replaceOlder = parser.isSet(replaceOlder);
    return result;
  }
  // "--try FOLDER" names the folder too.
  const QStringList folders = parser.values(tryGame) + parser.positionalArguments();
  if (folders.size() > 1) {
    result.exitStatus = 2;
    result.text = Line(
        QStringLiteral("one FOLDER at most, not %1. Try 'orvandel --help'.").arg(folders.size()));
    result.fromMenu = parser.isSet(fromMenu);
    return result;
  }
  if (!folders.isEmpty()) result.folder = folders.first();
  if (parser.isSet(card) && parser.isSet(tryGame)) {
    return bad("--copy-to-card and --try cannot be given together.");
  }
  if (const char* wrong = replaceRefused(parser.isSet(card))) return bad(wrong);
  if (parser.isSet(unpack)) {
    if (parser.isSet(card) || parser.isSet(tryGame)) {
      return bad("--unpack cannot be given with --copy-to-card or --try.");
    }
    result.archive = parser.value(unpack);
    if (result.archive.isEmpty()) return bad("--unpack needs an ARCHIVE.");
    if (result.folder.isEmpty()) return bad("--unpack needs the FOLDER to unpack into.");
  }
  result.card = parser.value(card);
  if (parser.isSet(card) && result.card.isEmpty()) return bad("--copy-to-card needs a CARD.");
  result.replace = parser.isSet(replace);
  result.replaceOlder = parser.isSet(replaceOlder);
  result.tryGame = parser.isSet(tryGame);
  result.fromMenu = parser.isSet(fromMenu);
  result.platform = parser.value(QStringLiteral("platform"));
  result.display = parser.value(QStringLiteral("display"));
  return result;
}

namespace {

// The one line of a refusal as a message box says it: without the program's name.
QString RefusalText(const QString& line) {
  QString text = line.trimmed();
  const QString prefix = QLatin1String(kProgram) + QLatin1String(": ");
  if (text.startsWith(prefix)) text.remove(0, prefix.size());
  return text;
}

QString Cannot(const char* doing, const QString& folder, const std::string& why) {
  return Line(QStringLiteral("cannot %1 '%2': %3")
                  .arg(QLatin1String(doing), folder, QString::fromLocal8Bit(why)));
}

// Keeps the calling thread off one processor where it may run on others: a new thread is often
// started on its maker's, where it takes the time the window's building would have.
void KeepOff(int processor) {
  cpu_set_t allowed;
  if (processor < 0 || processor >= CPU_SETSIZE ||
      ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    return;
  }
  CPU_CLR(processor, &allowed);
  if (CPU_COUNT(&allowed) > 0) ::sched_setaffinity(0, sizeof allowed, &allowed);
}

}  // namespace

StartPreparation::StartPreparation(const CommandLine& commandLine, std::launch reading,
                                   Reader reader)
    : fromMenu_(commandLine.fromMenu), folder_(commandLine.folder), reader_(reader) {
  refusal_ = commandLine.exitStatus ? commandLine.text : Begin(commandLine, reading);
}

QString StartPreparation::Begin(const CommandLine& commandLine, std::launch reading) {
  start_.folder = SaveFolder(commandLine.fromMenu);
  if (commandLine.folder.isEmpty()) {
    // A start in a game's folder shows its save, which a save would otherwise replace unseen;
    // a folder that cannot be read starts fresh, as it always did.
    here_ = true;
    try {
      readable_.emplace(std::string());
    } catch (const FolderUnreadable&) {
      return QString();
    }
    StartReading(reading);
    return QString();
  }
  // A file (a dosbox.conf dragged onto the menu entry) opens its folder, as a drop does.
  QString folder = commandLine.folder, script;
  if (const QFileInfo given(folder); given.isFile()) {
    folder = given.absolutePath();
    script = given.fileName();
  }
  // A folder this user may not write is opened all the same, to be looked at, tried and saved
  // elsewhere; one that is not there is refused.
  if (const int error = CheckFolder(folder, FolderUse::Save);
      error && error != EACCES && error != EPERM && error != EROFS) {
    return Cannot("open", folder_, std::strerror(error));
  }
  // A folder that cannot be read is not saved over unseen. Its reading works through the
  // directory opened here, wherever the current directory goes.
  try {
    readable_.emplace(QFile::encodeName(folder).toStdString());
  } catch (const FolderUnreadable& unreadable) {
    return Cannot("open", folder_, unreadable.reason());
  }
  script_ = QFile::encodeName(script).toStdString();
  StartReading(reading);
  former_.Reset(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  enterError_ = start_.folder.Enter(folder, FolderUse::Open);
  // A reading that fails says so before a folder that cannot be entered, as it came first.
  return enterError_ ? Settle() : QString();
}

void StartPreparation::StartReading(std::launch reading) {
  // A reason's words are the start's, not those of the locale the application object sets
  // meanwhile.
  locale_ = ::duplocale(LC_GLOBAL_LOCALE);
  if (reading == std::launch::async) windowProcessor_ = ::sched_getcpu();
  try {
    reading_ = std::async(reading, &StartPreparation::Read, this);
  } catch (const std::system_error&) {
    windowProcessor_ = -1;
    reading_ = std::async(std::launch::deferred, &StartPreparation::Read, this);  // no thread
  }
}

StartPreparation::~StartPreparation() {
  // A reading on its thread ends before what it uses goes; a deferred one is not run.
  if (reading_.valid() &&
      reading_.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) {
    reading_.wait();
  }
  if (locale_) ::freelocale(locale_);
}

LoadedGameConfig StartPreparation::Read() {
  KeepOff(windowProcessor_);
  const locale_t before = locale_ ? ::uselocale(locale_) : nullptr;
  struct Restore {
    locale_t before;
    ~Restore() {
      if (before) ::uselocale(before);
    }
  } restore{before};
  LoadedGameConfig opened = reader_(std::move(*readable_), script_);
  // A start in a game's folder of files proposes from them, here rather than on the window's
  // thread; not from the menu, whose folder is the home folder.
  if (here_ && !fromMenu_ && !opened.found) {
    hereIsGame_ =
        ProposeFromFiles(QFile::encodeName(QDir(QDir::currentPath()).dirName()).toStdString(),
                         opened.files)
            .programCount > 0;
  }
  return opened;
}

QString StartPreparation::Settle() {
  if (here_) {
    try {
      LoadedGameConfig opened = reading_.get();
      if ((opened.found || hereIsGame_) &&
          start_.folder.Enter(QStringLiteral("."), FolderUse::Open) == 0) {
        start_.opened = std::move(opened);
      }
    } catch (...) {
      // A current directory that cannot be read starts fresh, whatever its reading raised.
    }
    return QString();
  }
  std::optional<std::string> failed;
  // Whatever the reading raises refuses the start: left to escape, it would end in an abort.
  try {
    start_.opened = reading_.get();
  } catch (const FolderUnreadable& unreadable) {
    failed = unreadable.reason();
  } catch (const std::bad_alloc&) {
    failed = std::strerror(ENOMEM);
  } catch (const std::exception& e) {
    failed = e.what();
  } catch (...) {
    failed = "Unexpected error";
  }
  if (failed) {
    // Back where the start began; where that cannot be, the start ends, or a fresh one asks
    // where to save first.
    if (!enterError_ && former_) start_.folder.Leave(former_.get());
    return Cannot("open", folder_, *failed);
  }
  return enterError_ ? Cannot("open", folder_, std::strerror(enterError_)) : QString();
}

QString StartPreparation::Finish(WindowStart& start) {
  if (refusal_.isEmpty() && reading_.valid()) refusal_ = Settle();
  former_.Reset();
  if (refusal_.isEmpty() || !fromMenu_) {
    start = std::move(start_);
    return refusal_;
  }
  // From the menu nobody reads standard error: the box says it, over a fresh window.
  start = WindowStart{SaveFolder(true), std::nullopt, RefusalText(refusal_)};
  return QString();
}

QString PrepareStart(const CommandLine& commandLine, WindowStart& start) {
  return StartPreparation(commandLine, std::launch::deferred).Finish(start);
}

}  // namespace orvandel::ui
