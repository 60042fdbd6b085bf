#include "output/output_file.h"

#include <algorithm>

namespace {

// The system's reason is kept before the clean-up, whose own failures
// would replace it.
bool fail_with_reason(OutputFile& file) {
  file.failure = file.temporary.failure;
  return false;
}

// After a failed write or flush the file is still open; after a failed
// close it is not, and it must not be closed again.
bool fail_open_file(OutputFile& file) {
  fail_with_reason(file);
  abandon_output_file(file);
  return false;
}

bool write_or_abandon(OutputFile& file, std::string_view bytes) {
  return file.files->write(file.temporary, bytes) || fail_open_file(file);
}

// Writes the gathered bytes into the file and starts a new piece.
bool write_gathered(OutputFile& file) {
  const std::size_t used = file.used;
  file.used = 0;
  return used == 0 || write_or_abandon(file, std::string_view(file.piece.data(), used));
}

std::size_t room_left(const OutputFile& file) {
  return output_piece_size - file.used;
}

}  // namespace

OutputFile::~OutputFile() {
  abandon_output_file(*this);
}

bool begin_output_file(OutputFile& file, const platform::FileSystem& files, const std::string& path,
                       platform::WriteMode mode, platform::LinkAtName link) {
  abandon_output_file(file);
  file.files = &files;
  file.temporary = platform::TemporaryFile{};
  file.temporary.mode = mode;
  file.temporary.link = link;
  file.used = 0;
  file.failure.clear();
  if (!files.create_beside(path, file.temporary)) {
    return fail_with_reason(file);
  }
  // The room is made once per file; a piece is filled by copying into it.
  file.piece.resize(output_piece_size);
  file.open = true;
  return true;
}

bool append_to_output_file(OutputFile& file, std::string_view bytes) {
  if (!file.open) {
    return false;
  }
  while (!bytes.empty()) {
    // Whole pieces of a large text go on from where they are.
    if (file.used == 0 && bytes.size() >= output_piece_size) {
      if (!write_or_abandon(file, bytes.substr(0, output_piece_size))) {
        return false;
      }
      bytes.remove_prefix(output_piece_size);
      continue;
    }
    const std::size_t taken = std::min(room_left(file), bytes.size());
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken),
              file.piece.begin() + static_cast<std::ptrdiff_t>(file.used));
    file.used += taken;
    bytes.remove_prefix(taken);
    if (file.used == output_piece_size && !write_gathered(file)) {
      return false;
    }
  }
  return true;
}

bool append_each_to_output_file(OutputFile& file, std::initializer_list<std::string_view> texts) {
  if (!file.open) {
    return false;
  }
  for (const std::string_view text : texts) {
    if (!append_to_output_file(file, text)) {
      return false;
    }
  }
  return true;
}

// The order makes the replacement safe against a crash or a power
// failure at any moment: the bytes are on the disk before the file is
// closed and takes the earlier one's place, and the directory is flushed
// last, so that the new name is on the disk too. Until the rename the
// earlier file is there as it was.
bool complete_output_file(OutputFile& file) {
  if (!file.open || !write_gathered(file)) {
    return false;
  }
  if (!file.files->flush_to_disk(file.temporary)) {
    return fail_open_file(file);
  }
  file.open = false;
  if (!file.files->close(file.temporary)) {
    fail_with_reason(file);
    file.files->remove(file.temporary);
    return false;
  }
  file.complete = true;
  return true;
}

bool place_output_file(OutputFile& file) {
  if (!file.complete) {
    return false;
  }
  file.complete = false;
  if (!file.files->rename_over_target(file.temporary)) {
    fail_with_reason(file);
    file.files->remove(file.temporary);
    return false;
  }
  return true;
}

bool flush_placed_output_file(OutputFile& file) {
  return file.files->flush_directory(file.temporary) || fail_with_reason(file);
}

bool commit_output_file(OutputFile& file) {
  return complete_output_file(file) && place_output_file(file) && flush_placed_output_file(file);
}

void abandon_output_file(OutputFile& file) {
  file.used = 0;
  if (file.complete) {
    file.complete = false;
    file.files->remove(file.temporary);
    return;
  }
  if (!file.open) {
    return;
  }
  file.open = false;
  file.files->close(file.temporary);
  file.files->remove(file.temporary);
}
