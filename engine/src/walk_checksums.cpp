/*
 * Gives an entry its checksum from the first source that applies: the rule for empty files, the
 * replacement function, or the calculator. Each branch of Compute leads to the same closing steps,
 * which set the failure mark and, for a failed file, count it and record its problem. Fail reaches
 * the same marked state directly, but records no problem.
 */
#include "walk_checksums.h"

#include <cerrno>
#include <new>
#include <thread>

#include "descriptor_retry.h"

namespace zwil {

WalkChecksums::WalkChecksums(const std::atomic<bool>& stop, ProblemList& problems)
    : stop_(stop), problems_(problems), crc_(new (std::nothrow) CCRC32()) {}

void WalkChecksums::Compute(FileEntry& entry, const char* fullPath) {
  ++counts_.Computed;
  ChecksumOutcome outcome;
  if (entry.Size == 0) {
    // An empty file's checksum is 0, without opening it.
    entry.Crc = 0;
  } else if (replacement_) {
    if (!replacement_(fullPath, entry.Crc)) outcome.Failure = ChecksumFailure::Unreadable;
  } else if (crc_) {
    entry.Crc = crc_->file_crc(fullPath, entry.Size, &stop_, outcome);
    // The stop flag is looked at before each pause, so a stop never begins another one.
    for (const auto pause : kDescriptorRetryPauses) {
      if (!IsOutOfDescriptors(outcome.Error) || stop_.load()) break;
      std::this_thread::sleep_for(pause);
      entry.Crc = crc_->file_crc(fullPath, entry.Size, &stop_, outcome);
    }
  } else {
    outcome = {ChecksumFailure::Unreadable, ENOMEM};
  }
  entry.ChecksumFailed = outcome.Failure != ChecksumFailure::None;
  if (!entry.ChecksumFailed) return;
  ++counts_.Failed;
  // Overwrites whatever a failed source left in Crc.
  entry.Crc = CCRC32::kFailure;
  if (outcome.Failure == ChecksumFailure::Changed) {
    problems_.Add(ProblemKind::FileChanged, 0, fullPath);
  } else if (outcome.Failure == ChecksumFailure::Unreadable) {
    problems_.Add(ProblemKind::ReadContents, outcome.Error, fullPath);
  }
}

void WalkChecksums::Fail(FileEntry& entry) {
  ++counts_.Computed;
  ++counts_.Failed;
  entry.Crc = CCRC32::kFailure;
  entry.ChecksumFailed = true;
}

std::string WalkChecksums::DebugLine() const {
  return "zwilscan::Checksum: " + std::to_string(counts_.Computed) + " computed, " +
         std::to_string(counts_.Failed) + " failed";
}

}  // namespace zwil
