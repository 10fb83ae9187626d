#include "report/tree_view.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "report/readable_text.h"
#include "report/translation.h"
#include "core/rescue/number_index.h"
#include "core/tree/map_tree_reader.h"
#include "core/writing/outcome_texts.h"

namespace {

// A translated text "{1} ... {2} ..." cut at its two places, so a line is put
// together by appending: a tree of thousands of lines costs no formatting per line.
struct TwoPlaceText {
  std::string format;
  std::string before;
  std::string between;
  std::string after;     // with the line's end
  bool inOrder = false;  // {1} comes before {2}, each once: the three pieces hold
  explicit TwoPlaceText(const char* spanish) : format(translated(spanish)) {
    const std::size_t first = format.find("{1}");
    const std::size_t second = format.find("{2}");
    inOrder = first != std::string::npos && second != std::string::npos && first < second &&
              format.find("{1}", first + 1) == std::string::npos && format.find("{2}", second + 1) == std::string::npos;
    if (!inOrder) return;
    before = format.substr(0, first);
    between = format.substr(first + 3, second - first - 3);
    after = format.substr(second + 3) + "\n";
  }
};

// "Map0007" at the end of `text`: the number in at least four digits.
void appendMapName(std::string& text, std::uint32_t number) {
  char digits[16];
  std::size_t size = 0;
  do {
    digits[size++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  text += "Map";
  for (std::size_t i = size; i < 4; ++i) text += '0';
  while (size > 0) text += digits[--size];
}

// The words of a line, translated once for a whole tree, and the code page its names are read in.
struct Labels {
  explicit Labels(const ProjectCodePage& names) : codePage(names) {}
  ProjectCodePage codePage;
  std::string noName = translated(N_("(sin nombre)"));
  TwoPlaceText area{N_("{1} (área {2})")};
  TwoPlaceText map{N_("{1} ({2})")};
};

void appendNameShown(std::string& text, const std::string& name, const Labels& labels) {
  if (name.empty()) {
    text += labels.noName;
  } else {
    appendProjectText(text, name, labels.codePage);
  }
}

// "Casa (Map0002)", "Map0002" when the name is the number's, "Plaza (área 3)", at the end of `text`.
void appendLabel(std::string& text, std::uint32_t number, const std::string& name, bool area, bool plain,
                 const Labels& labels) {
  if (number == 0) {
    appendNameShown(text, name, labels);
    return;
  }
  if (plain && !area) {
    text += name;
    return;
  }
  const TwoPlaceText& form = area ? labels.area : labels.map;
  if (!form.inOrder) {
    std::string shown;
    appendNameShown(shown, name, labels);
    std::string second;
    if (area) {
      second = std::to_string(number);
    } else {
      appendMapName(second, number);
    }
    text += formatText(form.format, {shown, second});
    return;
  }
  text += form.before;
  appendNameShown(text, name, labels);
  text += form.between;
  if (area) {
    text += std::to_string(number);
  } else {
    appendMapName(text, number);
  }
  text.append(form.after, 0, form.after.size() - 1);
}

std::string nodeLabel(std::uint32_t number, const std::string& name, bool area, bool plain, const Labels& labels) {
  std::string text;
  appendLabel(text, number, name, area, plain, labels);
  return text;
}

}  // namespace

std::string droppedReason(const TreeLine& line) {
  return line.dropReason == DROP_AREA_MAP_GONE    ? tr("se quita: el mapa en que estaba ya no está")
         : line.dropReason == DROP_NUMBER_IN_TREE ? tr("se quita: otro mapa del árbol tiene su número")
                                                  : tr("se quita: {1}.lmu ya no está", mapName(line.number));
}

namespace {

std::string fateMark(const TreeLine& line, const Labels& labels) {
  std::vector<std::string> marks;
  switch (line.fate) {
    case FATE_NONE:
    case FATE_KEPT:
      break;
    case FATE_SALVAGED:
      marks.push_back(tr("nombre recuperado tras el daño"));
      break;
    case FATE_FROM_BACKUP:
      marks.push_back(tr("tomado de RPG_RT.lmt.bak"));
      break;
    case FATE_FROM_COPY:
      marks.push_back(tr("tomado de {1}", fileNameText(line.takenFrom, labels.codePage)));
      break;
    case FATE_ADDED:
      marks.push_back(tr("añadido: {1}.lmu no estaba en el árbol", mapName(line.number)));
      break;
    case FATE_NEW_ROOT:
      marks.push_back(tr("nuevo, con el título del proyecto"));
      break;
    case FATE_DROPPED:
      if (line.source == SOURCE_BACKUP) marks.push_back(tr("tomado de RPG_RT.lmt.bak"));
      marks.push_back(droppedReason(line));
      break;
  }
  if (line.nameCut) marks.push_back(tr("nombre cortado donde empezaba el daño"));
  if (line.movedFrom >= 0) {
    marks.push_back(line.movedFrom == 0
                        ? tr("cambia de sitio: estaba en el primer nivel")
                        : tr("cambia de sitio: estaba bajo {1}",
                             nodeLabel(static_cast<std::uint32_t>(line.movedFrom), line.movedFromName, false,
                                       isPlainName(line.movedFromName, static_cast<std::uint32_t>(line.movedFrom)), labels)));
  }
  if (marks.empty()) return "";
  std::string text = "  [";
  for (std::size_t i = 0; i < marks.size(); ++i) text += (i ? "; " : "") + marks[i];
  return text + "]";
}

// Whether every byte of `text` is ASCII.
bool isAscii(const std::string& text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  std::uint64_t any = 0;
  if (end - at >= 8) {
    for (; end - at > 8; at += 8) {  // eight bytes at a time
      std::uint64_t word;
      std::memcpy(&word, at, 8);
      any |= word;
    }
    std::uint64_t last;  // the last eight, some of them looked at already
    std::memcpy(&last, end - 8, 8);
    return ((any | last) & 0x8080808080808080ULL) == 0;
  }
  if (end - at >= 4) {
    std::uint32_t first;  // the first four and the last four
    std::uint32_t last;
    std::memcpy(&first, at, 4);
    std::memcpy(&last, end - 4, 4);
    return ((first | last) & 0x80808080U) == 0;
  }
  for (; at != end; ++at) any |= static_cast<unsigned char>(*at);
  return (any & 0x8080808080808080ULL) == 0;
}

// The drawing's text written straight into one buffer: a line makes room once,
// then copies its pieces, so no line costs a string of its own.
class TextBuffer {
 public:
  // One allocation for `expected` bytes; the room is opened a little at a time.
  TextBuffer(std::string& text, std::size_t expected) : text_(text), at_(text.size()) {
    text_.reserve(at_ + expected);
  }
  ~TextBuffer() { text_.resize(at_); }
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  // Room for at least `size` bytes at the end; done() says how far they were written.
  char* room(std::size_t size) {
    if (text_.size() - at_ < size) text_.resize(at_ + std::max<std::size_t>(size, ROOM_STEP));
    return text_.data() + at_;
  }
  void done(const char* end) { at_ = static_cast<std::size_t>(end - text_.data()); }
  void put(const std::string& piece) {
    char* to = room(piece.size());
    std::memcpy(to, piece.data(), piece.size());
    done(to + piece.size());
  }

 private:
  // Small enough for the C library to clear with a few vector stores.
  static constexpr std::size_t ROOM_STEP = 1024;
  std::string& text_;
  std::size_t at_;
};

char* copied(char* to, const std::string& piece) {
  const std::size_t size = piece.size();
  if (size <= 4) {  // " (", ")": not worth a call
    for (std::size_t i = 0; i < size; ++i) to[i] = piece[i];
  } else {
    std::memcpy(to, piece.data(), size);
  }
  return to + size;
}

// The line of a node whose label needs no translation's reordering and whose
// name is plain ASCII (nearly every line), straight into the buffer.
void putPlainLine(TextBuffer& out, const TreeLine& line, const Labels& labels) {
  const TwoPlaceText& form = line.area ? labels.area : labels.map;
  const bool bare = line.number == 0 || (line.plainName && !line.area);
  char* to = out.room(2 * line.depth + line.name.size() + form.before.size() + form.between.size() +
                      form.after.size() + 16);
  // The indent eight spaces at a time: the room holds the few written past it,
  // which the line's text then covers.
  const std::size_t indent = 2 * static_cast<std::size_t>(line.depth);
  for (std::size_t i = 0; i < indent; i += 8) std::memcpy(to + i, "        ", 8);
  to += indent;
  if (bare) {
    to = copied(to, line.name);
    *to++ = '\n';
  } else {
    to = copied(to, form.before);
    to = copied(to, line.name);
    to = copied(to, form.between);
    std::uint32_t rest = line.number;
    if (!line.area) {
      to[0] = 'M';
      to[1] = 'a';
      to[2] = 'p';
      to += 3;
    }
    if (!line.area && rest < 10000) {  // four digits, as map files are numbered
      static const char pairs[] =
          "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
          "8081828384858687888990919293949596979899";
      const std::uint32_t high = rest / 100;
      const std::uint32_t low = rest % 100;
      to[0] = pairs[2 * high];
      to[1] = pairs[2 * high + 1];
      to[2] = pairs[2 * low];
      to[3] = pairs[2 * low + 1];
      to += 4;
    } else {
      char digits[12];
      std::size_t size = 0;
      do {
        digits[size++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
      } while (rest != 0);
      for (std::size_t i = size; !line.area && i < 4; ++i) *to++ = '0';
      while (size > 0) *to++ = digits[--size];
    }
    to = copied(to, form.after);
  }
  out.done(to);
}

// What a run of `count` alike lines says after its first and last names.
std::string runMark(const TreeLine& line, std::size_t count, const Labels& labels) {
  switch (line.fate) {
    case FATE_NONE:
    case FATE_KEPT:
    case FATE_NEW_ROOT:
      break;
    case FATE_SALVAGED:
      return trn("{1} mapa recupera su nombre tras el daño", "{1} mapas recuperan su nombre tras el daño", count, count);
    case FATE_FROM_BACKUP:
      return trn("{1} mapa tomado de RPG_RT.lmt.bak", "{1} mapas tomados de RPG_RT.lmt.bak", count, count);
    case FATE_FROM_COPY:
      return trn("{1} mapa tomado de {2}", "{1} mapas tomados de {2}", count, count,
                 fileNameText(line.takenFrom, labels.codePage));
    case FATE_ADDED:
      return trn("{1} mapa añadido como MapNNNN", "{1} mapas añadidos como MapNNNN", count, count);
    case FATE_DROPPED:
      return line.source == SOURCE_BACKUP ? trn("{1} mapa tomado de RPG_RT.lmt.bak que se quita: su archivo ya no está",
                                   "{1} mapas tomados de RPG_RT.lmt.bak que se quitan: sus archivos ya no están",
                                   count, count)
                             : trn("{1} mapa se quita: su archivo ya no está", "{1} mapas se quitan: sus archivos ya no están",
                                   count, count);
  }
  return trn("{1} mapa", "{1} mapas", count, count);
}

}  // namespace

void appendTreeText(std::string& text, const TreeDrawing& drawing, bool fold, bool offerAll) {
  const std::vector<TreeLine>& lines = drawing.lines;
  bool fates = false;  // a rescue's tree: its unmarked lines are kept
  bool changes = false;
  bool unchanged = false;
  std::size_t bytes = 256;  // what the lines take at most, but for their marks
  for (const TreeLine& line : lines) {
    bytes += 2 * line.depth + line.name.size() + 32;
    fates = fates || line.fate != FATE_NONE;
    const bool changed = lineIsChanged(line);
    changes = changes || changed;
    unchanged = unchanged || !changed;
  }
  // Each drawn item: one line, or a run of alike lines (core's rule), drawn as one.
  const std::vector<FoldedRun> runs = foldedRuns(drawing, TEXT_FOLD);
  std::size_t items = lines.size();
  for (const FoldedRun& run : runs) items -= run.count - 1;
  // How many lines the item at `i` draws: a run's, or its own; `next` walks the runs along.
  const auto spanAt = [&runs](std::size_t i, std::size_t& next) -> std::size_t {
    if (next < runs.size() && runs[next].first == i) return runs[next++].count;
    return 1;
  };
  // Which items show: all, or when folding the changed ones and their parents.
  const bool folding = fold && changes && items > TREE_LINES_SHOWN_WHOLE;
  std::vector<bool> shown(folding ? lines.size() : 0, true);
  if (folding) {
    std::vector<std::size_t> ancestors;
    std::size_t next = 0;
    for (std::size_t i = 0, span = 1; i < lines.size(); i += span) {
      span = spanAt(i, next);
      while (!ancestors.empty() && lines[ancestors.back()].depth >= lines[i].depth) ancestors.pop_back();
      shown[i] = lineIsChanged(lines[i]) || lines[i].depth == 0;
      if (shown[i]) {
        for (const std::size_t a : ancestors) shown[a] = true;
      }
      ancestors.push_back(i);
    }
  }
  const Labels labels(drawing.codePage);
  std::size_t folded = 0;
  {
    TextBuffer out(text, bytes);
    bool lastShown = true;
    std::size_t next = 0;
    for (std::size_t i = 0, span = 1; i < lines.size(); i += span) {
      span = spanAt(i, next);
      const TreeLine& line = lines[i];
      if (folding && !shown[i]) {
        if (lastShown) out.put(std::string(2 * line.depth, ' ') + "...\n");
        lastShown = false;
        folded += span;
        continue;
      }
      lastShown = true;
      const bool changed = changes && lineIsChanged(line);
      if (span == 1 && !changed && !line.name.empty() && labels.map.inOrder && labels.area.inOrder &&
          isAscii(line.name)) {
        putPlainLine(out, line, labels);
        continue;
      }
      std::string drawn(2 * line.depth, ' ');
      if (span > 1) {
        drawn += line.name;
        drawn += "\u2013";
        drawn += lines[i + span - 1].name;
        drawn += ": ";
        drawn += runMark(line, span, labels);
      } else {
        appendLabel(drawn, line.number, line.name, line.area, line.plainName, labels);
        if (changed) drawn += fateMark(line, labels);
      }
      drawn += '\n';
      out.put(drawn);
    }
  }
  if (folded > 0) {
    text += offerAll ? tr("(... {1} líneas sin cambios no se muestran; --all muestra el árbol entero)\n", folded)
                     : tr("(... {1} líneas sin cambios no se muestran)\n", folded);
  }
  // The legend only where marked and unmarked lines stand side by side.
  if (fates && changes && unchanged) text += tr("Las líneas sin marca se conservan tal como están.\n");
  if (drawing.startMap == NODE_FIELD_ABSENT || drawing.startMap <= 0) {
    text += tr("«Nueva partida» no tiene dónde empezar: no hay posición de inicio.\n");
  } else if (drawing.startMapName.empty()) {
    text += tr("«Nueva partida» empieza en el mapa {1}, que no está en el árbol.\n", drawing.startMap);
  } else {
    std::string name;
    appendNameShown(name, drawing.startMapName, labels);
    text += tr("«Nueva partida» empieza en: {1} (mapa {2})\n", name, drawing.startMap);
    // A start the rescue takes from another file is marked as its maps are,
    // so that it is not read as the start the map tree file holds now.
    if (fates && (drawing.startSource == SOURCE_BACKUP || drawing.startSource == SOURCE_COPY)) {
      text.pop_back();
      text += "  [";
      text += drawing.startSource == SOURCE_BACKUP ? tr("tomado de RPG_RT.lmt.bak")
                                                   : tr("tomado de {1}", fileNameText(drawing.startTakenFrom, labels.codePage));
      text += "]\n";
    }
  }
}

std::string treeText(const TreeDrawing& drawing, bool fold, bool offerAll) {
  std::string text;
  appendTreeText(text, drawing, fold, offerAll);
  return text;
}

