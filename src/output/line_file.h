// The turn of an output file at the end of a run: announced, then put in
// place of the earlier file as a whole, or reported as not written; a
// reader such as binkd never sees a half-written file. The files of one
// run take their places together or not at all.
#pragma once

#include <string>
#include <vector>

#include "output/output_file.h"
#include "text/console.h"

// An output file of a run, with the path it was begun for.
struct LineFile {
  std::string path;
  OutputFile* file = nullptr;
};

// Prints "erstelle Datei: PATH", then commits the lines written into
// `file` (begun for `path`) in place of the earlier file. When the file
// could not be begun, a write into it failed, or the commit fails, the
// earlier file keeps its content, the failure is reported on standard
// error, followed by the system's reason where it gave one, and false is
// returned.
bool commit_and_report_line_file(const std::string& path, OutputFile& file, const Console& console);

// The turns of the files of one run, such as the node-line file and the
// routing file, which come from one run. Each is announced and completed
// (written whole, on the disk, closed) in its turn, a failure reported as
// commit_and_report_line_file reports it. Only when all are complete do they take
// their places, one after another, with the stops from outside held back
// until the last is in place; a failed rename leaves the files after it
// out too. Each file kept out so, though complete, is reported as not
// replaced, with the file that failed as the reason. Last the directories
// are flushed: a failure there is a write failure of that file, which is
// in its place all the same. True when every file is in place and
// flushed.
bool commit_and_report_line_files(const std::vector<LineFile>& files, const Console& console);
