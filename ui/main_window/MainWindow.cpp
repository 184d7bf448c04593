// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/MainWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <utility>

#include "ui/CommandLine.h"
#include "ui/ErrorBox.h"
#include "ui/Latin1.h"
#include "ui/LocalText.h"
#include "ui/Remembered.h"
#include "ui/TopLevelHandler.h"
#include "ui/card/CardCopyAction.h"
#include "ui/card/CardGamesWindow.h"
#include "ui/keyboard_window/KeyboardWindow.h"
#include "ui/layout/ControlFactory.h"
#include "ui/layout/ControlIndex.h"
#include "ui/layout/LabelLinks.h"
#include "ui/layout/WindowPlacement.h"
#include "ui/look/WindowFont.h"
#include "ui/main_window/FolderDrop.h"
#include "ui/main_window/MainWindowLayout.h"
#include "ui/widgets/PageControl.h"
#include "unpack/Unpack.h"

namespace orvandel::ui {

namespace {

QStringList Items(std::span<const std::string_view> items) {
  QStringList list;
  for (std::string_view item : items) list << Latin1(item);
  return list;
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
  drop_ = new FolderDrop(*this, [this](const QString& folder, const QString& file) {
    RunHandler([&] {
      if (IsArchive(file)) return UnpackArchive(QDir(folder).filePath(file));
      if (ChangesSettled(QStringLiteral("opening %1").arg(HomeAsTilde(folder)))) {
        OpenFolder(folder, file);
      }
    });
  });
  // The window's own, not the application's, which a platform theme may replace.
  setFont(WindowFont());
  // The menu bar first, as a screen reader reads the window.
  const int barHeight = BuildMenuBar();
  new CardCopyAction(*this);  // its action goes into the Game menu
  new CardGamesAction(*this);
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("ClientArea"));
  client_->setGeometry(QRect(QPoint(0, barHeight), kClientAreaSize));
  setFixedSize(kClientAreaSize + QSize(0, barHeight));
  BuildControls();
  drop_->Watch(*this);
  const ControlIndex controls(*this);
  LinkLabels(MainWindowControls(), controls);
  ResolveControls(controls);
  SetTabOrder(controls);
  AddPageShortcuts();
  PlaceOnScreen(*this, 290, 247);
  built_ = true;
  MarkUnchanged();
}

void MainWindow::Start(WindowStart start) {
  // What an unpack killed last time left beside the games.
  if (const QString unpacked = Remembered(Kept::UnpackFolder); !unpacked.isEmpty()) {
    unpack::RemoveCutUnpacks(Local8Bit(unpacked));
  }
  saveFolder_ = std::move(start.folder);
  startRefusal_ = std::move(start.refusal);
  ShowTitle();
  SeeSave(start.opened ? start.opened->script : std::string());
  if (!start.opened) return;
  save_.Listed(std::move(start.opened->temporaries));
  ShowSettings(start.opened->settings);
  MarkUnchanged();
  startProposal_ = ShowProposal(*start.opened);
  startNotes_ = std::move(start.opened->notes);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (startNotes_.empty() && !tryWhenShown_ && startRefusal_.isEmpty() &&
      startProposal_.isEmpty()) {
    return;
  }
  // Queued, so that the box comes over the window it speaks of; the try once it is read.
  QTimer::singleShot(
      0, this,
      [this, notes = std::exchange(startNotes_, {}), tryGame = std::exchange(tryWhenShown_, false),
       refusal = std::exchange(startRefusal_, {}), proposal = std::exchange(startProposal_, {})] {
        if (!refusal.isEmpty()) return ShowErrorBox(refusal);
        if (!proposal.isEmpty()) ShowNotesBox(proposal, {});
        if (!notes.empty()) RunHandler([&] { ShowNotes(notes); });
        if (tryGame) RunHandler([this] { TryOnThisComputer(); });
      });
}

void MainWindow::BuildControls() {
  auto* pages = new PageControl(client_);
  pages->setObjectName(QStringLiteral("PageControl1"));
  pages->setGeometry(kPageControlPlace);
  const std::span<const char* const> captions = PageCaptions();
  std::array<QWidget*, 4> parents{client_};
  for (std::size_t i = 0; i < captions.size(); ++i) {
    parents[i + 1] =
        pages->AddPage(QStringLiteral("TabSheet%1").arg(i + 1), QString::fromLatin1(captions[i]));
  }

  // Pages 2 and 3 are built when first shown: the first screen needs only page 1. The window's
  // own rows come after the tab control, so the "Help" button lies above its corner.
  BuildRows(1, parents[1]);
  BuildRows(0, client_);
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
    WatchSetting(ControlKind::Edit, field);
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
    if (row.role.field) {
      settingControls_.push_back({&row, control});
      WatchSetting(row.kind, control);
    }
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
  // A folder's proposal offers its programs where it picked none.
  auto* programs = new QCompleter(&programs_, gameExeEdit_);
  programs->setCaseSensitivity(Qt::CaseInsensitive);
  gameExeEdit_->setCompleter(programs);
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

void MainWindow::BindPad(PadButton button) {
  binding_.BeginBinding(InfoOf(button).padNumber.value());
  KeyboardWindow keyboard(binding_, *this, this);
  keyboard.exec();
}

}  // namespace orvandel::ui
