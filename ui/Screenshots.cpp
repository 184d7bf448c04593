// SPDX-License-Identifier: GPL-3.0-or-later
// Renders both windows, the legend of a try beside the main window, the card chooser, the
// progress of a copy to the card and the games on a card, to PNG files in the directory given as
// the only argument. On a scaled screen (QT_SCALE_FACTOR) it renders only the main window's first
// page, named by the scale, and under a dark palette only that page, named "dark".
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QProgressDialog>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

#include "binding/KeyBinding.h"
#include "card/CardCopy.h"
#include "trial/PadLegend.h"
#include "ui/Application.h"
#include "ui/card/CardChooser.h"
#include "ui/card/CardCopyAction.h"
#include "ui/card/CardGamesWindow.h"
#include "ui/card/CardVolumes.h"
#include "ui/keyboard_window/KeyboardWindow.h"
#include "ui/legend_window/LegendWindow.h"
#include "ui/main_window/MainWindow.h"
#include "ui/widgets/PageControl.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: orvandel_screenshots DIRECTORY\n", stderr);
    return 2;
  }
  orvandel::ui::Application application(argc, argv);
  const QDir out(QString::fromLocal8Bit(argv[1]));
  orvandel::KeyBinding binding;
  orvandel::ui::MainWindow form1(binding);
  form1.show();
  auto* pages = form1.findChild<orvandel::ui::PageControl*>(QStringLiteral("PageControl1"));
  bool ok = true;
  const int percent = qRound(application.devicePixelRatio() * 100);
  const QPalette& colours = form1.palette();
  const bool dark =
      colours.color(QPalette::Window).lightness() < colours.color(QPalette::WindowText).lightness();
  if (percent != 100 || dark) {
    const QString name = dark ? QStringLiteral("dark") : QString::number(percent);
    return form1.grab().save(out.filePath(QStringLiteral("main-window-%1.png").arg(name))) ? 0 : 1;
  }
  for (int page = 0; page < 3; ++page) {
    pages->ShowPage(page);
    ok &= form1.grab().save(out.filePath(QStringLiteral("main-window-page%1.png").arg(page + 1)));
  }
  pages->ShowPage(0);
  binding.BeginBinding(3);
  orvandel::ui::KeyboardWindow form2(binding, form1);
  form2.show();
  ok &= form2.grab().save(out.filePath(QStringLiteral("keyboard-window.png")));
  form2.hide();

  // A game being tried: the legend beside the main window that holds its settings.
  const std::pair<const char*, const char*> texts[] = {{"Edit1", "keen.gpe"},
                                                       {"Edit17", "dosbox"},
                                                       {"Edit2", "games/keen"},
                                                       {"Edit18", "KEEN4E.EXE"}};
  for (const auto& [name, text] : texts) {
    form1.findChild<QLineEdit*>(QLatin1String(name))->setText(QLatin1String(text));
  }
  const std::pair<orvandel::PadButton, const char*> keys[] = {
      {orvandel::PadButton::A, "key_space"},
      {orvandel::PadButton::B, "key_lctrl"},
      {orvandel::PadButton::X, "key_lalt"},
      {orvandel::PadButton::Start, "key_enter"},
      {orvandel::PadButton::Select, "key_esc"}};
  for (const auto& [pad, key] : keys) form1.SetBinding(pad, key);
  orvandel::ui::LegendWindow legend(orvandel::PadLegend(form1.GatherSettings()), form1);
  legend.show();
  const QPixmap main = form1.grab(), beside = legend.grab();
  constexpr int kGap = 8;
  QPixmap both(main.width() + kGap + beside.width(), std::max(main.height(), beside.height()));
  both.fill(form1.palette().color(QPalette::Dark));
  QPainter painter(&both);
  painter.drawPixmap(0, 0, main);
  painter.drawPixmap(main.width() + kGap, 0, beside);
  painter.end();
  ok &= both.save(out.filePath(QStringLiteral("try-legend.png")));
  legend.hide();

  // Copy to Card: the chooser, with the card used last, and a copy under way.
  // The card is a folder here; its line says what a mounted card's says.
  QTemporaryDir lastCard;
  orvandel::ui::CardChooser chooser(lastCard.path(), &form1);
  if (auto* cards = chooser.findChild<QListWidget*>(QStringLiteral("CardList"));
      cards && cards->count() > 0) {
    orvandel::ui::CardVolume shown;
    shown.root = QStringLiteral("/media/user/GP2X");
    shown.name = QStringLiteral("GP2X");
    shown.fileSystem = QStringLiteral("vfat");
    shown.size = 1'019'215'872;
    shown.free = 688'914'432;
    cards->item(0)->setText(orvandel::ui::VolumeText(shown));
  }
  chooser.show();
  ok &= chooser.grab().save(out.filePath(QStringLiteral("card-chooser.png")));
  chooser.hide();
  QProgressDialog progress(&form1);
  orvandel::ui::SetUpCardProgress(progress);
  orvandel::card::CardProgress copied;
  copied.bytesDone = 3'141'592;
  copied.bytesTotal = 5'242'880;
  copied.filesDone = 4;
  copied.filesTotal = 9;
  copied.current = "DATA/LEVEL05.DAT";
  orvandel::ui::ShowCardProgress(progress, copied);
  progress.show();
  ok &= progress.grab().save(out.filePath(QStringLiteral("card-progress.png")));
  progress.hide();

  // Games on Card, over a card of sound and broken games made for it.
  QTemporaryDir card;
  const auto put = [&](const QString& name, const QByteArray& bytes) {
    const QString path = card.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // One fixed time, so that the list's Changed column draws the same at every run.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
           file.setFileTime(QDateTime(QDate(2026, 11, 14), QTime(16, 20), QTimeZone::utc()),
                            QFileDevice::FileModificationTime);
  };
  const auto game = [&](const QString& folder, const QString& script, const QString& lookIn,
                        const QByteArray& program) {
    const QByteArray in = lookIn.toUtf8(), gameDir = in.mid(in.indexOf('/') + 1);
    ok &= put(folder + "/" + script, "#! /bin/sh\nDIRROOT=/mnt/sd/dosbox\nDIRGAME=${DIRROOT}/" +
                                         gameDir + "\ncd ${DIRGAME}\n");
    ok &= put(folder + "/dosbox.conf",
              "[sdl]\nmapperfile=mapper.txt\n[autoexec]\nmount C \"/mnt/sd/" + in + "\"\nc:\n" +
                  program + "\n");
    ok &= put(folder + "/mapper.txt", "key_up \"key 97\"\n");
    ok &= put(folder + "/" + program, QByteArray(180'000, 'M'));
    ok &= put(folder + "/DATA/LEVEL1.DAT", QByteArray(1'200'000, 'L'));
  };
  ok &= put(QStringLiteral("dosbox/dosbox"), "an emulator");
  game(QStringLiteral("dosbox/games/keen"), QStringLiteral("keen.gpe"),
       QStringLiteral("dosbox/games/keen"), "KEEN4E.EXE");
  game(QStringLiteral("dosbox/games/doom"), QStringLiteral("doom.gpe"),
       QStringLiteral("dosbox/games/doom"), "DOOM.EXE");
  QFile::remove(card.filePath(QStringLiteral("dosbox/games/doom/DOOM.EXE")));
  game(QStringLiteral("dosbox/games/wolf3d"), QStringLiteral("wolf3d.gpe"),
       QStringLiteral("dosbox/games/wolf"), "WOLF3D.EXE");
  ok &= put(QStringLiteral("mame/mame.gpe"), "#!/bin/sh\n./mame\n");
  orvandel::ui::CardGamesWindow games(card.path(), form1);
  games.show();
  auto* status = games.findChild<QLabel*>(QStringLiteral("CardGamesStatus"));
  for (int i = 0; i < 500 && !status->text().endsWith(QStringLiteral("on the card.")); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  games.findChild<QTreeView*>(QStringLiteral("CardGameList"))
      ->setCurrentIndex(
          games.findChild<QTreeView*>(QStringLiteral("CardGameList"))->model()->index(0, 0));
  // The folder shown is the card's mount point, not the temporary one.
  games.setWindowTitle(QStringLiteral("Games on /media/user/GP2X"));
  ok &= games.grab().save(out.filePath(QStringLiteral("card-games.png")));
  return ok ? 0 : 1;
}
