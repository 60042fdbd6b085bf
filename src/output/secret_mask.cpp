#include "output/secret_mask.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "text/primitives.h"

namespace {

// binkd reads a line of its configuration in parts of at most this many
// bytes and takes each part as a line of its own.
constexpr std::size_t binkd_line_bytes = 1024;

// A word as binkd takes it: its bytes in the line, [start, end), and its
// value, the word without its double quotes and without the backslashes
// that make the next character an ordinary one; value_places[k] is the
// place in the line of the value's character k.
struct Word {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string value;
  std::vector<std::size_t> value_places;
};

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The words of the binkd line [from, to) of `raw`. Blanks part them; a
// double-quoted stretch belongs to its word, blanks included, and a quote
// left open runs to the end of the line; a backslash makes the character
// after it part of the word, a blank, quote or '#' too. A word that begins
// with '#' starts binkd's remark: it and all after it are no words. The
// line's text ends at its first NUL, and its line feed belongs to no word.
std::vector<Word> words_of(const std::string& raw, std::size_t from, std::size_t to) {
  to = std::min(to, raw.find('\0', from));
  std::vector<Word> words;
  std::size_t i = from;
  while (true) {
    while (i < to && is_blank(raw[i])) {
      ++i;
    }
    if (i == to || raw[i] == '#') {
      break;
    }
    Word word;
    word.start = i;
    bool quoted = false;
    while (i < to && raw[i] != '\n' && (quoted || !is_blank(raw[i]))) {
      if (raw[i] == '"') {
        quoted = !quoted;
      } else {
        if (raw[i] == '\\' && i + 1 < to && raw[i + 1] != '\n') {
          ++i;
        }
        word.value.push_back(raw[i]);
        word.value_places.push_back(i);
      }
      ++i;
    }
    word.end = i;
    words.push_back(std::move(word));
  }
  return words;
}

// A word of more than one character that begins with '-', wherever it
// stands after the keyword, is an option of a node line.
bool is_option(const std::string& value) {
  return value.size() > 1 && value[0] == '-';
}

bool is_proxy_option(const std::string& option) {
  return option == "-proxy" || option == "-socks";
}

// The options that take the next word as their argument.
bool takes_argument(const std::string& option) {
  return option == "-bw" || option == "-pipe" || is_proxy_option(option);
}

// The password in a proxy or socks value "host[:port]/user/password[/...]":
// after the second slash, up to the next one; none when that is empty.
void add_proxy_password(const Word& value, std::vector<SecretRange>& secrets) {
  const std::size_t first = value.value.find('/');
  const std::size_t second = first == std::string::npos ? first : value.value.find('/', first + 1);
  if (second == std::string::npos) {
    return;
  }
  const std::size_t begin = second + 1;
  const std::size_t end = std::min(value.value.find('/', begin), value.value.size());
  if (end > begin) {
    secrets.push_back({value.value_places[begin], value.value_places[end - 1] + 1});
  }
}

// A node line after its keyword: options anywhere, and in order the
// address (not in a defnode line), the hosts, the password and the rest.
// The password "-" sets none.
void add_node_secrets(const std::vector<Word>& words, bool has_address,
                      std::vector<SecretRange>& secrets) {
  enum { address, hosts, password };
  int next = has_address ? address : hosts;
  for (std::size_t k = 1; k < words.size(); ++k) {
    if (is_option(words[k].value)) {
      const std::string option = lowered(words[k].value);
      if (takes_argument(option) && k + 1 < words.size()) {
        ++k;
        if (is_proxy_option(option)) {
          add_proxy_password(words[k], secrets);
        }
      }
      continue;
    }
    if (next == password && words[k].value != "-") {
      secrets.push_back({words[k].start, words[k].end});
    }
    ++next;
  }
}

void add_line_secrets(const std::string& raw, std::size_t from, std::size_t to,
                      std::vector<SecretRange>& secrets) {
  const std::vector<Word> words = words_of(raw, from, to);
  if (words.empty()) {
    return;
  }
  const std::string keyword = lowered(words[0].value);
  if (keyword == "node" || keyword == "defnode") {
    add_node_secrets(words, keyword == "node", secrets);
  } else if ((keyword == "proxy" || keyword == "socks") && words.size() > 1) {
    add_proxy_password(words[1], secrets);
  }
}

}  // namespace

std::vector<SecretRange> secret_ranges(const std::string& raw) {
  // A line longer than binkd's part is read both whole, as it is meant,
  // and in binkd's parts, as binkd takes it: a secret of either reading is
  // one.
  std::vector<SecretRange> found;
  std::size_t from = 0;
  while (from < raw.size()) {
    const std::size_t feed = raw.find('\n', from);
    const std::size_t line_end = feed == std::string::npos ? raw.size() : feed + 1;
    add_line_secrets(raw, from, line_end, found);
    if (line_end - from > binkd_line_bytes) {
      for (std::size_t part = from; part < line_end; part += binkd_line_bytes) {
        add_line_secrets(raw, part, std::min(part + binkd_line_bytes, line_end), found);
      }
    }
    from = line_end;
  }
  std::sort(found.begin(), found.end(),
            [](const SecretRange& a, const SecretRange& b) { return a.start < b.start; });
  std::vector<SecretRange> secrets;
  for (const SecretRange& secret : found) {
    if (!secrets.empty() && secret.start < secrets.back().end) {
      secrets.back().end = std::max(secrets.back().end, secret.end);
    } else {
      secrets.push_back(secret);
    }
  }
  return secrets;
}

std::vector<SecretRange> shown_secrets(const std::vector<SecretRange>& raw_secrets,
                                       const std::vector<std::size_t>& places) {
  std::vector<SecretRange> shown;
  for (const SecretRange& secret : raw_secrets) {
    const auto first = std::lower_bound(places.begin(), places.end(), secret.start);
    const auto last = std::lower_bound(first, places.end(), secret.end);
    if (first != last) {
      shown.push_back({static_cast<std::size_t>(first - places.begin()),
                       static_cast<std::size_t>(last - places.begin())});
    }
  }
  return shown;
}

std::string shown_part(const std::string& line, std::size_t begin, std::size_t end,
                       const std::vector<SecretRange>& secrets) {
  std::string shown;
  std::size_t i = begin;
  for (const SecretRange& secret : secrets) {
    if (secret.end <= i || secret.start >= end) {
      continue;
    }
    if (secret.start >= i) {
      shown.append(line, i, secret.start - i);
      shown += password_mask;
    }
    i = std::min(secret.end, end);
  }
  shown.append(line, i, end - i);
  return shown;
}
