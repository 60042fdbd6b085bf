// Zipped nodelists and nodediffs as they arrive: the weekly archive beside
// the lists (NODELIST.Z22, NODEDIFF.Z29) is opened to tell the day of its
// one file, and unpacked beside itself into the plain file of that day.
//
// - Only a file whose name passed the candidate rule (the base name in any
//   letter case, a dot and a day of three digits ending in the archive's
//   two) is ever unpacked, and only under a name the caller gives, in the
//   archive's own directory: no name from inside an archive is used as a
//   path beyond that check.
// - The file is inflated in pieces straight into a temporary file beside
//   the archive, byte for byte, under the lock of its directory, and takes
//   its place only once ZIP's CRC-32 and the stated size have been checked,
//   like every output file. A broken archive leaves nothing behind, nor
//   does a nodelist whose check value is missing or wrong.
// - Archives are never changed or removed.
#pragma once

#include <string>

#include "app/run.h"
#include "text/console.h"

// What an archive's container tells: the day of its one file and that
// file's name as it stands in the archive, or why the archive gives none.
struct ArchiveDay {
  int day = -1;             // -1: it cannot be read, see `reason`
  std::string member_name;  // passed the candidate rule
  std::string reason;
};

// Opens the archive at `path` and reads its container: its one file must
// be named `base_name` (any letter case), a dot and three digits whose last
// two are `digits`.
ArchiveDay read_archive_day(const std::string& path, const std::string& base_name, int digits);

// "FEHLER: Archiv PATH kann nicht gelesen werden" and the reason's line,
// on standard error.
void report_unreadable_archive(const Console& console, const std::string& archive_path,
                               const std::string& reason);

enum class UnpackOutcome {
  unpacked,            // the file has taken its place
  made_meanwhile,      // another run made it meanwhile: it is taken as it is
  archive_unreadable,  // reported; nothing written
  not_written,         // reported as every output file is; nothing written
};

// Where the file of an archive goes: its name in the archive's directory,
// and the year since which a file of that name is the same file, made by
// another run meanwhile. A nodelist's check value (`check` on) is verified
// before it takes its place: one without a check value, or with a wrong
// one, is not kept, and the archive counts as unreadable.
struct UnpackTarget {
  std::string directory;
  std::string name;
  int made_since_year = 0;
  bool check = false;
};

// Takes the lock of the target's directory and looks whether the file has
// been made meanwhile; if not, prints "Entpacke ARCHIVE", then unpacks the
// file that read_archive_day found in the archive (`given`) into the
// target, replacing that file as a whole, and announces it by "erstelle
// Datei: TARGET". The archive is read once more; a container that no
// longer holds `given`'s file counts as broken.
UnpackOutcome unpack_archive(const std::string& archive_path, const ArchiveDay& given,
                             const UnpackTarget& target, const RunEnvironment& env);
