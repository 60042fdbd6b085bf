#include "output/host_extraction.h"

#include <algorithm>
#include <string>

#include "output/ipv6_address.h"

namespace {

enum class FlagKind { ibn, ina };

struct Entry {
  EntryFields& fields;
  FindingSink emit;

  TextSpan field(std::size_t k) const { return ::field(fields, k); }

  void found(TextSpan host, TextSpan comment) const {
    emit(field(0).view(), host.view(), comment.view());
  }
};

// The host of a flag: its text, and whether it is an IPv6 address in
// brackets, which is host-like without a dot.
struct FlagHost {
  TextSpan text;
  bool ipv6 = false;
};

// A host that begins with '[' in the flag `field`, whose colons are
// blanks now: the IPv6 address up to the first ']', with its colons given
// back, or no host (false) when no IPv6 address stands there. What
// follows the ']' (a port) is dropped, as after any host.
bool take_bracketed_host(TextSpan field, TextSpan word, FlagHost& host) {
  char* const end = field.data + field.size;
  char* const close = std::find(word.data, end, ']');
  if (close == end) {
    return false;
  }
  std::string address(word.data + 1, close);
  std::replace(address.begin(), address.end(), ' ', ':');
  if (!is_ipv6_address(address)) {
    return false;
  }
  std::copy(address.begin(), address.end(), word.data + 1);
  host = {{word.data, static_cast<std::size_t>(close + 1 - word.data)}, true};
  return true;
}

// The flag walk: fields 3 onwards in order, each lowercased as it is
// tested; one that contains "ibn:" is an IBN flag, else one that contains
// "ina:" an INA flag. A flag has its colons turned into blanks, and its
// second word (after the flag name, before any port) is the host, handed to
// `on_flag` with the kind; one that begins with '[' is handed on only as an
// IPv6 address in brackets. Only a field with a colon can contain either.
template <typename OnFlag>
void walk_flags(const Entry& e, OnFlag on_flag) {
  ColonWalk walk = start_colon_walk(e.fields);
  TextSpan f;
  while (next_colon_field(e.fields, walk, f)) {
    const FlagField flag = read_flag_field(f, "ibn:", "ina:");
    if (flag.needle == 0) {
      continue;
    }
    const FlagKind kind = flag.needle == 1 ? FlagKind::ibn : FlagKind::ina;
    FlagHost host{flag.word};
    if (flag.word.size == 0 || flag.word.data[0] != '[' ||
        take_bracketed_host(f, flag.word, host)) {
      on_flag(kind, host);
    }
  }
}

// Where the rules ask for a host with a dot, an IPv6 address in brackets
// serves as well.
bool is_host_like(const FlagHost& host) {
  return host.ipv6 || field_contains(host.text, ".");
}

// A Zone entry: flags whose host has a dot, with the sysop as comment.
void zone_step(const Entry& e) {
  walk_flags(e, [&e](FlagKind, const FlagHost& host) {
    if (is_host_like(host)) {
      e.found(host.text, e.field(5));
    }
  });
}

// A Region, Host or Hub entry: every flag, with the sysop as comment.
void coordinator_step(const Entry& e) {
  walk_flags(e, [&e](FlagKind, const FlagHost& host) { e.found(host.text, e.field(5)); });
}

// Every entry: a host-like system name, or else the flags.
void ordinary_step(const Entry& e) {
  const TextSpan system_name = e.field(2);
  if (lower_field_contains(system_name, ".")) {
    if (!field_contains(system_name, "_")) {
      e.found(system_name, e.field(4));
    }
    return;
  }
  walk_flags(e, [&e](FlagKind kind, const FlagHost& host) {
    if (kind == FlagKind::ibn) {
      if (is_host_like(host)) {
        e.found(host.text, e.field(4));
      }
    } else if (!lower_field_contains(e.field(4), "_")) {
      e.found(host.text, e.field(5));
    } else {
      e.found(host.text, e.field(4));
    }
  });
}

// A Pvt entry: a host-like system name, or else the flags.
void private_step(const Entry& e) {
  const TextSpan system_name = e.field(3);
  if (lower_field_contains(system_name, ".")) {
    if (!field_contains(system_name, "_")) {
      e.found(system_name, e.field(5));
    }
    return;
  }
  walk_flags(e, [&e](FlagKind, const FlagHost& host) { e.found(host.text, e.field(5)); });
}

}  // namespace

// The steps in their order. They are independent tests, not alternatives,
// and the ordinary step runs for structure entries too; what they yield
// together follows from the in-place effects of the earlier ones.
void extract_hosts(const FlaggedEntry& entry, EntryFields& fields, FindingSink emit) {
  take_entry(fields, entry.address, entry.line);
  const Entry e{fields, emit};
  // The keyword tests lowercase field 1; after the first it stays so.
  const TextSpan keyword = e.field(1);
  const auto names = [&keyword](std::string_view word) { return field_contains(keyword, word); };
  if (lower_field_contains(keyword, "down") || names("hold")) {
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
