// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace orvandel::ui {

// What the program keeps between runs, each under its own key of
// ~/.config/orvandel/orvandel.conf. One list, so that two features never share a key by chance.
enum class Kept {
  LastCard,            // the card folder last copied to or read
  LastDosBoxDir,       // the DosBox Directory last saved or copied with
  OpenFolder,          // where Open Game Config last chose a folder
  SaveInFolder,        // where Save Game Config In last chose a folder
  ArchiveFolder,       // where an archive was last chosen
  UnpackFolder,        // where an archive was last unpacked into
  CopyFromCardFolder,  // where a game was last copied to from the card
  CardRootFolder,      // where Other Folder… of the card chooser last chose a card root
};

// The value kept under key, or an empty text when none was.
QString Remembered(Kept key);
// Keeps value under key; an empty value forgets it.
void Remember(Kept key, const QString& value);

}  // namespace orvandel::ui
