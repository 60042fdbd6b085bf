/*
 * Builds up the --check report as text in a ConfigReport that is handed on from one piece of the
 * configuration to the next. Each piece is numbered, then told as a comment, as a line without a
 * keyword, or as one or more settings, with remarks on what was misread or left over. Pieces must
 * come in file order, since the line count, the open long line and the line that last set each
 * keyword carry over between calls. The closing list of settings uses none of that state and is
 * made from the finished Settings alone.
 */
#include "config/config_report.h"

#include <algorithm>
#include <vector>

#include "text/messages.h"
#include "text/primitives.h"

namespace {

// The result is a view into the caller's text; a text of separators only gives an empty one.
std::string_view trimmed(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_word_separator(text[begin])) {
    ++begin;
  }
  while (end > begin && is_word_separator(text[end - 1])) {
    --end;
  }
  return text.substr(begin, end - begin);
}

// The words of a line that a keyword could hide in: separated by blanks,
// and by the marks that end a keyword in the mistakes seen (= ; % , :).
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  split_fields(text, " \t\n\r\v\f=;%,:", words);
  return words;
}

// Notes every word of a line that set nothing that holds a keyword, or
// comes within two letters of one.
void note_look_alikes(ConfigReport& report, std::string_view text) {
  for (const std::string_view word : words_of(text)) {
    const std::string low = lowered(word);
    // The first keyword in table order that matches either way ends the search, so a word gets at
    // most one remark. "mynodescan" matches by holding nodescan, "nodescn" by being one letter
    // away.
    for (const ConfigKeyword& known : config_keywords) {
      const std::string_view keyword = known.word;
      if (contains(low, keyword)) {
        report.text += message::check::contains_keyword(word, keyword);
        break;
      }
      if (within_letters(low, keyword, 2)) {
        report.text += message::check::looks_like(word, keyword);
        break;
      }
    }
  }
}

// Bytes C3 A4 give "0xC3 0xA4"; a value wholly in ASCII gives an empty string, which the caller
// takes as nothing to report.
std::string hex_of_bytes_outside_ascii(std::string_view value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : value) {
    // Where char is signed, these bytes are negative: without the cast the comparison would miss
    // them.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      append_pieces(hex, {hex.empty() ? "" : " ", "0x", std::string_view(&digits[byte >> 4], 1),
                          std::string_view(&digits[byte & 15], 1)});
    }
  }
  return hex;
}

// The value a keyword's line gives, where it stands in the line (the same
// place in the line as written and as lowercased), and what follows it.
void report_keyword(ConfigReport& report, const ConfigLineRead& line, std::size_t k) {
  const std::string_view keyword = config_keywords[k].word;
  // The value depends on the line alone, not on `k`, so two keywords found in one line are
  // reported with the same value.
  const std::string_view value = second_word(line.lowered);
  if (keyword == "nodescan") {
    // A fresh list, so that only the flags of this line are shown.
    FlagList flags;
    append_nodescan_flags(line.lowered, flags);
    std::string shown;
    for (const std::string& flag : flags) {
      append_pieces(shown, {shown.empty() ? "" : " ", flag});
    }
    report.text += message::check::sets_flags(shown);
  } else {
    report.text += message::check::sets(keyword, value);
  }
  std::vector<std::string_view> words;
  split_fields(line.lowered, " \t\n\r\v\f", words);
  if (words.empty() || words[0] != keyword) {
    report.text += message::check::keyword_in_text(keyword);
  }
  // Must be read before the next step overwrites it; line numbers start at 1, which leaves 0 free
  // for "not set yet".
  if (report.set_by[k] != 0) {
    report.text += message::check::replaces(keyword, report.set_by[k]);
  }
  report.set_by[k] = report.line_number;
  // The rest of a nodescan line is flags, not leftovers, and an empty value has no place in the
  // line to measure from.
  if (keyword == "nodescan" || value.empty()) {
    return;
  }
  // Works only while `value` is a view into line.lowered, not a copy. In "binkdhosts FTS5001" the
  // value starts at 11 with 7 letters, so the text as written there is "FTS5001" and the
  // lowercasing is reported.
  const std::size_t at = static_cast<std::size_t>(value.data() - line.lowered.data());
  const std::string_view as_written = line.text.substr(at, value.size());
  if (as_written != value) {
    report.text += message::check::lowercased(as_written);
  }
  // The switches take only the values that change what the run does.
  struct Switch {
    std::string_view keyword;
    // Only the wording for the remark; `knows` decides. They may differ: crccheck accepts "on"
    // silently but names only "off".
    std::string_view known;
    bool (*knows)(std::string_view value);
  };
  static const Switch switches[] = {
      {"binkdhosts", "fts5001 (oder fts1038)",
       [](std::string_view v) { return v == "fts5001" || v == "fts1038"; }},
      {"binkdstar", "on", [](std::string_view v) { return v == "on"; }},
      {"crccheck", "off", [](std::string_view v) { return v == "off" || v == "on"; }},
  };
  for (const Switch& known : switches) {
    if (keyword == known.keyword && !known.knows(value)) {
      report.text += message::check::unknown_value(keyword, known.known, value);
    }
  }
  // "crccheck = off" has "=" as its value, so it is remarked on as unknown and as an equals sign,
  // and "off" is then reported as not read.
  if (value == "=") {
    report.text += message::check::equals_sign;
  }
  const std::string_view rest = trimmed(line.text.substr(at + value.size()));
  if (!rest.empty()) {
    report.text += message::check::not_read(rest);
  }
  const std::string hex = hex_of_bytes_outside_ascii(value);
  if (!hex.empty()) {
    report.text += message::check::bytes_outside_ascii(hex);
    if (report.ansi_code_page) {
      report.text += message::check::ansi_code_page;
    }
  }
}

}  // namespace

