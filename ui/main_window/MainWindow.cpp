// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "output/OutputError.h"
#include "reading/LoadGameConfig.h"
#include "ui/CommandLine.h"
#include "ui/ErrorBox.h"
#include "ui/FolderChooser.h"
#include "ui/Latin1.h"
#include "ui/TopLevelHandler.h"
#include "ui/keyboard_window/KeyboardWindow.h"
#include "ui/layout/ControlFactory.h"
#include "ui/layout/ControlIndex.h"
#include "ui/layout/LabelLinks.h"
#include "ui/layout/WindowPlacement.h"
#include "ui/look/WindowFont.h"
#include "ui/main_window/FolderDrop.h"
#include "ui/main_window/MainWindowLayout.h"
#include "ui/widgets/PageControl.h"

namespace orvandel::ui {

namespace {

QStringList Items(std::span<const std::string_view> items) {
  QStringList list;
  for (std::string_view item : items) list << Latin1(item);
  return list;
}

std::string Local8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

std::runtime_error FolderError(const char* doing, const QString& folder, const std::string& why) {
  return std::runtime_error(
      Local8Bit(QStringLiteral("Cannot %1 %2: %3")
                    .arg(QLatin1String(doing), HomeAsTilde(folder), QString::fromLocal8Bit(why))));
}

std::optional<int> Pick(const QComboBox* list) {
  const int index = list->currentIndex();
  return index < 0 ? std::nullopt : std::optional<int>(index);
}

// The pick of a list whose text must say what is saved: an empty text is no pick, a text that
// is an item is that item, and any other text is refused rather than saved as the default.
std::optional<int> TextChoice(const QComboBox* list, Field field) {
  if (list->currentIndex() >= 0) return list->currentIndex();
  const QString text = list->currentText();
  if (text.isEmpty()) return std::nullopt;
  const int item = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (item >= 0) return item;
  throw InvalidSettings(field, "must be one of the values in its list");
}

void FillMemo(QTextEdit* memo) {
  QStringList lines;
  for (const char* line : InfoLines()) lines << QString::fromLatin1(line);
  memo->setFrameShape(QFrame::NoFrame);
  memo->setAcceptRichText(false);
  memo->setLineWrapMode(QTextEdit::WidgetWidth);
  memo->setPlainText(lines.join(QLatin1Char('\n')));
  QTextCursor cursor(memo->document());
  cursor.select(QTextCursor::Document);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  cursor.mergeBlockFormat(centred);
  memo->setAccessibleName(QStringLiteral("Info"));
  // Editable, but Tab moves the focus on, as it does out of every other field.
  memo->setTabChangesFocus(true);
}

void PaintMidlight(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Midlight));
  widget->setPalette(palette);
}

}  // namespace

