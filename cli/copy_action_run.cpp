/*
 * Applies the chosen action to one set after another and keeps the totals. For each set ActOnSet
 * chooses the file that stays, then either lists every other file (dry run) or calls ActOnCopy and
 * reports the outcome before going on. A stop or a failed output is remembered in totals_, so
 * later calls return false without acting. Begin comes before the first set and Flush after the
 * last; Summary turns the totals into one sentence.
 */
#include "copy_action_run.h"

#include "file_size_text.h"

namespace zwil::cli {
namespace {

std::string Files(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

// "12288 bytes (12.0 KB)"; below 1 KB the exact number alone.
std::string Bytes(std::uint64_t bytes) {
  std::string text = std::to_string(bytes) + " bytes";
  char brief[32];
  if (bytes >= 1024 && ShortSizeText(bytes, brief, sizeof brief)) {
    text += std::string(" (") + brief + ")";
  }
  return text;
}

// A name of the kept file itself (a hard link met under another path): not a copy.
bool IsKeptFile(const SetFile& kept, const SetFile& file) {
  // Inode 0 stands for an identity that was not read, and two such files must not be taken for
  // one.
  return file.inode != 0 && file.device == kept.device && file.inode == kept.inode;
}

}  // namespace

CopyActionRun::CopyActionRun(const Options& options, std::ostream& out, std::ostream& err,
                             const std::atomic<bool>& stop, CopyActionCalls calls)
    : options_(options),
      out_(out),
      err_(err),
      stop_(stop),
      calls_(std::move(calls)),
      listing_(out, options.output, options.details, true, CurrentUtcOffsetSeconds()) {}

void CopyActionRun::Begin() {
  if (options_.dryRun) listing_.Begin();
}

void CopyActionRun::Flush() {
  if (options_.dryRun) listing_.Flush();
  out_.flush();
}

bool CopyActionRun::ActOnSet(const Group& set) {
  if (stop_.load()) totals_.stopped = true;
  if (!out_) totals_.outputFailed = true;
  if (totals_.stopped || totals_.outputFailed) return false;
  const KeepChoice choice = ChooseKept(set, options_.keep);
  if (choice.leftAlone) {
    ++totals_.setsLeftAlone;
    err_ << "zwil-cli: set " << set.front().set << " left alone: none of its files is under "
         << EscapedText(options_.keep.directory) << " (" << EscapedText(FullPath(set.front()))
         << ")\n";
    // A set left alone is no failure: true lets the caller go on with the next set.
    return true;
  }
  // A copy: a link moves the kept file's change time, which the next copy's check needs.
  SetFile kept = set[choice.kept];
  for (const std::size_t index : choice.actedOn) {
    const SetFile& copy = set[index];
    // Acting on such a name would free no space, so it gets its own total and counts neither as
    // done nor as refused.
    if (IsKeptFile(kept, copy)) {
      ++totals_.sameFile;
      continue;
    }
    if (options_.dryRun) {
      listing_.WriteFile(copy);
      // A dry run counts as if the action had succeeded, so its summary gives the files and bytes
      // to expect when nothing is refused.
      ++totals_.done;
      CountFreed(copy);
      continue;
    }
    // Asked again before each file, never in the middle of one: a file already begun is finished,
    // counted and reported.
    if (stop_.load()) {
      totals_.stopped = true;
      return false;
    }
    const ActionOutcome outcome = ActOnCopy(options_.action, kept, copy, calls_);
    if (outcome.code == ZWIL_OK) {
      ++totals_.done;
      CountFreed(copy);
    } else {
      ++totals_.refused;
    }
    Report(kept, copy, outcome);
    // No file is acted on once its report could not be written.
    out_.flush();
    if (!out_) {
      totals_.outputFailed = true;
      return false;
    }
  }
  return true;
}

void CopyActionRun::CountFreed(const SetFile& copy) {
  const auto size = static_cast<std::uint64_t>(copy.size);
  // A file of one name, or one whose identity was not read, frees its bytes at once.
  if (copy.inode == 0 || copy.linkCount <= 1) {
    totals_.bytesFreed += size;
    return;
  }
  // Otherwise its bytes go with its last name; shared blocks are freed once per file.
  const std::uint32_t names = options_.action == CopyAction::Reflink ? 1 : copy.linkCount;
  // Counts the names handled per device and inode, and adds the size once, when the count reaches
  // the target. Deleting a file with linkCount 3 adds nothing for the first two names and the full
  // size for the third; if one name lies outside the set, nothing is added. For a reflink the
  // target is 1, so the first name adds the size and later ones do not match.
  if (++namesRemoved_[{copy.device, copy.inode}] == names) totals_.bytesFreed += size;
}

void CopyActionRun::Report(const SetFile& kept, const SetFile& copy,
                           const ActionOutcome& outcome) {
  const bool done = outcome.code == ZWIL_OK;
  const std::string result = done ? DoneText(options_.action) : NotDoneText(options_.action);
  std::string line;
  // The command line admits only the plain and JSON forms for a real action, so the other branch
  // is the plain one.
  if (options_.output == OutputForm::Json) {
    line = "{\"set\":" + std::to_string(copy.set) + ",\"path\":" + JsonString(FullPath(copy)) +
           ",\"kept\":" + JsonString(FullPath(kept)) + ",\"result\":" + JsonString(result);
    if (!done) line += ",\"reason\":" + JsonString(RefusalReason(options_.action, outcome));
    line += "}\n";
  } else {
    line = EscapedText(FullPath(copy)) + "\t" + result;
    if (!done) line += "\t" + RefusalReason(options_.action, outcome);
    line += "\n";
  }
  out_ << line;
}

// One file of 12288 bytes deleted and none refused reads "1 file deleted, 0 not deleted; 12288
// bytes (12.0 KB) freed". Trashed bytes are worded differently, as they still take up space.
std::string CopyActionRun::Summary() const {
  const bool trash = options_.action == CopyAction::Trash;
  std::string text;
  if (options_.dryRun) {
    text = "dry run: " + Files(totals_.done) + " would be " + DoneText(options_.action) + "; " +
           Bytes(totals_.bytesFreed) + (trash ? " would go to the trash" : " would be freed") +
           "; nothing was changed";
  } else {
    text = Files(totals_.done) + " " + DoneText(options_.action) + ", " +
           std::to_string(totals_.refused) + " " + NotDoneText(options_.action) + "; " +
           Bytes(totals_.bytesFreed) + (trash ? " in the trash until it is emptied" : " freed");
  }
  if (totals_.sameFile > 0) {
    text += "; " + std::to_string(totals_.sameFile) +
            (totals_.sameFile == 1 ? " name" : " names") +
            " of a kept file (hard links) left as they are";
  }
  if (totals_.setsLeftAlone > 0) {
    text += "; " + std::to_string(totals_.setsLeftAlone) +
            (totals_.setsLeftAlone == 1 ? " set" : " sets") + " left alone";
  }
  return text;
}

}  // namespace zwil::cli
