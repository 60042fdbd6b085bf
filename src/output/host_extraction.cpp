#include "output/host_extraction.h"

#include <algorithm>

namespace {

enum class FlagKind { ibn, ina };

// Entry fields by their number: field 1 is the keyword of a structure
// entry (or the node number of an ordinary one), then system name,
// location, sysop and phone follow, one place later for structure entries.
//
// Only fields 0 to 5, the last that a step reads by number, are split off;
// the flags after them are found in the rest of the entry as the walk comes
// to them, which gives the same fields a split of the whole entry gives.
constexpr std::size_t fields_split = 6;

bool is_entry_delimiter(char c) {
  return c == ',' || c == ' ' || c == '\n';
}

// Whether binkd reads `host`, as the host word of a node line, as the host
// it is. Each rule keeps out a word that binkd reads as something else:
// - an empty host leaves the dash after it in the host's place;
// - a blank or tab ends the host, and binkd takes the rest for the node's
//   password;
// - a word that begins with a dash is an option of the node keyword to
//   binkd, and an unknown one makes it refuse its whole configuration;
// - a double quote or a backslash starts quoting or an escape, which
//   changes the host and swallows the rest of the line;
// - digits only are a port without its host (IBN:24555); binkd takes the
//   number for an IPv4 address (24555 for 0.0.95.235) and calls it.
bool is_usable_host(std::string_view host) {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  return !host.empty() && host.front() != '-' && std::none_of(host.begin(), host.end(), [](char c) {
    return is_word_separator(c) || c == '"' || c == '\\';
  }) && !std::all_of(host.begin(), host.end(), is_digit);
}

struct Entry {
  const std::vector<TextSpan>& fields;
  char* end;  // the end of the entry's text
  const EmitFunction& emit;

  TextSpan field(std::size_t k) const { return field_at(fields, k); }

  void found(std::string_view host, TextSpan comment) const {
    if (is_usable_host(host)) {
      emit(fields, host, comment.view());
    }
  }

