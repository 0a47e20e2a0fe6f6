/*
 * Converts duplicates from the engine's records, or from fixed-size ones, into compact result
 * records. Both ways append the files first and call FinishLoading once at the end, before the
 * result is handed over.
 */
#include "engine_results.h"

#include <vector>

#include "fixed_field.h"
#include "record_reader.h"
#include "record_texts.h"
#include "zwilscan.h"

namespace zwil {

void LoadEngineResults(ResultRecords& records, results::SpaceTally* space) {
  // The old results are released before the new ones are built, so both need not fit in memory
  // together. Loading into a local object keeps a half-filled result from reaching the caller if
  // an allocation throws.
  records = ResultRecords();
  results::RecordReader reader(zwil_record_count, zwil_records_get);
  ResultRecords loaded;
  loaded.SetUtcOffset(CurrentUtcOffsetSeconds());
  loaded.Reserve(static_cast<std::size_t>(reader.Total()));
  std::vector<results::RecordView> views;
  std::vector<ResultFile> files;
  while (reader.NextBatch(views)) {
    // Both vectors are reused from batch to batch; clearing this one keeps its capacity.
    files.clear();
    for (const results::RecordView& view : views) {
      const ZwilRecord& record = *view.record;
      ResultFile& file = files.emplace_back();
      file.name = view.name;
      file.directory = view.directory;
      file.set_number = record.SetNumber;
      file.size = record.Size;
      file.creation_time = record.CreationTime;
      file.last_write_time = record.LastWriteTime;
      file.last_access_time = record.LastAccessTime;
      file.device = record.Device;
      file.inode = record.Inode;
      file.change_time = record.ChangeTime;
      if (space != nullptr) space->Add(record.SetNumber, record.Size, record.Device, record.Inode);
    }
    loaded.Append(files);
  }
  loaded.FinishLoading();
  records = std::move(loaded);
}

std::vector<results::SearchProblem> ReadEngineSearchProblems() {
  return results::ReadSearchProblems(zwil_problem_count, zwil_problem_get);
}

ResultRecords RecordsOfFixedFiles(const std::vector<DuplicatedFileInfo>& records) {
  ResultRecords compact;
  compact.Reserve(records.size());
  std::uint32_t set = 0;
  const DuplicatedFileInfo* previous = nullptr;
  for (const DuplicatedFileInfo& record : records) {
    // Only neighbours are compared, so equal records must be adjacent to share a set. Names a, a,
    // b, a of equal size get the numbers 1, 1, 2, 3.
    const bool same_set =
        previous != nullptr && FieldView(previous->FoldedName) == FieldView(record.FoldedName) &&
        previous->SizeLow == record.SizeLow && previous->SizeHigh == record.SizeHigh;
    if (!same_set) ++set;
    previous = &record;
    ResultFile file;
    file.name = FieldView(record.FileName);
    file.directory = FieldView(record.Directory);
    file.set_number = set;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    file.size = static_cast<std::int64_t>((std::uint64_t{record.SizeHigh} << 32) | record.SizeLow);
    compact.Append(file);
  }
  compact.FinishLoading();
  return compact;
}

}  // namespace zwil
