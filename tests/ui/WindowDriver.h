// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tests share: the real main window over a fresh save folder, its controls
// found by what they are for, the modal keyboard window and the error box.
#pragma once

#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "binding/KeyBinding.h"
#include "model/GameSettings.h"
#include "support/ScratchDir.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace orvandel::ui {
class KeyboardWindow;
class MainWindow;
class PageControl;
}  // namespace orvandel::ui

Q_DECLARE_METATYPE(orvandel::Field)
Q_DECLARE_METATYPE(orvandel::PadButton)

namespace orvandel::test {

// The control of that name and kind on the window; the test stops if there is none.
template <typename T = QWidget>
T* Find(const QWidget* window, const char* name) {
  T* control = window->findChild<T*>(QLatin1String(name));
  if (!control) qFatal("no control %s", name);
  return control;
}

// Runs act on the next modal window once it is up; records that one came.
class ModalWatch {
 public:
  explicit ModalWatch(std::function<void(QWidget*)> act);
  bool Seen() const { return seen_; }

 private:
  std::function<void(QWidget*)> act_;
  QTimer timer_;
  bool seen_ = false;
};

struct ErrorBoxSeen {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QString informative;
  bool titleWhole = false;
};

// Presses a button of the main window and gives the error box it showed, if any.
std::optional<ErrorBoxSeen> PressAndCatchBox(QAbstractButton* button);

// keyClicks takes Latin-1 only; this types any text, one key event per character.
void Type(QWidget* widget, const QString& text);

// Where a window lies whose placement takes less from half the available area's size, on the
// primary screen wherever that lies on the desktop.
QPoint Placed(int lessLeft, int lessTop);

// A golden file of tests/output/golden with some of its lines replaced, each given as
// "number:text" with @ standing for text.
std::string GoldenWith(const char* golden, const QStringList& replaced, const std::string& text);

// The lines of a written file.
QStringList Lines(const char* file);

// The main window of one test, with its own key binding and save folder, and its controls by
// role. The object names the controls are found by are the windows' own, stated here apart
// from the layout tables.
class WindowDriver {
 protected:
  WindowDriver();
  ~WindowDriver();

  // For each test's init and cleanup. Without a screen the window is built but not shown.
  void OpenMainWindow();
  void CloseMainWindow();
  // The main window built anew as the program builds it from its arguments (its name first),
  // in the same scratch folder; the command line must be accepted.
  void RestartMainWindow(const QStringList& arguments);

  ui::MainWindow* Window() const { return window_.get(); }
  KeyBinding& Binding() const { return *binding_; }
  const ScratchDir& Scratch() const { return *scratch_; }

  // The main window's title as the desktop shows it: "*" where the title marks changes.
  QString ShownTitle() const;
  // Any control of the main window, by its object name.
  QWidget* Control(const char* name) const;

  QLineEdit* TextField(Field field) const;
  QLineEdit* GameNameField() const { return TextField(Field::GameName); }
  QLineEdit* DosBoxDirField() const { return TextField(Field::DosBoxDir); }
  QLineEdit* GameDirField() const { return TextField(Field::GameDir); }
  QLineEdit* GameExeField() const { return TextField(Field::GameExe); }
  QComboBox* List(Field field) const;
  QComboBox* OverclockList() const { return List(Field::Overclock); }
  QComboBox* CyclesList() const { return List(Field::Cycles); }
  QComboBox* RamList() const { return List(Field::Ram); }
  // The check box of a flag; Flags() all six, in the order of their fields.
  QCheckBox* FlagBox(Field field) const;
  static std::vector<Field> Flags();
  QAbstractButton* GpeSuffixButton() const;
  QAbstractButton* PreviewPathsButton() const;
  QAbstractButton* SaveButton() const;
  QAbstractButton* HelpButton() const;
  QAbstractButton* LoadPerformanceButton() const;
  QAbstractButton* LoadCompatibilityButton() const;
  QLabel* PathsPreview() const;
  QLabel* ExecutablePreview() const;
  ui::PageControl* Pages() const;
  // A pad button of the drawing and the field that shows its key.
  QAbstractButton* PadButtonOf(PadButton pad) const;
  QLineEdit* BindingField(PadButton pad) const;

  // The keyboard window's controls.
  static QAbstractButton* UseKeyButton(const QWidget* keyboard);
  static QLineEdit* PadNumberField(const QWidget* keyboard);
  static QAbstractButton* KeyWithCaption(const ui::KeyboardWindow* keyboard,
                                         const QString& caption);

  // Presses "Save Game Config"; no error box may come.
  void Save();
  // The four texts of the full settings record, typed as a user would, ".gpe" by its button.
  void TypeKeensTexts();
  // Pages 2 and 3 are built when first shown: visits each, back to the first.
  void ShowEveryPage();
  // Opens the keyboard window from a pad button and runs act in it.
  void Bind(PadButton pad, const std::function<void(ui::KeyboardWindow*)>& act);

 private:
  std::unique_ptr<ScratchDir> scratch_;
  std::unique_ptr<KeyBinding> binding_;
  std::unique_ptr<ui::MainWindow> window_;
};

}  // namespace orvandel::test
