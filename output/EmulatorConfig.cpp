// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/FileLines.h"
#include "output/GameFileWriters.h"

namespace orvandel {

namespace {

// Builds the lines of dosbox.conf from the settings and writes them under that name. The
// EmulatorConfigLines that takes places makes the whole list; the shorter forms of it and of
// WriteEmulatorConfig fill in the card's places through CardPlaces. The texts are not checked
// here: WriteGameFiles runs CheckSettings before it writes.
std::string Flag(const char* key, bool on) { return std::string(key) + (on ? "=true" : "=false"); }

// DOSBox runs [autoexec] as a batch file, where a lone % starts a parameter.
std::string BatchLiteral(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    // Doubling the sign keeps it literal: "100%.exe" becomes "100%%.exe".
    if (c == '%') out += '%';
  }
  return out;
}

}  // namespace

FilePlaces CardPlaces(const GameSettings& s) {
  // kCardRoot ends in a slash, so "dosbox" and "games/keen" give "/mnt/sd/dosbox/games/keen".
  return {std::string(kCardRoot) + s.DosBoxDir + "/" + s.GameDir, kMapperFileName};
}

std::vector<std::string> EmulatorConfigLines(const GameSettings& s) {
  return EmulatorConfigLines(s, CardPlaces(s));
}

// [autoexec] must stay in the list and stay last: RefuseWhatDosBoxStopsOn finds it by its exact
// text and counts every line after it towards kLargestAutoexec. Only the values in that section go
// through BatchLiteral, as only they are run as batch lines.
std::vector<std::string> EmulatorConfigLines(const GameSettings& s, const FilePlaces& places) {
  return {
      "[sdl]",
      "fulldouble=false",
      "output=surface",
      "sensitivity=100",
      "mapperfile=" + places.mapperFile,
      "[dosbox]",
      "machine=vga",
      RamLine(s),
      "[cpu]",
      "core=simple",
      CyclesLine(s),
      "[mixer]",
      "nosound=false",
      "rate=22050",
      "blocksize=2048",
      "prebuffer=30",
      "[sblaster]",
      s.SoundBlaster ? "sbtype=sb16" : "sbtype=none",
      "sbbase=220",
      "irq=7",
      "dma=1",
      "hdma=5",
      "mixer=true",
      "oplmode=auto",
      "oplrate=22050",
      "[gus]",
      Flag("gus", s.Gus),
      "gusrate=22050",
      "gusbase=240",
      "irq1=5",
      "irq2=5",
      "dma1=3",
      "dma2=3",
      "ultradir=C:\\ULTRASND",
      "[speaker]",
      Flag("pcspeaker", s.PcSpeaker),
      "pcrate=22050",
      "tandy=auto",
      "tandyrate=22050",
      "disney=true",
      "[joystick]",
      "joysticktype=none",
      "[dos]",
      Flag("xms", s.Xms),
      Flag("ems", s.Ems),
      Flag("umb", s.Umb),
      "[autoexec]",
      "mount C \"" + BatchLiteral(places.gameFolder) + "\"",
      "c:",
      BatchLiteral(s.GameExe),
  };
}

void WriteEmulatorConfig(TextOutputFile& file, const GameSettings& settings) {
  WriteEmulatorConfig(file, settings, CardPlaces(settings));
}

void WriteEmulatorConfig(TextOutputFile& file, const GameSettings& settings,
                         const FilePlaces& places) {
  WriteLines(file, kEmulatorConfigName, EmulatorConfigLines(settings, places));
}

}  // namespace orvandel