bool within_letters(std::string_view a, std::string_view b, std::size_t most) {
  // Each letter put in or left out changes the length by one, so a larger difference settles it
  // early. The smaller size is taken from the larger because the unsigned result would wrap
  // otherwise.
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > most) {
    return false;
  }
  // The optimal string alignment distance, three rows at a time.
  std::vector<std::size_t> before(b.size() + 1);
  // While row i is filled, `last` holds row i-1 and `before` row i-2; entry j is the cost of
  // turning the first i letters of `a` into the first j of `b`.
  std::vector<std::size_t> last(b.size() + 1);
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    last[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
      // Two swapped neighbours cost one step instead of two: for "ndoe" and "node", at i = 3 and j
      // = 3, before[1] is 0 and the entry becomes 1. The guard on i also keeps `before` unread
      // until it holds a real row.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // The order matters: swapped the other way round, the new row would end up in `before`. What
    // is left in `row` is stale and wholly overwritten in the next pass.
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()] <= most;
}

void report_config_line(ConfigReport& report, const ConfigLineRead& line) {
  const bool first_of_file = report.line_number == 0;
  if (report.line_goes_on) {
    ++report.piece;
  } else {
    ++report.line_number;
    report.piece = 1;
  }
  const bool has_line_feed = !line.text.empty() && line.text.back() == '\n';
  // A last line without a line feed does not go on unless it fills the whole piece.
  const bool goes_on = !has_line_feed && line.text.size() >= max_line_piece;
  report.text += message::check::line_label(report.line_number, report.piece);
  if (line.skipped) {
    // Relies on a skipped line holding one of these marks; without one, `at` would be no valid
    // index. The position is reported counting from 1.
    const std::size_t at = line.text.find_first_of(";%");
    report.text += message::check::comment(line.text[at], at + 1);
    note_look_alikes(report, line.text);
  } else if (line.keywords.empty()) {
    report.text += trimmed(line.text).empty() ? std::string(message::check::empty_line)
                                              : std::string(message::check::no_keyword);
    note_look_alikes(report, line.text);
  } else {
    for (std::size_t i = 0; i < line.keywords.size(); ++i) {
      // The first keyword uses the label already written above; each further one gets its own.
      if (i > 0) {
        report.text += message::check::line_label(report.line_number, report.piece);
      }
      report_keyword(report, line, line.keywords[i]);
    }
  }
  // Said once for a long line, at its first piece.
  if (goes_on && report.piece == 1) {
    report.text += message::check::long_line(max_line_piece);
  }
  if (first_of_file &&
      (line.text.substr(0, 2) == "\xFF\xFE" || line.text.substr(0, 2) == "\xFE\xFF")) {
    report.text += message::check::utf16_mark;
  }
  // Stored last, because the numbering above needs the value the previous piece left.
  report.line_goes_on = goes_on;
}

std::string settings_in_effect(const Settings& s, const FlagList& flags) {
  namespace check = message::check;
  std::string flag_text;
  for (const std::string& flag : flags) {
    append_pieces(flag_text, {flag_text.empty() ? "" : " ", flag});
  }
  const bool binkp = s.binkp_host_rules;
  std::string text(check::settings_heading);
  text += check::setting("nodelist", s.nodelist, "");
  text += check::setting("nodescan", flag_text, "");
  text +=
      check::setting("binkdconf", s.binkdconf, s.work_binkdconf == 1 ? check::effect_listing : "");
  text += check::setting("binkdout", s.binkdout, "");
  text += check::setting("default_zone", s.default_zone, "");
  text += check::setting("itrackroutingfile", s.itrackroutingfile, "");
  text += check::setting("domainname", s.domainname, "");
  text += check::setting("binkdhosts", s.binkdhosts,
                         binkp ? check::effect_binkp_hosts : check::effect_usual_hosts);
  // The star matters only under the binkp host rules, so when set without them it is shown as
  // unused.
  text += check::setting("binkdstar", s.binkdstar,
                         s.star_for_missing_address
                             ? (binkp ? check::effect_star_on : check::effect_star_unused)
                             : "");
  text += check::setting("crccheck", s.crccheck,
                         s.verify_check_value ? check::effect_check_on : check::effect_check_off);
  text += check::setting("nodediffs", s.nodediffs,
                         s.nodediff_word.empty() ? std::string(check::effect_no_diffs)
                                                 : check::effect_diffs(s.nodediff_word));
  return text;
}
