// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/BatchCommand.h"

#include <array>

#include "output/GameConfigSave.h"
#include "platform/AsciiCase.h"

namespace orvandel {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// A tab parts no words here: DOSBox's shell takes "mount\tC" as one command name.
bool IsBlank(char c) { return c == ' '; }
char Upper(char letter) { return letter >= 'a' ? static_cast<char>(letter - 'a' + 'A') : letter; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsConfigBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsConfigBlank(text.back())) text.remove_suffix(1);
  return text;
}

struct Named {
  std::string_view name;
  BatchAction action;
  bool pathAfter;  // whether ".", "\" or "/" may follow the name at once ("cd..", "echo.")
};

constexpr std::array<Named, 8> kCommands{{
    {"rem", BatchAction::Nothing, true},
    {"echo", BatchAction::Nothing, true},
    {"cls", BatchAction::Nothing, false},
    {"set", BatchAction::Nothing, false},
    {"cd", BatchAction::ChangeDir, true},
    {"chdir", BatchAction::ChangeDir, true},
    {"mount", BatchAction::Mount, false},
    {"exit", BatchAction::Exit, false},
}};

}  // namespace

BatchLine ReadBatchLine(std::string_view text) {
  text = Trim(text);
  if (text.starts_with('@')) text = Trim(text.substr(1));
  if (text.empty() || text.front() == ':') return {BatchAction::Nothing, 0, {}};
  // "c:", "c:\" or "c:/" alone or before a blank switches the drive; "c:x" and "c:\x" do not.
  if (text.size() >= 2 && IsLetter(text[0]) && text[1] == ':') {
    std::string_view after = text.substr(2);
    if (after.starts_with('\\') || after.starts_with('/')) after.remove_prefix(1);
    if (after.empty() || IsBlank(after.front())) {
      return {BatchAction::DriveSwitch, Upper(text[0]), {}};
    }
    return {};
  }
  std::size_t end = 0;
  while (end < text.size() && IsLetter(text[end])) ++end;
  const std::string_view name = text.substr(0, end);
  const char next = end < text.size() ? text[end] : '\0';
  for (const Named& command : kCommands) {
    if (!SameIgnoringAsciiCase(name, command.name)) continue;
    const bool path = next == '.' || next == '\\' || next == '/';
    if (next == '\0' || IsBlank(next) || (path && command.pathAfter)) {
      return {command.action, 0, Trim(text.substr(end))};
    }
  }
  return {};
}

}  // namespace orvandel
