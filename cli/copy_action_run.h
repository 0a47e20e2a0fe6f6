// zwil-cli acting on the proved sets of a search: a keep rule chooses the file of each set that
// stays, and an action is applied to the others, or, in a dry run, they are listed.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <ostream>
#include <utility>

#include "command_line.h"
#include "copy_action.h"
#include "keep_rule.h"
#include "output_format.h"

namespace zwil::cli {

struct ActionTotals {
  std::uint64_t done = 0;           // files acted on
  std::uint64_t refused = 0;        // files the action was refused for
  std::uint64_t sameFile = 0;       // names of a kept file (hard links), left as they are
  std::uint64_t setsLeftAlone = 0;  // sets with no file below the keep rule's directory
  std::uint64_t bytesFreed = 0;     // in the trash: bytes moved there
  bool stopped = false;             // a stop came before every set was done
  bool outputFailed = false;        // the report could not be written; acting stopped
};

class CopyActionRun {
 public:
  // `options` gives the action, the keep rule, the dry run and the output form. The report
  // (or the dry run's listing) goes to `out`, what was left alone to `err`. Before each file
  // `stop` is looked at: once it is true no further file is acted on.
  CopyActionRun(const Options& options, std::ostream& out, std::ostream& err,
                const std::atomic<bool>& stop, CopyActionCalls calls = CopyActionCalls::Engine());

  // Starts the output (the CSV header of a dry run).
  void Begin();
  // Acts on the copies of one set; false once acting has stopped.
  bool ActOnSet(const Group& set);
  // Writes what is still held back of the output.
  void Flush();
  const ActionTotals& Totals() const { return totals_; }

  // The summary line: how many files were acted on (or would be) and the bytes freed, exact
  // and short ("3 files deleted, 1 not deleted; 12288 bytes (12.0 KB) freed").
  std::string Summary() const;

 private:
  void Report(const SetFile& kept, const SetFile& copy, const ActionOutcome& outcome);
  void CountFreed(const SetFile& copy);

  const Options& options_;
  std::ostream& out_;
  std::ostream& err_;
  const std::atomic<bool>& stop_;
  CopyActionCalls calls_;
  GroupWriter listing_;  // the dry run's
  ActionTotals totals_;
  // Names removed so far of each file (device, inode) with more than one: its bytes are freed
  // with the last.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint32_t> namesRemoved_;
};

}  // namespace zwil::cli
