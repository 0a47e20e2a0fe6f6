// Replacing the marked copies by the file their set keeps. Unlike the file actions, nothing
// leaves the list: each path still names a file afterwards, the same bytes as before.
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>

#include "APPDEF.h"
#include "platform/joined_path.h"
#include "results_session.h"
#include "search_controller.h"

namespace zwil {

IdentifiedFile ResultsSession::RecordFile(std::size_t record) const {
  return {{std::string(records_.Name(record)), std::string(records_.Directory(record))},
          records_.Identity(record)};
}

void ResultsSession::RefreshIdentity(std::size_t record, CopyLinker& linker) {
  // A link or shared blocks change a file's status time, and the next action on it checks that
  // time. The new one is taken only when nothing else tells of another file or other bytes;
  // otherwise the old one stays, and the next action on the file finds it changed.
  const ZwilFileIdentity known = records_.Identity(record);
  const auto now = linker.ReadIdentity(RecordFile(record).file);
  if (now && now->Device == known.Device && now->Inode == known.Inode &&
      now->Size == known.Size && now->LastWriteTime == known.LastWriteTime) {
    records_.SetIdentity(record, *now);
  }
}

LinkActionOutcome ResultsSession::RunLinkAction(LinkKind kind, const LinkActionHooks& hooks) {
  LinkActionOutcome outcome;
  // The records that marked rows show; a record no row shows counts as unmarked.
  std::vector<bool> marked(static_cast<std::size_t>(result_count_), false);
  for (int row = 0; row < rows_.ShownCount(); ++row) {
    const std::int32_t record = RowRecordIndex(row);
    if (IsRowMarked(row) && record >= 0 && record < result_count_)
      marked[static_cast<std::size_t>(record)] = true;
  }
  // Per set: the record it keeps, and whether all its records are marked.
  struct Kept {
    std::size_t record = 0;
    bool all_marked = true;
  };
  std::unordered_map<std::uint32_t, Kept> kept;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const auto [entry, first] = kept.try_emplace(records_.SetNumber(i), Kept{i, true});
    if (!marked[i] && entry->second.all_marked) entry->second = {i, false};
  }
  std::vector<ListedSet> all_marked;
  for (int row = 0; row < rows_.ShownCount(); ++row) {
    const std::int32_t record = RowRecordIndex(row);
    if (!IsRowMarked(row) || record < 0) continue;
    const std::uint32_t set = records_.SetNumber(static_cast<std::size_t>(record));
    Kept& entry = kept.at(set);
    if (!entry.all_marked || entry.record != static_cast<std::size_t>(record)) continue;
    all_marked.push_back({set, std::string(records_.Name(entry.record))});
  }
  if (!AskAboutSets(all_marked, hooks.all_marked)) {
    outcome.cancelled = true;
    return outcome;
  }

  CopyLinker& linker = *hooks.linker;
  std::optional<std::int32_t> answer;  // the last answer of this run
  for (int row = 0; row < rows_.ShownCount(); ++row) {
    const std::int32_t shown = RowRecordIndex(row);
    if (!IsRowMarked(row) || shown < 0) continue;
    const auto record = static_cast<std::size_t>(shown);
    const std::size_t keep = kept.at(records_.SetNumber(record)).record;
    if (keep == record) continue;  // the file the others of its set are replaced by
    const IdentifiedFile copy = RecordFile(record);
    if (answer != kAnswerYesToAll) answer = hooks.confirm(copy.file, RecordFile(keep).file);
    if (answer == kAnswerCancel) break;
    if (answer != kAnswerYes && answer != kAnswerYesToAll) continue;
    const LinkResult result = linker.Link(kind, RecordFile(keep), copy);
    if (!result.Done()) {
      outcome.failures.push_back({copy.file, result});
      continue;
    }
    ++outcome.replaced;
    RefreshIdentity(keep, linker);
    if (kind == LinkKind::HardLink) {
      records_.SetIdentity(record, records_.Identity(keep));
    } else {
      RefreshIdentity(record, linker);
    }
  }
  ClearRowMarks();
  return outcome;
}

namespace {

std::string RefusalText(LinkKind kind, const LinkResult& result) {
  switch (result.code) {
    case ZWIL_E_CHANGED:
      return APPDEF::RefusedChanged;
    case ZWIL_E_CROSS_DEVICE:
      return APPDEF::RefusedCrossDevice;
    case ZWIL_E_UNSUPPORTED:
      return kind == LinkKind::HardLink ? APPDEF::RefusedNoHardLinks : APPDEF::RefusedNoSharing;
    case ZWIL_E_DIFFERS:
      return APPDEF::RefusedDiffers;
    case ZWIL_E_SYSTEM:
      return FillPlaceholders(APPDEF::RefusedSystem,
                              std::generic_category().message(result.error), {});
    default:
      return FillPlaceholders(APPDEF::RefusedOther, std::to_string(result.code), {});
  }
}

}  // namespace

std::string LinkFailuresText(LinkKind kind, const std::vector<LinkFailure>& failures) {
  constexpr std::size_t kNamed = 10;
  std::string text =
      kind == LinkKind::HardLink ? APPDEF::LinkFailedHead : APPDEF::ShareFailedHead;
  for (std::size_t i = 0; i < failures.size() && i < kNamed; ++i) {
    const FileRef& file = failures[i].file;
    text += '\n';
    text += FillPlaceholders(APPDEF::FailedFileLine,
                             platform::JoinedPath(file.directory, file.name),
                             RefusalText(kind, failures[i].result));
  }
  if (failures.size() > kNamed) {
    text += '\n';
    text += FillPlaceholders(APPDEF::MoreFailedFiles, std::to_string(failures.size() - kNamed), {});
  }
  return text;
}

}  // namespace zwil
