// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/card/CardChooser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/FolderChooser.h"
#include "ui/card/CardVolumes.h"

namespace orvandel::ui {

// Builds a list of card roots and hands back the one picked. A root reaches root_ by two ways, the
// list's current row or the folder chooser, and both store it just before accept(), so Root()
// stays empty after Cancel. The roots are looked up once, while the dialog is built; a card
// mounted later is reached through the folder button. CardChooserStart picks where that folder
// chooser opens.
CardChooser::CardChooser(const QString& lastRoot, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CardChooser"));
  setWindowTitle(QStringLiteral("Copy to Card"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("&Copy the game onto this card:"), this);
  layout->addWidget(label);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("CardList"));
  list_->setMinimumWidth(420);
  label->setBuddy(list_);
  layout->addWidget(list_);
  const QVector<CardVolume> volumes = RemovableVolumes();
  // A card last used that is gone (pulled out, unmounted) is not offered.
  if (!lastRoot.isEmpty() && QFileInfo(lastRoot).isDir()) {
    const auto mounted = std::find_if(volumes.begin(), volumes.end(),
                                      [&](const CardVolume& v) { return v.root == lastRoot; });
    // A last root that is a folder but not among the removable volumes, such as one picked by
    // hand, gets its text from VolumeAt.
    AddRoot(lastRoot, VolumeText(mounted != volumes.end() ? *mounted : VolumeAt(lastRoot)));
  }
  for (const CardVolume& volume : volumes) {
    // The last root already has the first row, so it is skipped here: with /a last used and /a and
    // /b mounted, the rows are /a, /b.
    if (volume.root != lastRoot) AddRoot(volume.root, VolumeText(volume));
  }
  if (list_->count() == 0) {
    layout->addWidget(new QLabel(
        QStringLiteral("No removable card is mounted: choose its folder with Other Folder\u2026"),
        this));
  }
  list_->setCurrentRow(0);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Copy"));
  buttons->button(QDialogButtonBox::Ok)->setEnabled(list_->count() > 0);
  auto* other =
      buttons->addButton(QStringLiteral("&Other Folder\u2026"), QDialogButtonBox::ActionRole);
  other->setObjectName(QStringLiteral("OtherCardFolder"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // With no current row nothing is stored and the dialog stays open.
    if (QListWidgetItem* item = list_->currentItem()) {
      root_ = item->data(Qt::UserRole).toString();
      accept();
    }
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Activating a row emits the button box's own signal, so it takes the same path as Copy.
  connect(list_, &QListWidget::itemActivated, buttons, &QDialogButtonBox::accepted);
  connect(other, &QPushButton::clicked, this, [this, lastRoot] {
    const QString root = ChooseFolder(this, QStringLiteral("Card Root"), Kept::CardRootFolder,
                                      CardChooserStart(lastRoot, MediaFolders()));
    // Backing out of the folder chooser returns to the card list.
    if (root.isEmpty()) return;
    root_ = root;
    accept();
  });
}

QString CardChooserStart(const QString& lastRoot, const QStringList& media) {
  if (!lastRoot.isEmpty() && QFileInfo(lastRoot).isDir()) return lastRoot;
  for (const QString& folder : media) {
    if (QFileInfo(folder).isDir()) return folder;
  }
  return QDir::homePath();
}

void CardChooser::AddRoot(const QString& root, const QString& text) {
  // Constructing the item with list_ as parent appends it and gives the list ownership.
  auto* item = new QListWidgetItem(text, list_);
  item->setData(Qt::UserRole, root);
}

}  // namespace orvandel::ui
