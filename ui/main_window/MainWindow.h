// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringListModel>
#include <QWidget>
#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/KeyBinding.h"
#include "model/GameSettings.h"
#include "output/GameConfigSave.h"
#include "reading/Notes.h"
#include "ui/SaveFolder.h"
#include "ui/layout/ControlRow.h"
#include "ui/main_window/SeenSave.h"
#include "ui/main_window/TryWatch.h"

class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;

namespace orvandel {
class InvalidSettings;
struct LoadedGameConfig;
}  // namespace orvandel

namespace orvandel::ui {

class ControlIndex;
class FolderDrop;
class PageControl;
struct WindowStart;

// The main window (object name "Form1"): its controls hold the settings of the game being
// prepared, and its pad buttons open the keyboard window to bind a key. The menu bar lies above
// the client area ("ClientArea"), in which every control has its place.
class MainWindow : public QWidget, public BindingTarget {
  Q_OBJECT

 public:
  explicit MainWindow(KeyBinding& binding, QWidget* parent = nullptr);

  // Takes the save folder the command line gave and shows the save read from it; its notes
  // come once the window is shown.
  void Start(WindowStart start);

  // The settings as the controls hold them now. Raises InvalidSettings for a list whose text
  // is none of its items.
  GameSettings GatherSettings() const;
  // The save "Save Game Config" runs, with what it last wrote.
  const GameConfigSave& ConfigSave() const { return save_; }

  void SetBinding(PadButton button, const KeyName& key) override;

  // Puts action in the Game menu, after Try on This Computer and before Quit, its shortcut
  // working wherever the focus is in the window.
  void AddGameAction(QAction* action);

  // Saves as Ctrl+S does, before a copy to the card; false where nothing was saved (the
  // folder chooser of a first save cancelled). A failure raises as the save's does.
  bool SaveBeforeCopy();

  // Opens folder as any earlier save, asking first over unsaved changes; a launch script of
  // that name is taken before the folder's others.
  void OpenEarlierSave(const QString& folder, const QString& script);

