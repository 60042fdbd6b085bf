// The writer of the output lines over files kept in memory, for tests that
// check the lines it writes without a disk: each file's bytes exactly as
// written (line feeds as they are), and the size of every write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_file.h"
#include "output/output_lines.h"
#include "platform/platform.h"

namespace test_support {

// File operations that keep every file in memory and never fail, but for
// an empty path, which names no file, as on every platform.
struct MemoryFiles {
  std::vector<std::string> written;             // the bytes of each file begun, by handle
  std::map<std::string, std::string> in_place;  // committed files, by the path they replaced
  std::vector<std::size_t> write_sizes;         // every write, in order

  // The operations bound to this object, which must outlive them.
  platform::FileSystem operations() {
    platform::FileSystem f;
    f.create_beside = [this](const std::string& path, platform::TemporaryFile& file) {
      if (path.empty()) {
        file.failure = "no name (test)";
        return false;
      }
      file.target = path;
      file.name = path + ".tmp";
      file.handle = static_cast<std::intptr_t>(written.size());
      written.emplace_back();
      return true;
    };
    f.write = [this](platform::TemporaryFile& file, std::string_view bytes) {
      written[static_cast<std::size_t>(file.handle)].append(bytes);
      write_sizes.push_back(bytes.size());
      return true;
    };
    f.flush_to_disk = [](platform::TemporaryFile&) { return true; };
    f.close = [](platform::TemporaryFile&) { return true; };
    f.rename_over_target = [this](platform::TemporaryFile& file) {
      in_place[file.target] = written[static_cast<std::size_t>(file.handle)];
      return true;
    };
    f.flush_directory = [](platform::TemporaryFile&) { return true; };
    f.remove = [](const platform::TemporaryFile&) { return true; };
    return f;
  }
};

// The writer with its wanted files begun in memory; finish() commits them
// and gives their texts.
struct CapturedLines {
  MemoryFiles memory;
  platform::FileSystem files = memory.operations();
  OutputLines output;
  std::string nodes;   // the node-line file's text, after finish()
  std::string routes;  // the routing file's text, after finish()

  explicit CapturedLines(std::string_view domainname, bool nodes_wanted = true,
                         bool routes_wanted = true) {
    output.domainname = domainname;
    output.nodes.wanted = nodes_wanted;
    output.routes.wanted = routes_wanted;
    if (nodes_wanted) {
      begin_output_file(output.nodes.file, files, "nodes");
    }
    if (routes_wanted) {
      begin_output_file(output.routes.file, files, "routes");
    }
  }
  CapturedLines(const CapturedLines&) = delete;
  CapturedLines& operator=(const CapturedLines&) = delete;

  std::string text_in_place(const std::string& path) const {
    const auto found = memory.in_place.find(path);
    return found == memory.in_place.end() ? std::string() : found->second;
  }

  void finish() {
    if (output.nodes.wanted) {
      commit_output_file(output.nodes.file);
    }
    if (output.routes.wanted) {
      commit_output_file(output.routes.file);
    }
    nodes = text_in_place("nodes");
    routes = text_in_place("routes");
  }
};

}  // namespace test_support
