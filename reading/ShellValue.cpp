// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/ShellValue.h"

namespace orvandel {

namespace {

// Works out what sh would assign for the text after NAME=, in one pass from left to right.
// AssignedValue makes one Assignment per call; its Value looks at the character at at_ and leaves
// quotes, backslashes and dollar signs to a helper. A helper that succeeds appends its result to
// value_ and moves at_ past what it read. One that fails ends the whole pass with nothing, so a
// partly built value never gets out.
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

class Assignment {
 public:
  Assignment(std::string_view text, const std::vector<ShellVariable>& variables)
      : text_(text), variables_(variables) {}

  // Good for one call per object, as at_ and value_ are not reset.
  std::optional<std::string> Value() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      // An unquoted blank ends the word: "a #b" gives "a" and "a b" gives nothing, while "a#b" is
      // kept whole because its # stands inside the word.
      if (c == ' ' || c == '\t')
        return OnlyACommentFollows() ? std::optional(value_) : std::nullopt;
      bool ok = true;
      if (c == '\\') {
        ok = Escaped();
      } else if (c == '\'') {
        ok = SingleQuoted();
      } else if (c == '"') {
        ok = DoubleQuoted();
      } else if (c == '$') {
        ok = Expanded();
      } else if (c == '~' && (at_ == 0 || afterColon_)) {
        ok = false;  // a tilde prefix, which sh expands in an assignment
      } else if (std::string_view("`;&|<>()").find(c) != std::string_view::npos) {
        ok = false;
      } else {
        value_ += c;
        ++at_;
      }
      if (!ok) return std::nullopt;
      // c is the character the step began with, so only a bare colon sets the flag: a:~ is
      // refused, but a":"~ gives a:~ with a plain tilde.
      afterColon_ = c == ':';
    }
    return value_;
  }

 private:
  bool OnlyACommentFollows() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    return at_ == text_.size() || text_[at_] == '#';
  }

  // At the line's end a backslash joins the next line, which this one line cannot know.
  bool Escaped() {
    if (at_ + 1 >= text_.size()) return false;
    value_ += text_[at_ + 1];
    at_ += 2;
    return true;
  }

  bool SingleQuoted() {
    const auto close = text_.find('\'', at_ + 1);
    if (close == std::string_view::npos) return false;
    // Nothing is special between single quotes, so a backslash there is kept too.
    value_ += text_.substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
    return true;
  }

  bool DoubleQuoted() {
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      const char c = text_[at_];
      if (c == '`') return false;
      if (c == '$') {
        if (!Expanded()) return false;
      } else if (c == '\\' && at_ + 1 < text_.size() &&
                 std::string_view("$`\"\\").find(text_[at_ + 1]) != std::string_view::npos) {
        // Only before these four does the backslash go; "\n" in double quotes stays two
        // characters, added one by one by the last branch.
        value_ += text_[at_ + 1];
        at_ += 2;
      } else if (c == '\\' && at_ + 1 >= text_.size()) {
        return false;
      } else {
        value_ += c;
        ++at_;
      }
    }
    // The text ended before the closing quote.
    if (at_ >= text_.size()) return false;
    ++at_;
    return true;
  }

  bool Expanded() {
    std::string_view name;
    std::size_t next;
    if (text_.substr(at_, 2) == "${") {
      const auto close = text_.find('}', at_ + 2);
      if (close == std::string_view::npos) return false;
      name = text_.substr(at_ + 2, close - at_ - 2);
      next = close + 1;
    } else {
      next = at_ + 1;
      while (next < text_.size() && IsNameChar(text_[next])) ++next;
      name = text_.substr(at_ + 1, next - at_ - 1);
    }
    // Refuses a lone $ and $?, which leave the name empty, and $1, which starts with a digit.
    if (name.empty() || !IsNameStart(name.front())) return false;
    for (char c : name) {
      if (!IsNameChar(c)) return false;  // ${NAME:-...} and the like
    }
    for (const auto& variable : variables_) {
      if (variable.name == name) {
        // Added as it is and not scanned again, so a $ or a quote inside a variable's value stays
        // literal. A name not in the list ends in a refusal, not in an empty value.
        value_ += variable.value;
        at_ = next;
        return true;
      }
    }
    return false;
  }

  // This view and the reference below own nothing; both must outlive the object.
  std::string_view text_;
  const std::vector<ShellVariable>& variables_;
  std::size_t at_ = 0;
  bool afterColon_ = false;
  std::string value_;
};

}  // namespace

std::optional<std::string> AssignedValue(std::string_view text,
                                         const std::vector<ShellVariable>& variables) {
  return Assignment(text, variables).Value();
}

}  // namespace orvandel
