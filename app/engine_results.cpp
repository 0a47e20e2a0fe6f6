/*
 * Copies the engine's records one by one into a fresh ResultRecords and hands it to the caller
 * only once it is complete.
 */
#include "engine_results.h"

#include "record_reader.h"
#include "record_texts.h"
#include "zwilscan.h"

namespace zwil {

void LoadEngineResults(ResultRecords& records) {
  // Emptied before anything is read, so that an exception further down leaves neither old nor
  // half-loaded records with the caller.
  records = ResultRecords();
  results::RecordReader reader(zwil_record_count, zwil_records_get);
  ResultRecords loaded;
  loaded.SetUtcOffset(CurrentUtcOffsetSeconds());
  loaded.Reserve(static_cast<std::size_t>(reader.Total()));
  results::RecordView view;
  while (reader.Next(view)) {
    const ZwilRecord& record = *view.record;
    ResultFile file;
    file.name = view.name;
    file.directory = view.directory;
    file.set_number = record.SetNumber;
    file.size = record.Size;
    file.creation_time = record.CreationTime;
    file.last_write_time = record.LastWriteTime;
    file.last_access_time = record.LastAccessTime;
    loaded.Append(file);
  }
  loaded.FinishLoading();
  records = std::move(loaded);
}

}  // namespace zwil