MainWindow::MainWindow(KeyBinding& binding, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      binding_(binding) {
  setObjectName(QStringLiteral("Form1"));
  ShowTitle();
  setFixedSize(kMainWindowSize);
  drop_ = new FolderDrop(*this, [this](const QString& folder, const QString& file) {
    RunHandler([&] { OpenFolder(folder, file); });
  });
  // The window's own, not the application's, which a platform theme may replace.
  setFont(WindowFont());
  BuildControls();
  drop_->Watch(*this);
  const ControlIndex controls(*this);
  LinkLabels(MainWindowControls(), controls);
  ResolveControls(controls);
  SetTabOrder(controls);
  AddPageShortcuts();
  AddFileShortcuts();
  AddTryAction();
  PlaceOnScreen(*this, 290, 247);
}

void MainWindow::Start(WindowStart start) {
  saveFolder_ = std::move(start.folder);
  ShowTitle();
  if (!start.opened) return;
  ShowSettings(start.opened->settings);
  startNotes_ = std::move(start.opened->notes);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (startNotes_.empty() && !tryWhenShown_) return;
  // Queued, so that the box comes over the window it speaks of; the try once it is read.
  QTimer::singleShot(0, this,
                     [this, notes = std::exchange(startNotes_, {}),
                      tryGame = std::exchange(tryWhenShown_, false)] {
                       if (!notes.empty()) RunHandler([&] { ShowNotes(notes); });
                       if (tryGame) TryOnThisComputer();
                     });
}

void MainWindow::BuildControls() {
  auto* pages = new PageControl(this);
  pages->setObjectName(QStringLiteral("PageControl1"));
  pages->setGeometry(kPageControlPlace);
  const std::span<const char* const> captions = PageCaptions();
  std::array<QWidget*, 4> parents{this};
  for (std::size_t i = 0; i < captions.size(); ++i) {
    parents[i + 1] =
        pages->AddPage(QStringLiteral("TabSheet%1").arg(i + 1), QString::fromLatin1(captions[i]));
  }

  // Pages 2 and 3 are built when first shown: the first screen needs only page 1. The window's
  // own rows come after the tab control, so the "Help" button lies above its corner.
  BuildRows(1, parents[1]);
  BuildRows(0, this);
  pages->SetPageFiller([this, parents](int index) {
    const auto page = static_cast<std::size_t>(index) + 1;
    BuildRows(static_cast<int>(page), parents[page]);
    // Only the new page's controls: the rest were linked and watched when the window was built.
    LinkLabels(MainWindowControls(), ControlIndex(*parents[page]));
    drop_->Watch(*parents[page]);
  });
  // Created last on page 1, so they lie above the pad picture.
  for (const PadControl& pad : PadControls()) {
    const auto i = static_cast<std::size_t>(pad.button);
    auto* field = static_cast<QLineEdit*>(
        CreateControl({ControlKind::Edit, pad.fieldName, 1, pad.fieldPlace}, parents[1]));
    // Read-only before anything asks about its accessibility, which is fixed at the first ask.
    field->setReadOnly(true);
    PaintMidlight(field);
    field->setAccessibleName(QLatin1String(pad.spokenName) + QStringLiteral(" key"));
    bindingFields_[i] = field;
    auto* button = static_cast<QAbstractButton*>(CreateControl(
        {ControlKind::SpeedButton, pad.buttonName, 1, pad.buttonPlace, PadButtonName(pad.button)},
        parents[1]));
    button->setAccessibleName(QLatin1String(pad.spokenName));
    padButtons_[i] = button;
    SetBinding(pad.button, KeyName(InfoOf(pad.button).initialBinding));
    // Enter or Space on a binding button's field does what the button does; every field
    // scrolls back to the start of its key when the focus leaves it.
    field->installEventFilter(this);
    if (InfoOf(pad.button).padNumber) {
      ConnectHandler(button, this, [this, padButton = pad.button] { BindPad(padButton); });
    }
  }
}

void MainWindow::BuildRows(int page, QWidget* parent) {
  for (const ControlRow& row : MainWindowControls()) {
    if (row.page != page) continue;
    QWidget* control = CreateControl(row, parent);
    if (!control) continue;
    if (row.role.field) settingControls_.push_back({&row, control});
    if (auto* list = qobject_cast<QComboBox*>(control)) {
      if (row.role.items) list->addItems(Items(row.role.items()));
      list->setCurrentIndex(-1);
    } else if (auto* memo = qobject_cast<QTextEdit*>(control)) {
      FillMemo(memo);
      PaintMidlight(memo->viewport());
      PaintMidlight(memo);
    }
    auto* button = qobject_cast<QAbstractButton*>(control);
    switch (row.role.handler) {
      case Handler::AppendGpeSuffix:
        ConnectHandler(button, this, [this] { AppendGpeSuffix(); });
        break;
      case Handler::PreviewPaths:
        ConnectHandler(button, this, [this] { PreviewPaths(); });
        break;
      case Handler::SaveGameConfig:
        ConnectHandler(button, this, [this] { SaveGameConfig(); });
        break;
      case Handler::None:
      case Handler::UseKey:  // the keyboard window's
        break;
    }
  }
}

void MainWindow::ResolveControls(const ControlIndex& controls) {
  pages_ = controls.Require<PageControl>("PageControl1");
  gameNameEdit_ = controls.Require<QLineEdit>("Edit1");
  dosBoxDirEdit_ = controls.Require<QLineEdit>("Edit17");
  gameDirEdit_ = controls.Require<QLineEdit>("Edit2");
  gameExeEdit_ = controls.Require<QLineEdit>("Edit18");
  pathsPreview_ = controls.Require<QLabel>("Label8");
  executablePreview_ = controls.Require<QLabel>("Label9");
}

void MainWindow::SetTabOrder(const ControlIndex& controls) {
  QWidget* previous = nullptr;
  for (const char* name : TabOrder()) {
    QWidget* control = controls.Require<QWidget>(name);
    if (previous) setTabOrder(previous, control);
    previous = control;
  }
}

void MainWindow::AddPageShortcuts() {
  // As a tab control does everywhere; the tab bar itself never takes the focus.
  const std::pair<QKeyCombination, int> keys[] = {
      {Qt::CTRL | Qt::Key_Tab, 1},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
      {Qt::CTRL | Qt::Key_PageDown, 1},
      {Qt::CTRL | Qt::Key_PageUp, -1},
  };
  for (const auto& [key, step] : keys) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    connect(shortcut, &QShortcut::activated, this, [this, step = step] {
      const int count = pages_->PageCount();
      pages_->ShowPage((pages_->CurrentPage() + step + count) % count);
    });
  }
}

