#include "engine_results.h"

#include <algorithm>
#include <new>
#include <vector>

#include "record_texts.h"
#include "zwilscan.h"

namespace zwil {

void LoadEngineResults(ResultRecords& records) {
  records = ResultRecords();
  const std::int32_t count = std::max(zwil_record_count(), 0);
  ResultRecords loaded;
  loaded.SetUtcOffset(CurrentUtcOffsetSeconds());
  loaded.Reserve(static_cast<std::size_t>(count));
  std::vector<char> texts(4096);
  for (std::int32_t i = 0; i < count; ++i) {
    ZwilRecord record{};
    record.StructSize = sizeof record;
    std::int32_t result =
        zwil_record_get(i, &record, texts.data(), static_cast<std::uint32_t>(texts.size()));
    if (result == ZWIL_E_SPACE) {
      texts.resize(std::size_t{record.NameLength} + record.FoldedNameLength +
                   record.DirectoryLength + 3);
      result = zwil_record_get(i, &record, texts.data(), static_cast<std::uint32_t>(texts.size()));
    }
    if (result != ZWIL_OK) continue;
    ResultFile file;
    file.name = std::string_view(texts.data(), record.NameLength);
    file.directory = std::string_view(
        texts.data() + record.NameLength + record.FoldedNameLength + 2, record.DirectoryLength);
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