  // The field that holds the byte at `at`, which is no delimiter and lies
  // after the start of field 3: one of those split off, or else one in the
  // rest of the entry, which reaches from the byte after the last field
  // split off (its mark) up to the nearest delimiters around `at`.
  TextSpan field_holding(char* at) const {
    for (std::size_t k = 3; k < fields.size(); ++k) {
      if (at < fields[k].data + fields[k].size) {
        return fields[k];
      }
    }
    char* const rest = fields.back().data + fields.back().size + 1;
    char* start = at;
    while (start > rest && !is_entry_delimiter(start[-1])) {
      --start;
    }
    char* stop = at;
    while (stop < end && !is_entry_delimiter(*stop)) {
      ++stop;
    }
    return {start, static_cast<std::size_t>(stop - start)};
  }
};

// The second word of `text`, as first_two_words finds it, or an empty text.
// A view into `text`, which stays as it is while the flag is handled.
std::string_view second_word_of(std::string_view text) {
  std::size_t i = 0;
  for (int word = 0; word < 2; ++word) {
    while (i < text.size() && is_word_separator(text[i])) {
      ++i;
    }
    const std::size_t start = i;
    while (i < text.size() && !is_word_separator(text[i])) {
      ++i;
    }
    if (word == 1) {
      return text.substr(start, i - start);
    }
  }
  return {};
}

// Walks fields 3 onwards for IBN and INA flags, calling `on_flag` with the
// kind and the host of each. A handled flag field ends up lowercase with its
// colons turned into blanks.
//
// Fields 3 onwards lie in one stretch of the entry up to its end, apart
// only by delimiters (or their marks), which lowercasing leaves as they are.
// Only a field with a colon can hold a flag, so the walk goes from colon to
// colon, lowercasing each such field before its test. Fields 3 to 5, which
// the steps also read by number, are lowercased as the walk passes them, in
// long pieces: one after a flag still has its letter case when that flag is
// handled, just as when each field is lowercased in turn. The other fields
// without a colon are never read, so they are left as they are.
template <typename OnFlag>
void walk_flags(const Entry& e, OnFlag on_flag) {
  if (e.fields.size() <= 3) {
    return;
  }
  char* const numbered_end = e.fields.back().data + e.fields.back().size;
  char* lowered_to = e.fields[3].data;  // fields 3 to 5 are lowercase up to here
  const auto lower_numbered_to = [&lowered_to](char* to) {
    if (to > lowered_to) {
      lower_in_place(lowered_to, to);
      lowered_to = to;
    }
  };
  char* searched_to = lowered_to;
  while (true) {
    const std::string_view rest(searched_to, static_cast<std::size_t>(e.end - searched_to));
    const std::size_t colon_at = rest.find(':');
    if (colon_at == std::string_view::npos) {
      lower_numbered_to(numbered_end);
      return;
    }
    const TextSpan f = e.field_holding(searched_to + colon_at);
    char* const f_end = f.data + f.size;
    lower_numbered_to(std::min(f_end, numbered_end));
    if (f.data >= numbered_end) {
      lower_in_place(f.data, f_end);
    }
    searched_to = f_end;
    FlagKind kind;
    if (contains(f.view(), "ibn:")) {
      kind = FlagKind::ibn;
    } else if (contains(f.view(), "ina:")) {
      kind = FlagKind::ina;
    } else {
      continue;
    }
    colons_to_spaces(f);
    on_flag(kind, second_word_of(f.view()));
  }
}

bool has_dot(std::string_view host) {
  return host.find('.') != std::string_view::npos;
}

// A Zone entry: flags whose host has a dot, with the sysop as comment.
void zone_step(const Entry& e) {
  walk_flags(e, [&e](FlagKind, std::string_view host) {
    if (has_dot(host)) {
      e.found(host, e.field(5));
    }
  });
}

// A Region, Host or Hub entry: every flag, with the sysop as comment.
void coordinator_step(const Entry& e) {
  walk_flags(e, [&e](FlagKind, std::string_view host) { e.found(host, e.field(5)); });
}

// Every entry: a host-like system name, or else the flags.
void ordinary_step(const Entry& e) {
  const TextSpan system_name = e.field(2);
  if (lower_contains(system_name, ".")) {
    if (!contains(system_name.view(), "_")) {
      e.found(system_name.view(), e.field(4));
    }
    return;
  }
  walk_flags(e, [&e](FlagKind kind, std::string_view host) {
    if (kind == FlagKind::ibn) {
      if (has_dot(host)) {
        e.found(host, e.field(4));
      }
    } else if (!lower_contains(e.field(4), "_")) {
      e.found(host, e.field(5));
    } else {
      e.found(host, e.field(4));
    }
  });
}

// A Pvt entry: a host-like system name, or else the flags.
void private_step(const Entry& e) {
  const TextSpan system_name = e.field(3);
  if (lower_contains(system_name, ".")) {
    if (!contains(system_name.view(), "_")) {
      e.found(system_name.view(), e.field(5));
    }
    return;
  }
  walk_flags(e, [&e](FlagKind, std::string_view host) { e.found(host, e.field(5)); });
}

}  // namespace

void extract_hosts(const std::string& entry, const EmitFunction& emit, ExtractionScratch& scratch) {
  scratch.entry = entry;
  // A line feed is a delimiter too: it belongs to no field.
  split_fields(scratch.entry, ", \n", scratch.fields, fields_split);
  const Entry e{scratch.fields, scratch.entry.data() + scratch.entry.size(), emit};
  const TextSpan keyword = e.field(1);
  // An ordinary entry's node number, without a letter, holds none of the
  // keywords, and lowercasing it changes nothing.
  const std::string_view keyword_text = keyword.view();
  if (std::none_of(keyword_text.begin(), keyword_text.end(),
                   [](char c) { return lower_ascii(c) >= 'a' && lower_ascii(c) <= 'z'; })) {
    ordinary_step(e);
    return;
  }
  // The first test lowercases the keyword; the others only search it.
  const auto names = [&keyword](std::string_view word) { return contains(keyword.view(), word); };
  if (lower_contains(keyword, "down") || names("hold")) {
    return;
  }
  if (names("zone")) {
    zone_step(e);
  }
  if (names("region")) {
    coordinator_step(e);
  }
  if (names("host")) {
    coordinator_step(e);
  }
  if (names("hub")) {
    coordinator_step(e);
  }
  ordinary_step(e);
  if (names("pvt")) {
    private_step(e);
  }
}
