#include "output/secret_mask.h"

#include <algorithm>
#include <vector>

#include "text/primitives.h"

namespace {

struct WordPlace {
  std::size_t start;
  std::size_t end;
};

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The words of a line with their places; a double-quoted stretch belongs
// to its word, blanks included, so that a quoted command stays one word.
// A quote left open ends at the line feed, which belongs to no word.
// A word that begins with '#' starts binkd's remark: it and everything
// after it are no words of the line.
std::vector<WordPlace> words_of(const std::string& line) {
  std::vector<WordPlace> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) {
      ++i;
    }
    if (i == line.size() || line[i] == '#') {
      break;
    }
    const std::size_t start = i;
    bool quoted = false;
    while (i < line.size() && (quoted ? line[i] != '\n' : !is_blank(line[i]))) {
      if (line[i] == '"') {
        quoted = !quoted;
      }
      ++i;
    }
    words.push_back({start, i});
  }
  return words;
}

std::string lowered(std::string text) {
  lower_in_place(text.data(), text.data() + text.size());
  return text;
}

std::string text_of(const std::string& line, WordPlace w) {
  return line.substr(w.start, w.end - w.start);
}

// The word that holds the password of a node or defnode line, if any:
// after the keyword (and, for node, the address), the options (words of
// more than one character that begin with '-', "-bw" and "-pipe" taking
// the next word as their argument), the hosts word, then the password.
const WordPlace* password_word(const std::string& line, const std::vector<WordPlace>& words,
                               bool has_address) {
  std::size_t k = has_address ? 2 : 1;
  while (k < words.size()) {
    const std::string word = lowered(text_of(line, words[k]));
    if (word.size() < 2 || word[0] != '-') {
      break;
    }
    k += (word == "-bw" || word == "-pipe") ? 2U : 1U;
  }
  const std::size_t password = k + 1;  // the hosts word comes first
  return password < words.size() ? &words[password] : nullptr;
}

// The place of the password in a proxy or socks value
// "host[:port]/user/password": after the second slash, up to the next one.
bool proxy_password(const std::string& line, WordPlace value, WordPlace& password) {
  std::size_t slashes = 0;
  for (std::size_t i = value.start; i < value.end; ++i) {
    if (line[i] == '/' && ++slashes == 2) {
      std::size_t end = i + 1;
      while (end < value.end && line[end] != '/') {
        ++end;
      }
      password = {i + 1, end};
      return end > i + 1;
    }
  }
  return false;
}

}  // namespace

std::vector<SecretRange> secret_ranges(const std::string& line) {
  const std::vector<WordPlace> words = words_of(line);
  if (words.empty()) {
    return {};
  }
  const std::string keyword = lowered(text_of(line, words[0]));
  if (keyword == "node" || keyword == "defnode") {
    const WordPlace* password = password_word(line, words, keyword == "node");
    if (password != nullptr && text_of(line, *password) != "-") {
      return {{password->start, password->end}};
    }
  } else if ((keyword == "proxy" || keyword == "socks") && words.size() > 1) {
    WordPlace password{};
    if (proxy_password(line, words[1], password)) {
      return {{password.start, password.end}};
    }
  }
  return {};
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