  // "Try on This Computer" (F5): DOSBox started on the settings as they are, the game's files
  // taken from the save folder. Raises as a handler does.
  void TryOnThisComputer();
  // The same, once the window is up and the notes of its start are read ("--try FOLDER").
  void TryWhenShown() { tryWhenShown_ = true; }
  const TryWatch& Try() const { return try_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Changes not saved are saved, discarded or keep the window open, as the user answers.
  void closeEvent(QCloseEvent* event) override;

 private:
  // The handlers of the buttons, connected from the layout rows.
  void AppendGpeSuffix();
  void PreviewPaths();
  void SaveGameConfig();
  // Ctrl+Shift+S: asks for a folder, saves there, and that folder is the save folder.
  void SaveGameConfigIn();
  // Ctrl+O: asks for a folder and opens it.
  void OpenGameConfig();
  // Ctrl+Shift+N: asks for a game's archive, then unpacks it as a dropped one.
  void NewGameFromArchive();
  // Asks for the folder to unpack archive into, unpacks it with its progress shown, and opens
  // that folder with what its files propose.
  void UnpackArchive(const QString& archive);
  // Whether a dropped file is an archive to unpack, by its name.
  static bool IsArchive(const QString& file);
  // Whether a folder chosen for Save In may take this game's save: asked when it holds the
  // save of another game.
  bool MaySaveOver(const QString& folder) const;
  // Whether a save of settings may replace the save folder's files: asked where they are a save
  // this window did not open.
  bool MayReplaceUnseen(const GameSettings& settings);
  // Saves into the save folder; what was written is then the window's own.
  void SaveHere(const GameSettings& settings);
  // The save folder's files of a save of the game named script are the window's own.
  void SeeSave(const std::string& script);
  // Whether the settings may be replaced: unsaved changes are saved, discarded or kept (then
  // false), as the user answers. doing says what replaces them ("closing").
  bool ChangesSettled(const QString& doing);
  // The game as the questions name it: its launch script without ".gpe", else its folder.
  QString GameCalled() const;
  // A control that holds a setting tells each change to FollowChanges.
  void WatchSetting(ControlKind kind, QWidget* control);
  // The settings as the window holds them now are the ones last opened or saved.
  void MarkUnchanged();
  // The title's mark follows whether the settings differ from the ones last opened or saved.
  void FollowChanges();
  // Reads the save in folder, shows it and makes folder the save folder; a launch script of
  // that name is taken before the folder's others. A folder that cannot be read changes
  // nothing.
  // archive names the archive the folder was unpacked from, whose name a program may match.
  void OpenFolder(const QString& folder, const QString& script = {}, const QString& archive = {});
  // Over a folder without a save but with DOS programs (the save folder now): shows what they
  // propose, unsaved, and gives the note that says so; else nothing.
  QString ShowProposal(const LoadedGameConfig& opened, const QString& archive = {});
  // Every setting in its control.
  void ShowSettings(GameSettings settings);
  void ShowNotes(const std::vector<Note>& notes);
  // Starts binding a key to a pad button and runs the keyboard window until it closes.
  void BindPad(PadButton button);

  void BuildControls();
  // The menu bar over the client area; gives its height, by which the window grows.
  int BuildMenuBar();
  // Ctrl+Q: closes the window, which ends the program.
  void Quit();
  void ShowManual();
  void ShowAbout();
  // The table's controls on one page (0: the window itself), in their stacking order.
  void BuildRows(int page, QWidget* parent);
  void ResolveControls(const ControlIndex& controls);
  void SetTabOrder(const ControlIndex& controls);
  void AddPageShortcuts();
  // The settings as they would be saved, with a refusal worded under the control's label.
  GameSettings SettingsToSave() const;
  // "Orvandel - " and where Save writes, once a folder was given or chosen.
  void ShowTitle();
  // F5 on a menu start with no folder yet: the folder is asked for first, as the first save
  // asks. Gives false when the user cancelled.
  bool TryFolderChosen();
  // The label a refused setting is shown under.
  QString LabelOf(const InvalidSettings& refused) const;
  // Runs act; a refused setting is raised again under its control's label.
  void NamingRefusedField(const std::function<void()>& act) const;
  // The save folder's path: the current directory, where Save writes.
  static std::string SaveFolderPath();
  // "Cannot <doing> <folder>: <why>", raised when a folder cannot be opened, saved in or tried.
  static std::runtime_error FolderError(const char* doing, const QString& folder,
                                        const std::string& why);

  KeyBinding& binding_;
  GameConfigSave save_;
  SaveFolder saveFolder_;
  SeenSave seen_;                 // the save folder's files as opened or last saved
  bool replaceDeclined_ = false;  // the last save asked about such files and was cancelled
  std::vector<Note> startNotes_;  // of the command line's FOLDER, until the window is shown
  QString startProposal_;         // the same folder's proposal note
  QStringListModel programs_;     // the programs Game Executable completes to
  bool tryWhenShown_ = false;
  QString startRefusal_;  // of a start from the menu, shown once the window is
  FolderDrop* drop_ = nullptr;
  TryWatch try_{*this};
  bool built_ = false;
  GameSettings unchanged_;  // as last opened or saved: the title's mark shows a difference

  QWidget* client_ = nullptr;
  QMenu* gameMenu_ = nullptr;
  QAction* beforeQuit_ = nullptr;  // the separator above Quit
  QWidget* manual_ = nullptr;      // built when first asked for

  // The controls that hold a setting, each with its row.
  struct HeldSetting {
    const ControlRow* row;
    QWidget* control;
  };
  std::vector<HeldSetting> settingControls_;

  // The controls the handlers use, found once when the window is built.
  PageControl* pages_ = nullptr;
  QLineEdit* gameNameEdit_ = nullptr;
  QLineEdit* dosBoxDirEdit_ = nullptr;
  QLineEdit* gameDirEdit_ = nullptr;
  QLineEdit* gameExeEdit_ = nullptr;
  QLabel* pathsPreview_ = nullptr;
  QLabel* executablePreview_ = nullptr;
  std::array<QLineEdit*, kPadButtonCount> bindingFields_{};
  std::array<QAbstractButton*, kPadButtonCount> padButtons_{};
};

}  // namespace orvandel::ui
