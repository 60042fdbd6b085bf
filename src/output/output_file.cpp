#include "output/output_file.h"

#include <algorithm>

namespace {

// After a failed write or flush the file is still open; after a failed
// close it is not, and it must not be closed again.
bool fail_open_file(OutputFile& file) {
  abandon_output_file(file);
  return false;
}

bool hand_on(OutputFile& file, std::string_view bytes) {
  return file.files->write(file.temporary, bytes) || fail_open_file(file);
}

}  // namespace

OutputFile::~OutputFile() {
  abandon_output_file(*this);
}

bool begin_output_file(OutputFile& file, const platform::FileSystem& files,
                       const std::string& path) {
  abandon_output_file(file);
  file.files = &files;
  file.temporary = platform::TemporaryFile{};
  file.pending.clear();
  if (!files.create_beside(path, file.temporary)) {
    return false;
  }
  file.open = true;
  return true;
}

bool append_to_output_file(OutputFile& file, std::string_view bytes) {
  if (!file.open) {
    return false;
  }
  while (!bytes.empty()) {
    // Whole pieces of a large text go on from where they are.
    if (file.pending.empty() && bytes.size() >= output_piece_size) {
      if (!hand_on(file, bytes.substr(0, output_piece_size))) {
        return false;
      }
      bytes.remove_prefix(output_piece_size);
      continue;
    }
    if (file.pending.capacity() < output_piece_size) {
      file.pending.reserve(output_piece_size);
    }
    const std::size_t taken = std::min(output_piece_size - file.pending.size(), bytes.size());
    file.pending.append(bytes.data(), taken);
    bytes.remove_prefix(taken);
    if (file.pending.size() == output_piece_size) {
      if (!hand_on(file, file.pending)) {
        return false;
      }
      file.pending.clear();
    }
  }
  return true;
}

bool commit_output_file(OutputFile& file) {
  if (!file.open) {
    return false;
  }
  if (!file.pending.empty()) {
    if (!hand_on(file, file.pending)) {
      return false;
    }
    file.pending.clear();
  }
  if (!file.files->flush_to_disk(file.temporary)) {
    return fail_open_file(file);
  }
  file.open = false;
  const bool closed = file.files->close(file.temporary);
  if (!closed || !file.files->rename_over_target(file.temporary)) {
    file.files->remove(file.temporary);
    return false;
  }
  return true;
}

void abandon_output_file(OutputFile& file) {
  if (!file.open) {
    return;
  }
  file.open = false;
  file.files->close(file.temporary);
  file.files->remove(file.temporary);
}
