// SPDX-License-Identifier: GPL-3.0-or-later
// Moving the settings between the controls and the record.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <stdexcept>

#include "binding/KeyTable.h"
#include "output/OutputError.h"
#include "ui/Latin1.h"
#include "ui/LocalText.h"
#include "ui/main_window/MainWindow.h"

namespace orvandel::ui {

namespace {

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

}  // namespace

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
  const QString name = QString::fromLocal8Bit(key);
  field->setText(name);
  field->setCursorPosition(0);  // a long name shows its start, not its end
  // The whole name, which the narrow field cuts ("key_kp_p"), and the key in words.
  const KeyButton* shown = KeyOfName(key);
  field->setToolTip(shown ? name + QStringLiteral(" \u2014 ") + Latin1(shown->spokenName) : name);
}

void MainWindow::WatchSetting(ControlKind kind, QWidget* control) {
  const auto follow = [this] { FollowChanges(); };
  switch (kind) {
    case ControlKind::Edit:
      connect(static_cast<QLineEdit*>(control), &QLineEdit::textChanged, this, follow);
      break;
    case ControlKind::List:
      connect(static_cast<QComboBox*>(control), &QComboBox::currentIndexChanged, this, follow);
      connect(static_cast<QComboBox*>(control), &QComboBox::editTextChanged, this, follow);
      break;
    case ControlKind::CheckBox:
      connect(static_cast<QCheckBox*>(control), &QCheckBox::toggled, this, follow);
      break;
    default:
      break;
  }
}

void MainWindow::FollowChanges() {
  if (!built_) return;  // the controls being filled in
  bool changed = true;
  try {
    changed = GatherSettings() != unchanged_;
  } catch (const InvalidSettings&) {
    // A list's text that is none of its items was never opened or saved.
  }
  setWindowModified(changed);
}

void MainWindow::MarkUnchanged() {
  try {
    unchanged_ = GatherSettings();
    setWindowModified(false);
  } catch (const InvalidSettings&) {
    setWindowModified(true);
  }
}

QString MainWindow::LabelOf(const InvalidSettings& refused) const {
  if (refused.pad())
    return bindingFields_[static_cast<std::size_t>(*refused.pad())]->accessibleName();
  for (const auto& [row, control] : settingControls_) {
    if (row->role.field == refused.field()) return control->accessibleName();
  }
  return {};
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

}  // namespace orvandel::ui
