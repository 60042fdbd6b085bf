// Listing mode: the four report lines, then the binkd configuration as
// read, without the lines that hold a semicolon or a percent sign, and
// with its passwords masked; the messages for a file that cannot be
// opened or read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "output/mailer_listing.h"
#include "support/capture_console.h"
#include "support/temp_dir.h"

namespace {

using test_support::TempDir;
using test_support::write_file;

Settings listing_settings(const std::string& binkdconf) {
  Settings settings;
  settings.nodescan = "nodescan";
  settings.binkdconf = binkdconf;
  settings.work_binkdconf = 1;
  return settings;
}

ScanCounts scan_counts() {
  ScanCounts counts;
  counts.total_entries = 1234;
  counts.flagged_entries = 56;
  return counts;
}

std::string report(const std::string& path) {
  return "Nodes gesamt: 1234\n"
         "Nodes mit Flag nodescan: 56\n"
         "work_binkdconf: 1\n"
         "path binkdconf: " +
         path + "\n";
}

TEST(MailerListing, ReportThenTheLinesThatAreNotHidden) {
  TempDir dir;
  const std::string path = dir.file("binkd.cfg");
  write_file(path,
             "# binkd configuration\r\n"
             "domain fidonet /var/spool/ftn/outb 2\r\n"
             "address 2:5047/999@fidonet\n"
             "include /etc/binkd/nodes.inc ; made by the nodelist run\n"
             ";log /var/log/binkd/binkd.log\n"
             "limit-rate 50%\n"
             "  # an indented remark\n"
             "node 2:5047/888 - password\n"
             "node 2:5047/999 hostname;* password i\n"
             "node 2:999/123@fidonet bbs.host.example - # jane_doe\n"
             "proxy 192.0.2.3:3128/user/secret\n"
             "\n"
             "sysop Jane Doe");
  CaptureConsole capture;
  EXPECT_TRUE(list_mailer_config(listing_settings(path), scan_counts(), capture.console()));
  EXPECT_EQ(capture.out, report(path) +
                             "# binkd configuration\n"
                             "domain fidonet /var/spool/ftn/outb 2\n"
                             "address 2:5047/999@fidonet\n"
                             "  # an indented remark\n"
                             "node 2:5047/888 - ********\n"
                             "node 2:999/123@fidonet bbs.host.example - # jane_doe\n"
                             "proxy 192.0.2.3:3128/user/********\n"
                             "\n"
                             "sysop Jane Doe");
  EXPECT_EQ(capture.err, "");
}

TEST(MailerListing, NodescanTextAsGiven) {
  TempDir dir;
  const std::string path = dir.file("binkd.cfg");
  write_file(path, "");
  Settings settings = listing_settings(path);
  settings.nodescan = "";
  CaptureConsole capture;
  EXPECT_TRUE(list_mailer_config(settings, scan_counts(), capture.console()));
  EXPECT_EQ(
      capture.out,
      "Nodes gesamt: 1234\nNodes mit Flag : 56\nwork_binkdconf: 1\npath binkdconf: " + path + "\n");
}

// A line of 300 characters arrives as a piece of 254 and one of 46 plus
// the line feed; each piece is shown or hidden by itself.
TEST(MailerListing, LongLineIsJudgedPieceByPiece) {
  const std::string plain = "# " + std::string(298, 'a');
  const std::string mark_in_second = std::string(260, 'x') + ";" + std::string(39, 'y');
  const std::string mark_in_first = std::string(10, 'p') + "%" + std::string(289, 'q');
  ASSERT_EQ(plain.size(), 300U);
  ASSERT_EQ(mark_in_second.size(), 300U);
  ASSERT_EQ(mark_in_first.size(), 300U);

  TempDir dir;
  const std::string path = dir.file("binkd.cfg");
  write_file(path, plain + "\n" + mark_in_second + "\n" + mark_in_first + "\n" + "end\n");
  CaptureConsole capture;
  EXPECT_TRUE(list_mailer_config(listing_settings(path), scan_counts(), capture.console()));
  EXPECT_EQ(capture.out, report(path) + plain + "\n" + std::string(254, 'x') +
                             std::string(46, 'q') + "\n" + "end\n");
}

TEST(MailerListing, PasswordOfALongLineStaysHiddenInEveryPiece) {
  // The secret stands beyond the first 254 characters, or across the cut.
  const std::string command = "\"" + std::string(240, 'c') + "\"";
  const std::string beyond = "node 2:5047/1 -pipe " + command + " host.example TopSecret\n";
  const std::string across =
      "node 2:5047/2 -pipe \"" + std::string(200, 'c') + "\" host.example TopSecretAcrossTheCut\n";
  ASSERT_GT(beyond.find("TopSecret"), 254U);
  ASSERT_LT(across.find("TopSecret"), 254U);
  ASSERT_GT(across.find("TopSecret") + 21, 254U);

  TempDir dir;
  const std::string path = dir.file("binkd.cfg");
  write_file(path, beyond + across);
  CaptureConsole capture;
  EXPECT_TRUE(list_mailer_config(listing_settings(path), scan_counts(), capture.console()));
  const std::string masked_beyond = "node 2:5047/1 -pipe " + command + " host.example ********\n";
  const std::string masked_across =
      "node 2:5047/2 -pipe \"" + std::string(200, 'c') + "\" host.example ********\n";
  EXPECT_EQ(capture.out, report(path) + masked_beyond + masked_across);
}

// binkd reads the file's bytes: a lone carriage return parts two words,
// though the listing shows the line without it; an end-of-file mark is a
// byte of its word; the text of a line ends at a NUL, and the listing's
// line with it (its line feed too), while binkd's next line begins after
// the line feed. binkd's parts of 1024 bytes are counted in the file's
// bytes, dropped carriage returns and the bytes the listing leaves out
// after a NUL among them.
TEST(MailerListing, PasswordsAreFoundInTheBytesAsBinkdReadsThem) {
  const std::string nul(1, '\0');
  // The NUL (byte 1020) hides the rest of its piece of 254 characters, up
  // to byte 1270, where binkd's second part begins (byte 1024) with a node
  // line whose password the listing shows in its next piece.
  const std::string before_nul = "#" + std::string(1018, 'x') + "\r";
  const std::string hidden_start = "node 2:1/9 " + std::string(260, 'h');
  ASSERT_EQ(before_nul.size(), 1020U);
  TempDir dir;
  const std::string path = dir.file("binkd.cfg");
  write_file(path, "node 2:1/1 host\rLoneCrPw i\r\n" +                          //
                       std::string("node 2:1/2 host NulPw") + nul + "tail\n" +  //
                       "node 2:1/3 host Eof\x1aPw\n" +                          //
                       before_nul + nul + "abc" + hidden_start + " HiddenStartPw\n");
  CaptureConsole capture;
  EXPECT_TRUE(list_mailer_config(listing_settings(path), scan_counts(), capture.console()));
  EXPECT_EQ(capture.out, report(path) + "node 2:1/1 host******** i\n" + "node 2:1/2 host ********" +
                             "node 2:1/3 host ********\n" + std::string(before_nul, 0, 1019) +
                             std::string(hidden_start, 1271 - 1024) + " ********\n");
}

TEST(MailerListing, FileThatCannotBeOpened) {
  TempDir dir;
  const std::string path = dir.file("missing") + "/binkd.cfg";
  CaptureConsole capture;
  EXPECT_FALSE(list_mailer_config(listing_settings(path), scan_counts(), capture.console()));
  EXPECT_EQ(capture.out, report(path) + "FEHLER: Fehler beim Oeffnen von " + path + "\n" + path +
                             " konnte nicht gefunden werden");
  // The system's reason goes to standard error.
  EXPECT_EQ(capture.err.rfind("Grund: ", 0), 0u) << capture.err;
  EXPECT_EQ(capture.err.find('\n'), capture.err.size() - 1) << capture.err;
#ifndef _WIN32
  EXPECT_EQ(capture.err, "Grund: No such file or directory\n");
#endif
}

TEST(MailerListing, EmptyPathCannotBeOpened) {
  CaptureConsole capture;
  EXPECT_FALSE(list_mailer_config(listing_settings(""), scan_counts(), capture.console()));
  EXPECT_EQ(capture.out,
            report("") + "FEHLER: Fehler beim Oeffnen von \n konnte nicht gefunden werden");
}

#ifndef _WIN32
// On POSIX a directory opens for reading, and the first read fails.
TEST(MailerListing, ReadErrorIsReported) {
  TempDir dir;
  const std::string path = dir.file("binkd.cfg");
  std::filesystem::create_directory(path);
  CaptureConsole capture;
  EXPECT_FALSE(list_mailer_config(listing_settings(path), scan_counts(), capture.console()));
  EXPECT_EQ(capture.out, report(path) + "Fehler beim Lesen\n");
  EXPECT_EQ(capture.err, "Grund: Is a directory\n");
}
#endif

}  // namespace
