#include "output/output_lines.h"

#include <algorithm>

#include "text/primitives.h"

namespace {

void add_line(LineTarget& target, std::initializer_list<std::string_view> pieces) {
  append_pieces(target.text, pieces);
  ++target.lines;
}

}  // namespace

void reserve_output_texts(OutputLines& output, std::size_t nodelist_bytes) {
  // Node lines take about a fifth of a nodelist, route lines about a tenth;
  // more room is cheap, as untouched room costs no memory. A very large
  // file gets no more than a bounded start, the texts grow from there.
  constexpr std::size_t most = std::size_t{64} << 20;
  if (output.nodes.wanted) {
    output.nodes.text.reserve(output.nodes.text.size() + std::min(nodelist_bytes / 3, most));
  }
  if (output.routes.wanted) {
    output.routes.text.reserve(output.routes.text.size() + std::min(nodelist_bytes / 6, most));
  }
}

void add_finding(OutputLines& output, std::string_view address, std::string_view host,
                 std::string_view comment) {
  if (host.empty() || std::any_of(host.begin(), host.end(), is_word_separator)) {
    return;
  }
  if (output.nodes.wanted) {
    add_line(output.nodes,
             {"node ", address, output.domainname, " ", host, " - # ", comment, "\n"});
  }
  if (output.routes.wanted) {
    add_line(output.routes, {address, ".0 ", address, ".* \n"});
  }
}