void MainWindow::AddTryAction() {
  auto* action = new QAction(QStringLiteral("Try on This Computer"), this);
  action->setObjectName(QStringLiteral("TryAction"));
  action->setShortcut(QKeySequence(Qt::Key_F5));
  addAction(action);
  connect(action, &QAction::triggered, this, [this] { TryOnThisComputer(); });
}

void MainWindow::AddFileShortcuts() {
  const std::pair<QKeyCombination, void (MainWindow::*)()> keys[] = {
      {Qt::CTRL | Qt::Key_O, &MainWindow::OpenGameConfig},
      {Qt::CTRL | Qt::Key_S, &MainWindow::SaveGameConfig},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_S, &MainWindow::SaveGameConfigIn},
  };
  for (const auto& [key, handler] : keys) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    connect(shortcut, &QShortcut::activated, this,
            [this, handler = handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // Tab into the field selected the key and scrolled to its end.
    static_cast<QLineEdit*>(watched)->setCursorPosition(0);
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (!plain || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
                 key->key() != Qt::Key_Space)) {
    return QWidget::eventFilter(watched, event);
  }
  for (const PadControl& pad : PadControls()) {
    const auto i = static_cast<std::size_t>(pad.button);
    if (bindingFields_[i] == watched && InfoOf(pad.button).padNumber) {
      padButtons_[i]->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

GameSettings MainWindow::GatherSettings() const {
  GameSettings settings;
  for (const auto& [row, control] : settingControls_) {
    const Field field = *row->role.field;
    switch (row->kind) {
      case ControlKind::Edit:
        settings.Text(field) = Local8Bit(static_cast<const QLineEdit*>(control)->text());
        break;
      case ControlKind::List: {
        const auto* list = static_cast<const QComboBox*>(control);
        settings.Choice(field) = row->role.pickOnly ? Pick(list) : TextChoice(list, field);
        break;
      }
      case ControlKind::CheckBox:
        settings.Flag(field) = static_cast<const QCheckBox*>(control)->isChecked();
        break;
      default:
        break;
    }
  }
  for (std::size_t i = 0; i < kPadButtonCount; ++i) {
    settings.Bindings[i] = Local8Bit(bindingFields_[i]->text());
  }
  return settings;
}

void MainWindow::ShowSettings(GameSettings settings) {
  for (const auto& [row, control] : settingControls_) {
    const Field field = *row->role.field;
    switch (row->kind) {
      case ControlKind::Edit: {
        auto* edit = static_cast<QLineEdit*>(control);
        edit->setText(QString::fromLocal8Bit(settings.Text(field)));
        edit->setCursorPosition(0);
        break;
      }
      case ControlKind::List: {
        auto* list = static_cast<QComboBox*>(control);
        const std::optional<int> choice = settings.Choice(field);
        list->setCurrentIndex(choice && *choice < list->count() ? *choice : -1);
        break;
      }
      case ControlKind::CheckBox:
        static_cast<QCheckBox*>(control)->setChecked(settings.Flag(field));
        break;
      default:
        break;
    }
  }
  for (const PadButtonInfo& info : PadButtons())
    SetBinding(info.button, settings.Binding(info.button));
}

void MainWindow::SetBinding(PadButton button, const KeyName& key) {
  QLineEdit* field = bindingFields_[static_cast<std::size_t>(button)];
  field->setText(QString::fromLocal8Bit(key));
  field->setCursorPosition(0);  // a long name shows its start, not its end
}

QString MainWindow::LabelOf(const InvalidSettings& refused) const {
  if (refused.pad())
    return bindingFields_[static_cast<std::size_t>(*refused.pad())]->accessibleName();
  for (const auto& [row, control] : settingControls_) {
    if (row->role.field == refused.field()) return control->accessibleName();
  }
  return {};
}

void MainWindow::AppendGpeSuffix() {
  gameNameEdit_->setText(gameNameEdit_->text() + QStringLiteral(".gpe"));
}

void MainWindow::PreviewPaths() {
  pathsPreview_->setText(QString::fromLatin1(kCardRoot) + dosBoxDirEdit_->text() +
                         QLatin1Char('/') + gameDirEdit_->text());
  executablePreview_->setText(gameExeEdit_->text());
  pathsPreview_->adjustSize();
  executablePreview_->adjustSize();
}

GameSettings MainWindow::SettingsToSave() const {
  GameSettings settings;
  NamingRefusedField([this, &settings] {
    settings = GatherSettings();
    CheckSettings(settings);
  });
  return settings;
}

void MainWindow::NamingRefusedField(const std::function<void()>& act) const {
  try {
    act();
  } catch (const InvalidSettings& refused) {
    // The core names the field and the rule it breaks; the user reads them under its label.
    throw std::runtime_error(Local8Bit(LabelOf(refused)) + ' ' + refused.what());
  }
}

void MainWindow::SaveGameConfig() {
  // From the menu the current directory is the home folder, where files of different games
  // would replace each other.
  if (saveFolder_.AsksFirst()) return SaveGameConfigIn();
  save_.SaveGameConfig(SettingsToSave());
}

void MainWindow::SaveGameConfigIn() {
  // Settings that would be refused are refused before the user picks a folder for them.
  const GameSettings settings = SettingsToSave();
  const QString folder =
      ChooseFolder(this, QStringLiteral("Save Game Config In"), saveFolder_.ChooserStart());
  if (folder.isEmpty()) return;
  if (const int error = saveFolder_.Enter(folder, FolderUse::Save)) {
    throw FolderError("save in", folder, std::strerror(error));
  }
  ShowTitle();
  save_.SaveGameConfig(settings);
}

void MainWindow::OpenGameConfig() {
  const QString folder =
      ChooseFolder(this, QStringLiteral("Open Game Config"), saveFolder_.ChooserStart());
  if (!folder.isEmpty()) OpenFolder(folder);
}

void MainWindow::OpenFolder(const QString& folder, const QString& script) {
  LoadedGameConfig opened;
  try {
    opened = LoadGameConfig(QFile::encodeName(folder).toStdString(),
                            QFile::encodeName(script).toStdString());
  } catch (const FolderUnreadable& unreadable) {
    throw FolderError("open", folder, unreadable.reason());
  }
  if (const int error = saveFolder_.Enter(folder, FolderUse::Open)) {
    throw FolderError("open", folder, std::strerror(error));
  }
  ShowSettings(opened.settings);
  ShowTitle();
  if (!opened.found) {
    // Else a wrong folder would silently empty the window.
    ShowNotesBox(QStringLiteral("%1 holds no earlier save (dosbox.conf, mapper.txt or a launch "
                                "script): the window starts fresh.")
                     .arg(saveFolder_.Shown()),
                 {});
  }
  ShowNotes(opened.notes);
}

void MainWindow::ShowNotes(const std::vector<Note>& notes) {
  if (notes.empty()) return;
  QStringList lines;
  for (const Note& note : notes) lines << QString::fromLocal8Bit(NoteText(note));
  ShowNotesBox(QStringLiteral("Opened %1, but not everything in it was taken as it stands:")
                   .arg(saveFolder_.Shown()),
               lines);
}

void MainWindow::ShowTitle() {
  // "[*]" in a title is Qt's mark for unsaved changes; doubled it stands for itself.
  QString folder = saveFolder_.Shown();
  folder.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  setWindowTitle(QStringLiteral("Orvandel - ") + folder);
}

std::string MainWindow::SaveFolderPath() {
  std::error_code gone;
  const std::filesystem::path path = std::filesystem::current_path(gone);
  // A save folder removed meanwhile is still the one to try: the try's checks say it is gone.
  return gone ? "." : path.string();
}

void MainWindow::TryOnThisComputer() {
  RunHandler([this] { StartTry(); });
}

void MainWindow::StartTry() {
  NamingRefusedField([this] { try_.Start(GatherSettings(), SaveFolderPath()); });
}

void MainWindow::BindPad(PadButton button) {
  binding_.BeginBinding(InfoOf(button).padNumber.value());
  KeyboardWindow keyboard(binding_, *this, this);
  keyboard.exec();
}

}  // namespace orvandel::ui
