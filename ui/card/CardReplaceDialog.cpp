// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/card/CardReplaceDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvandel::ui {

namespace {

using card::CardFile;

// Shows the files that differ between source and destination and records which of them may be
// replaced. The constructor makes one row for each changed file, with both versions and a starting
// tick, and Apply later writes the ticks back into the caller's files. The relative path links a
// row to its file, so Apply needs the same list the dialog was built from. One dialog serves both
// directions of copying; WordingFor supplies the texts that differ.
QString Version(std::uint64_t size, std::int64_t modifiedNs) {
  // Local time, as FAT keeps it and the handheld shows it.
  const QDateTime time = QDateTime::fromMSecsSinceEpoch(modifiedNs / 1'000'000).toLocalTime();
  return QStringLiteral("%1, %2").arg(QString::fromStdString(card::ByteText(size)),
                                      time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

// The plan calls the source the save folder and the destination the card, whichever way it goes.
struct Wording {
  const char* title;
  const char* intro;
  const char* sourceColumn;
  const char* destinationColumn;
  const char* source;  // as "Newer" names it
  const char* destination;
};

// Both sets are static, so the returned reference stays valid after the call. They mirror each
// other: what is the source's name in one is the destination's in the other.
const Wording& WordingFor(CopyDirection direction) {
  static const Wording toCard{
      "Copy to Card",
      "The card holds other versions of these files. &Ticked files are replaced with this "
      "computer's; the card keeps the others.",
      "This Computer's",
      "The Card's",
      "this computer's",
      "the card's"};
  static const Wording toThisComputer{
      "Copy to This Computer",
      "This computer holds other versions of these files. &Ticked files are replaced with the "
      "card's; this computer keeps the others.",
      "The Card's",
      "This Computer's",
      "the card's",
      "this computer's"};
  return direction == CopyDirection::ToCard ? toCard : toThisComputer;
}

// Card stands for the destination and SaveFolder for the source, whatever the direction. When
// copying to this computer, Newer::Card therefore gives "this computer's".
QString NewerText(card::Newer newer, const Wording& wording) {
  switch (newer) {
    case card::Newer::Card:
      return QString::fromUtf8(wording.destination);
    case card::Newer::SaveFolder:
      return QString::fromUtf8(wording.source);
    case card::Newer::Neither:
      // Leaves the switch for the shared return below, which also serves a value outside the three
      // cases.
      break;
  }
  return QStringLiteral("neither");
}

}  // namespace

CardReplaceDialog::CardReplaceDialog(const std::vector<CardFile>& files, QWidget* parent,
                                     CopyDirection direction)
    : QDialog(parent) {
  const Wording& wording = WordingFor(direction);
  setObjectName(QStringLiteral("CardReplace"));
  setWindowTitle(QString::fromUtf8(wording.title));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QString::fromUtf8(wording.intro), this);
  label->setWordWrap(true);
  layout->addWidget(label);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("CardReplaceList"));
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({QStringLiteral("Replace"), QString::fromUtf8(wording.sourceColumn),
                          QString::fromUtf8(wording.destinationColumn), QStringLiteral("Newer")});
  list_->setMinimumWidth(640);
  // The ampersand in the intro marks a shortcut key, and the buddy is the widget that key moves
  // the focus to.
  label->setBuddy(list_);
  layout->addWidget(list_);
  for (const CardFile& file : files) {
    // New and identical files pose no question, so they get no row.
    if (file.state != CardFile::State::Changed) continue;
    const card::Newer newer = card::WhichIsNewer(file);
    // size and modified describe the source, cardSize and cardModified the destination, which
    // matches the order of the two headings.
    auto* row = new QTreeWidgetItem(
        list_, {QString::fromStdString(file.relative), Version(file.size, file.modified),
                Version(file.cardSize, file.cardModified), NewerText(newer, wording)});
    // Kept apart from the displayed text, so Apply does not depend on how column 0 is shown.
    row->setData(0, Qt::UserRole, QString::fromStdString(file.relative));
    // A destination's version that is not older may hold progress made there: kept unless asked.
    row->setCheckState(0, newer == card::Newer::SaveFolder ? Qt::Checked : Qt::Unchecked);
  }
  // Done once the rows are in, because the widths are taken from their contents.
  for (int column = 0; column < list_->columnCount(); ++column)
    list_->resizeColumnToContents(column);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* copy = buttons->button(QDialogButtonBox::Ok);
  copy->setText(QStringLiteral("Copy"));
  copy->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Meant for after the dialog was accepted; the dialog itself changes no file entry before that.
void CardReplaceDialog::Apply(std::vector<CardFile>& files) const {
  QSet<QString> ticked;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list_->topLevelItem(i);
    if (row->checkState(0) == Qt::Checked) ticked.insert(row->data(0, Qt::UserRole).toString());
  }
  for (CardFile& file : files) {
    // Sets the flag both ways, so an earlier value does not survive: a changed file with its tick
    // gets true, while an unticked one, or one in another state, gets false.
    file.replace = file.state == CardFile::State::Changed &&
                   ticked.contains(QString::fromStdString(file.relative));
  }
}

}  // namespace orvandel::ui
