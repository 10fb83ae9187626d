/*
 * Decides the code page for a project's title and map names. projectTexts gathers the texts in the
 * order they count, and codePageOfTexts takes the user's choice, else the detected page, else the
 * system's. namesLacking decides whether the backup and other copies add their names.
 */
#include "core/project/project_code_page.h"

#include "core/project/project_reading.h"
#include "core/text/code_page_detection.h"
#include "core/tree/tree_file.h"

namespace {

void addNames(std::vector<std::string_view>& texts, const TreeRecord& record) {
  for (const TreeNode& node : record.nodes) texts.push_back(node.name());
  for (const TreeNode& node : record.cutNodes) texts.push_back(node.name());
}

// Whether a tree's own names leave something to learn from the other files:
// the rescue then takes names from them.
bool namesLacking(const TreeFile& file) {
  // True when the tree was not read whole, holds damage, or treeFileKnowsMore says no; any one of
  // these is enough to widen the texts.
  return file.state != WHOLE_FILE_READ || !file.record.damage.empty() || !treeFileKnowsMore(file);
}

}  // namespace

ProjectCodePage codePageOfTexts(const std::vector<std::string_view>& texts, CodePage chosen, CodePage system) {
  ProjectCodePage result;
  // Set over every text before the choice is checked, so it holds even when a chosen page returns
  // early.
  for (const std::string_view text : texts) result.beyondAscii = result.beyondAscii || !isAsciiText(text);
  if (isKnownCodePage(chosen)) {
    result.codePage = chosen;
    result.source = CODE_PAGE_CHOSEN;
    return result;
  }
  // A system page outside the known ones falls back to Windows-1252 as detection's default.
  const CodePageDetection detection =
      detectCodePage(texts, isKnownCodePage(system) ? system : CODE_PAGE_WINDOWS_1252);
  result.codePage = detection.codePage;
  result.source = detection.detected ? CODE_PAGE_DETECTED : CODE_PAGE_FROM_SYSTEM;
  return result;
}

std::vector<std::string_view> projectTexts(const ProjectReading& reading) {
  std::vector<std::string_view> texts = {reading.title};
  if (!reading.copyPath.empty()) addNames(texts, reading.copy.record);
  addNames(texts, reading.current.record);
  // Backup and copy names join only when the current tree's own names fall short; otherwise names
  // found there never count.
  if (namesLacking(reading.current)) {
    addNames(texts, reading.backup.record);
    for (const TreeCopy& copy : reading.treeCopies.copies) addNames(texts, copy.file.record);
  }
  return texts;
}

ProjectCodePage projectCodePage(const ProjectReading& reading) {
  return codePageOfTexts(projectTexts(reading), chosenCodePage(), systemCodePage());
}

ProjectCodePage projectCodePage(const std::string& title, const TreeFile& current, const TreeFile& backup) {
  std::vector<std::string_view> texts = {title};
  addNames(texts, current.record);
  if (namesLacking(current)) addNames(texts, backup.record);
  return codePageOfTexts(texts, chosenCodePage(), systemCodePage());
}
