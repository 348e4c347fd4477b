#include "widgetsets/win32/pane/win32_shaper.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <iterator>
#include <limits>
#include <utility>

#include "widgetsets/pane/characters.h"
#include "widgetsets/pane/cutting.h"

namespace win32set {

namespace {

// Faces that cover what the pane's face may lack, tried in this order: those of Windows
// (text, emoji, symbols, the older wide-coverage ones), then those a Wine prefix finds
// on the Linux desktop beside it (Wine draws no colour bitmap faces such as Noto Color
// Emoji: Symbola's outlines draw emoji there).
constexpr const wchar_t* kFallbackFaces[] = {
    L"Segoe UI",      L"Segoe UI Emoji", L"Segoe UI Symbol", L"Segoe UI Historic", L"Tahoma",
    L"Microsoft Sans Serif", L"Arial", L"Nirmala UI", L"Ebrima", L"Gadugi", L"Microsoft YaHei",
    L"Yu Gothic", L"Malgun Gothic", L"Leelawadee UI", L"Cambria Math", L"Arial Unicode MS",
    L"DejaVu Sans", L"Noto Sans", L"Symbola", L"Noto Sans CJK SC", L"Noto Sans Devanagari",
    L"Lohit Devanagari", L"Noto Sans Symbols",
    L"Noto Sans Symbols2", L"FreeSans", L"Unifont",
};
constexpr std::size_t kFaceCount = std::size(kFallbackFaces) + 1;
constexpr std::size_t kNoFace = static_cast<std::size_t>(-1);

// Characters whose face is remembered, and runs whose breaks are, before the memory
// starts afresh.
constexpr std::size_t kFacesRemembered = 4096;
// The longest run whose breaks are remembered: a word or so.
constexpr std::size_t kLongestBreaksKnown = 24;
// Not yet known, among the faces of one-unit characters.
constexpr std::uint8_t kUnknownFace = 0xFF;
// A glyph's width not yet asked for, and one the face could not give.
constexpr std::int16_t kUnknownWidth = std::numeric_limits<std::int16_t>::min();
constexpr std::int16_t kNoWidth = kUnknownWidth + 1;
static_assert(kFaceCount < kUnknownFace);
// Shorter stretches are not shaped ahead: a piece or two, no cheaper at once.
constexpr std::size_t kShortestAhead = 256;
// The longest stretch shaped ahead in one call, where white space allows.
constexpr std::size_t kLongestStretch = 128;

// What is kept of each unit shaped ahead (Kept::flags).
constexpr std::uint8_t kKnown = 1;          // its width and breaks are kept
constexpr std::uint8_t kSegmentStart = 2;   // a piece may begin before it
constexpr std::uint8_t kSegmentEnd = 4;     // and end after it
constexpr std::uint8_t kSoftBreak = 8;      // as ScriptBreak found it in its run
constexpr std::uint8_t kWhiteSpace = 16;
constexpr std::uint8_t kRightToLeft = 32;   // shaped ahead in a right-to-left paragraph
constexpr std::uint8_t kMissing = 64;       // the pane's face lacks it
constexpr std::uint8_t kItemStart = 128;    // an item (one script and level) begins at it
// A unit's logical width kept, at most; a wider one is not kept.
constexpr int kWidestKept = std::numeric_limits<std::uint8_t>::max();
constexpr std::size_t kNotKept = static_cast<std::size_t>(-1);

const wchar_t* Wide(std::u16string_view text) { return reinterpret_cast<const wchar_t*>(text.data()); }

using pane::CodePointAt;

// Units that begin a character and never join the one before or after them (letters of
// Latin, Hebrew and Arabic, white space, signs): between two of them a character ends.
bool StandsAlone(char16_t unit) {
  return unit == u'\t' || (unit >= 0x20 && unit <= 0x7E) || (unit >= 0xA0 && unit <= 0x2FF) ||
         (unit >= 0x5D0 && unit <= 0x5EA) || (unit >= 0x621 && unit <= 0x64A);
}

// Where the character (extended grapheme cluster) that starts at `from` ends.
std::size_t ClusterEnd(std::u16string_view text, std::size_t from) {
  if (from + 1 < text.size() && StandsAlone(text[from]) && StandsAlone(text[from + 1])) return from + 1;
  return pane::ClusterEnd(text, from, text.size());
}

// Characters that draw nothing of their own (joiners, selectors, format controls): no
// face needs a glyph for them.
bool IsInvisible(char32_t c) {
  return c == 0x00AD || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
         c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0000 && c <= 0xE0FFF);
}

bool IsWhiteSpace(char16_t unit) {
  const auto bidi = utf8proc_get_property(unit)->bidi_class;
  return bidi == UTF8PROC_BIDI_CLASS_WS || bidi == UTF8PROC_BIDI_CLASS_S;
}

SCRIPT_STATE StateFor(pane::Direction direction) {
  SCRIPT_STATE state{};
  state.uBidiLevel = direction == pane::Direction::RightToLeft ? 1 : 0;
  return state;
}

// The text's items (runs of one script and level), `count` of them, the last followed by
// its end; grown until Uniscribe has room for them.
HRESULT Itemize(std::u16string_view text, pane::Direction direction, std::vector<SCRIPT_ITEM>& items, int& count) {
  SCRIPT_CONTROL control{};
  const SCRIPT_STATE state = StateFor(direction);
  items.assign(text.size() / 4 + 8, SCRIPT_ITEM{});
  count = 0;
  HRESULT result = E_OUTOFMEMORY;
  while (result == E_OUTOFMEMORY && items.size() <= text.size() + 8) {
    result = ScriptItemize(Wide(text), static_cast<int>(text.size()), static_cast<int>(items.size()) - 1, &control,
                           &state, items.data(), &count);
    if (result == E_OUTOFMEMORY) items.resize(items.size() * 2);
  }
  return result;
}

}  // namespace

Win32Shaper::Win32Shaper() : dc_(CreateCompatibleDC(nullptr)) {
  SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

Win32Shaper::~Win32Shaper() {
  ForgetFaces();
  if (dc_) DeleteDC(dc_);
}

void Win32Shaper::Select(HFONT font) {
  if (font == selected_) return;
  SelectObject(dc_, font);
  selected_ = font;
}

void Win32Shaper::ForgetFaces() {
  // No face of ours stays selected in the DC it is deleted from.
  Select(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  ahead_ = {};
  kept_ = {};
  for (auto& face : faces_) {
    if (!face) continue;
    if (face->cache) ScriptFreeCache(&face->cache);
    if (face->owned && face->font) DeleteObject(face->font);
  }
  faces_.clear();
  faces_tried_.clear();
  face_of_.clear();
  breaks_of_.clear();
  face_of_unit_.assign(0x10000, kUnknownFace);
}

void Win32Shaper::SetFont(HFONT font) {
  ForgetFaces();
  font_ = font;
  description_ = {};
  GetObjectW(font, sizeof(description_), &description_);
  faces_.resize(kFaceCount);
  faces_tried_.assign(kFaceCount, false);
  faces_[0] = std::make_unique<Face>();
  faces_[0]->font = font;
  faces_tried_[0] = true;
  Select(font);
  TEXTMETRICW metrics{};
  if (GetTextMetricsW(dc_, &metrics)) {
    row_height_ = std::max<LONG>(1, metrics.tmHeight);
    ascent_ = metrics.tmAscent;
    faces_[0]->ascent = metrics.tmAscent;
    outline_face_ = (metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR)) != 0;
  }
  SCRIPT_FONTPROPERTIES properties{};
  properties.cBytes = sizeof(properties);
  if (SUCCEEDED(ScriptGetFontProperties(dc_, &faces_[0]->cache, &properties))) {
    faces_[0]->missing_glyph = properties.wgDefault;
  }
}

Win32Shaper::Face& Win32Shaper::FaceAt(std::size_t index) {
  if (!faces_tried_[index]) {
    faces_tried_[index] = true;
    LOGFONTW description = description_;
    const std::wstring_view name = kFallbackFaces[index - 1];
    std::copy(name.begin(), name.end(), description.lfFaceName);
    description.lfFaceName[name.size()] = L'\0';
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfPitchAndFamily = DEFAULT_PITCH;
    if (HFONT font = CreateFontIndirectW(&description)) {
      // The system makes a font of some other face for a name it lacks: only the face
      // named is of use.
      Select(font);
      wchar_t made[LF_FACESIZE] = {};
      GetTextFaceW(dc_, LF_FACESIZE, made);
      Select(font_);
      if (std::wstring_view(made) == name) {
        auto face = std::make_unique<Face>();
        face->font = font;
        face->owned = true;
        Select(font);
        TEXTMETRICW metrics{};
        if (GetTextMetricsW(dc_, &metrics)) face->ascent = metrics.tmAscent;
        SCRIPT_FONTPROPERTIES properties{};
        properties.cBytes = sizeof(properties);
        if (SUCCEEDED(ScriptGetFontProperties(dc_, &face->cache, &properties))) face->missing_glyph = properties.wgDefault;
        Select(font_);
        faces_[index] = std::move(face);
      } else {
        DeleteObject(font);
      }
    }
  }
  return *faces_[index];
}

bool Win32Shaper::Covers(std::size_t index, std::u16string_view cluster) {
  if (index > 0 && (FaceAt(index), faces_[index] == nullptr)) return false;
  Face& face = *faces_[index];
  // Joiners and variation selectors draw nothing of their own: a face need not have them.
  std::u16string drawn;
  for (std::size_t at = 0; at < cluster.size();) {
    std::size_t length = 0;
    const char32_t code_point = CodePointAt(cluster, at, &length);
    if (!IsInvisible(code_point)) drawn.append(cluster.substr(at, length));
    at += length;
  }
  if (drawn.empty()) return true;
  // Shaped, not looked up unit by unit: characters past the first 65,536 come in pairs.
  SCRIPT_ITEM items[3] = {};
  int count = 0;
  if (FAILED(ScriptItemize(Wide(drawn), static_cast<int>(drawn.size()), 2, nullptr, nullptr, items, &count))) {
    count = 1;
    items[0] = {};
    items[1].iCharPos = static_cast<int>(drawn.size());
  }
  std::vector<WORD> glyphs(drawn.size() * 2 + 8);
  std::vector<WORD> clusters(drawn.size());
  std::vector<SCRIPT_VISATTR> attributes(glyphs.size());
  Select(face.font);
  bool covered = true;
  for (int item = 0; item < count && covered; ++item) {
    const int from = items[item].iCharPos;
    const int to = items[item + 1].iCharPos;
    int made = 0;
    const HRESULT result = ScriptShape(dc_, &face.cache, Wide(drawn) + from, to - from, static_cast<int>(glyphs.size()),
                                       &items[item].a, glyphs.data(), clusters.data(), attributes.data(), &made);
    covered = SUCCEEDED(result) && std::none_of(glyphs.begin(), glyphs.begin() + made,
                                                [&](WORD glyph) { return glyph == face.missing_glyph; });
  }
  return covered;
}

std::size_t Win32Shaper::FaceFor(std::u16string_view cluster) {
  if (cluster.size() == 1) {
    std::uint8_t& known = face_of_unit_[cluster[0]];
    if (known == kUnknownFace) {
      known = 0;  // none has it: the pane's own face draws its missing glyph
      for (std::size_t index = 1; index < kFaceCount; ++index) {
        if (Covers(index, cluster)) {
          known = static_cast<std::uint8_t>(index);
          break;
        }
      }
    }
    return known;
  }
  const std::u16string key(cluster);
  if (const auto known = face_of_.find(key); known != face_of_.end()) return known->second;
  if (face_of_.size() >= kFacesRemembered) face_of_.clear();
  std::size_t found = 0;  // none has it: the pane's own face draws its missing glyph
  for (std::size_t index = 1; index < kFaceCount; ++index) {
    if (Covers(index, cluster)) {
      found = index;
      break;
    }
  }
  face_of_.emplace(key, found);
  return found;
}

Win32Shaper::Run Win32Shaper::Unshaped(std::size_t from, std::size_t to, const SCRIPT_ANALYSIS& analysis,
                                       std::size_t face) {
  Run run;
  run.start = from;
  run.length = to - from;
  run.analysis = analysis;
  run.face = face;
  return run;
}

bool Win32Shaper::ShapeRun(std::u16string_view text, Run& run) {
  Face& face = *faces_[run.face];
  const std::u16string_view units = text.substr(run.start, run.length);
  Select(face.font);
  std::size_t capacity = units.size() * 3 / 2 + 16;
  HRESULT result = E_OUTOFMEMORY;
  int glyph_count = 0;
  auto made = std::make_shared<Glyphs>();
  run.clusters.assign(units.size(), 0);
  for (int attempt = 0; attempt < 4 && result == E_OUTOFMEMORY; ++attempt, capacity *= 2) {
    made->glyphs.assign(capacity, 0);
    made->attributes.assign(capacity, SCRIPT_VISATTR{});
    result = ScriptShape(dc_, &face.cache, Wide(units), static_cast<int>(units.size()), static_cast<int>(capacity),
                         &run.analysis, made->glyphs.data(), run.clusters.data(), made->attributes.data(), &glyph_count);
    if (result == USP_E_SCRIPT_NOT_IN_FONT && run.analysis.eScript != SCRIPT_UNDEFINED) {
      // The face has no shaping of its own for the script: its glyphs, one by one.
      run.analysis.eScript = SCRIPT_UNDEFINED;
      result = E_OUTOFMEMORY;
      --attempt;
      capacity /= 2;
    }
  }
  run.first = 0;
  if (FAILED(result)) {
    run.shaped = std::make_shared<Glyphs>();
    run.count = 0;
    run.width = 0;
    return false;
  }
  const auto count = static_cast<std::size_t>(glyph_count);
  made->glyphs.resize(count);
  made->attributes.resize(count);
  made->advances.assign(count, 0);
  made->offsets.assign(count, GOFFSET{});
  ABC abc{};
  result = ScriptPlace(dc_, &face.cache, made->glyphs.data(), glyph_count, made->attributes.data(), &run.analysis,
                       made->advances.data(), made->offsets.data(), &abc);
  run.shaped = std::move(made);
  run.count = count;
  run.width = SUCCEEDED(result) ? abc.abcA + static_cast<int>(abc.abcB) + abc.abcC : 0;
  return SUCCEEDED(result);
}

std::vector<bool> Win32Shaper::MissingUnits(std::u16string_view text, std::size_t start, std::size_t end) {
  // The face's glyph for a character it lacks is no sure sign (a bitmap face such as
  // "System" draws its default character, a bar), so the face's own map is asked.
  std::vector<bool> missing(end - start, false);
  const std::u16string_view units = text.substr(start, end - start);
  std::vector<WORD> glyphs(units.size(), 0);
  Select(font_);
  GetGlyphIndicesW(dc_, Wide(units), static_cast<int>(units.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  for (std::size_t at = 0; at < units.size();) {
    std::size_t length = 0;
    const char32_t code_point = CodePointAt(units, at, &length);
    bool lacking = false;
    if (IsInvisible(code_point)) {
      lacking = false;
    } else if (length == 1) {
      lacking = glyphs[at] == 0xFFFF;
    } else {
      // A bitmap face has nothing beyond the first 65,536 characters, whatever it answers.
      WORD pair[2] = {};
      lacking = !outline_face_ || ScriptGetCMap(dc_, &faces_[0]->cache, Wide(units.substr(at, 2)), 2, 0, pair) != S_OK;
    }
    for (std::size_t unit = at; unit < at + length; ++unit) missing[unit] = lacking;
    at += length;
  }
  return missing;
}

std::vector<Win32Shaper::FaceRun> Win32Shaper::FaceRuns(std::u16string_view text, std::size_t start, std::size_t end,
                                                        const std::vector<bool>& missing, bool shaped) {
  auto lacks = [&](std::size_t from, std::size_t to) {
    if (!shaped) return true;
    for (std::size_t unit = from; unit < to; ++unit) {
      if (missing[unit - start]) return true;
    }
    return false;
  };
  // An item the pane's face lacks throughout (a script it has no letters for) goes whole
  // to the face of its first character where that face has all of it.
  if (std::all_of(missing.begin(), missing.end(), [](bool lacking) { return lacking; })) {
    const std::size_t first_end = std::min(ClusterEnd(text.substr(0, end), start), end);
    const std::size_t face = FaceFor(text.substr(start, first_end - start));
    if (face != 0 && Covers(face, text.substr(start, end - start))) return {{start, end, face}};
  }
  // Cluster by cluster, each to the face that has it; neighbours of one face go together.
  std::vector<FaceRun> runs;
  std::size_t run_start = start;
  std::size_t run_face = kNoFace;
  for (std::size_t at = start; at < end;) {
    const std::size_t next = std::min(ClusterEnd(text.substr(0, end), at), end);
    const std::size_t face = lacks(at, next) ? FaceFor(text.substr(at, next - at)) : 0;
    if (face != run_face && run_face != kNoFace) {
      runs.push_back({run_start, at, run_face});
      run_start = at;
    }
    run_face = face;
    at = next;
  }
  runs.push_back({run_start, end, run_face == kNoFace ? 0 : run_face});
  return runs;
}

void Win32Shaper::ShapeItem(std::u16string_view text, std::size_t start, std::size_t end,
                            const SCRIPT_ANALYSIS& analysis, std::vector<Run>& runs) {
  Run whole = Unshaped(start, end, analysis, 0);
  const bool shaped = ShapeRun(text, whole);
  const std::vector<bool> missing = MissingUnits(text, start, end);
  if (shaped && std::none_of(missing.begin(), missing.end(), [](bool lacking) { return lacking; })) {
    runs.push_back(std::move(whole));
    return;
  }
  for (const FaceRun& face_run : FaceRuns(text, start, end, missing, shaped)) {
    Run run = Unshaped(face_run.from, face_run.to, analysis, face_run.face);
    ShapeRun(text, run);
    runs.push_back(std::move(run));
  }
}

Win32Shaper::Shaped Win32Shaper::ShapeRuns(std::u16string_view text, pane::Direction direction) {
  Shaped shaped;
  if (text.empty()) return shaped;
  std::vector<SCRIPT_ITEM> items;
  int count = 0;
  const HRESULT result = Itemize(text, direction, items, count);
  std::vector<Run> runs;  // in logical order
  if (FAILED(result)) {
    SCRIPT_ANALYSIS analysis{};
    ShapeItem(text, 0, text.size(), analysis, runs);
  } else {
    for (int item = 0; item < count; ++item) {
      const auto from = static_cast<std::size_t>(items[static_cast<std::size_t>(item)].iCharPos);
      const auto to = static_cast<std::size_t>(items[static_cast<std::size_t>(item) + 1].iCharPos);
      if (from < to) ShapeItem(text, from, to, items[static_cast<std::size_t>(item)].a, runs);
    }
  }
  return Placed(std::move(runs));
}

Win32Shaper::Shaped Win32Shaper::Placed(std::vector<Run> runs, std::vector<WORD> clusters) {
  // Left to right as the paragraph's direction orders its levels.
  Shaped shaped;
  if (clusters.empty()) {
    std::size_t length = 0;
    for (const Run& run : runs) length = std::max(length, run.start + run.length);
    clusters.assign(length, 0);
    for (Run& run : runs) {
      std::copy(run.clusters.begin(), run.clusters.end(), clusters.begin() + static_cast<std::ptrdiff_t>(run.start));
      std::vector<WORD>().swap(run.clusters);
    }
  }
  shaped.clusters = std::move(clusters);
  std::vector<BYTE> levels(runs.size());
  for (std::size_t index = 0; index < runs.size(); ++index) levels[index] = static_cast<BYTE>(runs[index].analysis.s.uBidiLevel);
  std::vector<int> visual(runs.size());
  std::vector<int> logical(runs.size());
  if (runs.empty() || FAILED(ScriptLayout(static_cast<int>(runs.size()), levels.data(), visual.data(), logical.data()))) {
    for (std::size_t index = 0; index < runs.size(); ++index) visual[index] = static_cast<int>(index);
  }
  shaped.runs.resize(runs.size());
  for (std::size_t index = 0; index < runs.size(); ++index) {
    shaped.runs[index] = std::move(runs[static_cast<std::size_t>(visual[index])]);
  }
  int left = 0;
  for (Run& run : shaped.runs) {
    run.left = left;
    left += run.width;
  }
  shaped.width = left;
  return shaped;
}

int Win32Shaper::GlyphWidth(std::size_t index, WORD glyph) {
  Face& face = *faces_[index];
  if (face.glyph_widths.empty()) face.glyph_widths.assign(0x10000, kUnknownWidth);
  std::int16_t& width = face.glyph_widths[glyph];
  if (width == kUnknownWidth) {
    Select(face.font);
    ABC abc{};
    const bool found = SUCCEEDED(ScriptGetGlyphABCWidth(dc_, &face.cache, glyph, &abc));
    const int whole = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    width = found && whole > kNoWidth && whole <= std::numeric_limits<std::int16_t>::max()
                ? static_cast<std::int16_t>(whole)
                : kNoWidth;
  }
  return width;
}

void Win32Shaper::FindWidthRule(Run& run) {
  if (!run.shaped || run.count == 0) return;
  int advances = 0;
  int own = 0;
  bool known = true;
  for (std::size_t glyph = 0; glyph < run.count; ++glyph) {
    advances += run.Advances()[glyph];
    const int width = GlyphWidth(run.face, run.GlyphData()[glyph]);
    known = known && width != kNoWidth;
    own += width;
  }
  // Where both hold, no pair in it is kerned: either does.
  run.rule = run.width == advances       ? WidthRule::Advances
             : known && run.width == own ? WidthRule::GlyphWidths
                                         : WidthRule::Unknown;
}

bool Win32Shaper::CutRun(const Run& run, std::size_t from, std::size_t to, Run& cut, WORD* cut_clusters) {
  const std::size_t length = run.length;
  const std::size_t glyphs = run.count;
  if (from == 0 && to == length) {
    cut.start = run.start;
    cut.length = run.length;
    cut.analysis = run.analysis;
    cut.face = run.face;
    cut.shaped = run.shaped;
    cut.first = run.first;
    cut.count = run.count;
    cut.width = run.width;
    cut.rule = run.rule;
    std::copy(run.clusters.begin(), run.clusters.end(), cut_clusters);
    return true;
  }
  if (glyphs == 0 || from >= to || to > length) return false;
  const auto& clusters = run.clusters;
  // A cluster that reaches across an end is one whose first glyph the units on both sides share.
  if ((from > 0 && clusters[from - 1] == clusters[from]) || (to < length && clusters[to - 1] == clusters[to])) {
    return false;
  }
  std::size_t low = 0;
  std::size_t high = 0;  // the glyphs [low, high) are the units'
  if (!run.analysis.fRTL) {
    low = clusters[from];
    high = to < length ? clusters[to] : glyphs;
  } else {
    // Glyphs in visual order, so the units' numbers decrease; whether each names the lowest
    // or the highest glyph of its cluster, the run's ends tell: where both readings hold,
    // they are to agree.
    const bool lowest = clusters[length - 1] == 0;
    const bool highest = clusters[0] == glyphs - 1;
    if (!lowest && !highest) return false;
    const std::size_t low_if_lowest = clusters[to - 1];
    const std::size_t high_if_lowest = from > 0 ? clusters[from - 1] : glyphs;
    const std::size_t low_if_highest = to < length ? clusters[to] + std::size_t{1} : 0;
    const std::size_t high_if_highest = clusters[from] + std::size_t{1};
    if (lowest && highest && (low_if_lowest != low_if_highest || high_if_lowest != high_if_highest)) return false;
    low = lowest ? low_if_lowest : low_if_highest;
    high = lowest ? high_if_lowest : high_if_highest;
  }
  if (low >= high || high > glyphs || run.rule == WidthRule::Unknown) return false;
  // A glyph kerned against one outside would be placed otherwise alone.
  const auto unkerned = [&](std::size_t glyph) {
    return run.Advances()[glyph] == GlyphWidth(run.face, run.GlyphData()[glyph]);
  };
  if ((low > 0 && !unkerned(low)) || (high < glyphs && !unkerned(high - 1))) return false;
  if ((low > 0 && !unkerned(low - 1)) || (high < glyphs && !unkerned(high))) return false;
  cut.start = run.start + from;
  cut.length = to - from;
  cut.analysis = run.analysis;
  cut.face = run.face;
  cut.rule = run.rule;
  cut.shaped = run.shaped;
  cut.first = run.first + low;
  cut.count = high - low;
  for (std::size_t unit = from; unit < to; ++unit) {
    if (clusters[unit] < low || clusters[unit] >= high) return false;
    cut_clusters[unit - from] = static_cast<WORD>(clusters[unit] - low);
  }
  cut.width = 0;
  for (std::size_t glyph = 0; glyph < cut.count; ++glyph) {
    cut.width += run.rule == WidthRule::Advances ? cut.Advances()[glyph]
                                                          : GlyphWidth(cut.face, cut.GlyphData()[glyph]);
  }
  return true;
}

void Win32Shaper::ShapeAhead(std::u16string_view text, pane::Direction direction) {
  ahead_.text.clear();
  if (text.size() < kShortestAhead) return;
  // Laid out before and kept: every piece of it is answered from what was kept.
  if (keeping_ && AllKept(text, direction)) return;
  // Pieces are cut out only at the end of white space: where there is little, most
  // pieces would be shaped again on their own.
  std::size_t places = 0;
  for (std::size_t unit = 1; unit < text.size(); ++unit) {
    if (IsWhiteSpace(text[unit - 1]) && !IsWhiteSpace(text[unit])) ++places;
  }
  if (places * pane::kLongestPiece < text.size()) return;
  ahead_.text.assign(text);
  ahead_.source = reinterpret_cast<std::uintptr_t>(text.data());
  ahead_.direction = direction;
  ahead_.runs.clear();
  ahead_.items.clear();
  ahead_.missing.assign(text.size(), false);
  const std::u16string_view held = ahead_.text;
  std::vector<bool> unsure(text.size(), false);
  const SCRIPT_STATE state = StateFor(direction);
  std::vector<SCRIPT_ITEM> items;
  int count = 0;
  if (FAILED(Itemize(held, direction, items, count))) {
    ahead_.text.clear();
    return;
  }
  for (int item = 0; item < count; ++item) {
    const auto from = static_cast<std::size_t>(items[static_cast<std::size_t>(item)].iCharPos);
    const auto to = static_cast<std::size_t>(items[static_cast<std::size_t>(item) + 1].iCharPos);
    if (from >= to) continue;
    const SCRIPT_ANALYSIS& analysis = items[static_cast<std::size_t>(item)].a;
    // Only what runs in the paragraph's own direction comes out alone as it does here.
    if (analysis.s.uBidiLevel != state.uBidiLevel) std::fill(unsure.begin() + static_cast<std::ptrdiff_t>(from),
                                                             unsure.begin() + static_cast<std::ptrdiff_t>(to), true);
    const std::size_t runs_before = ahead_.runs.size();
    ahead_.items.emplace_back(from, to);
    ShapeItemAhead(from, to, analysis);
    for (std::size_t index = runs_before; index < ahead_.runs.size(); ++index) {
      const Run& run = ahead_.runs[index];
      if (run.count == 0) {
        std::fill(unsure.begin() + static_cast<std::ptrdiff_t>(from), unsure.begin() + static_cast<std::ptrdiff_t>(to), true);
      }
    }
  }
  // Where a piece may begin or end: between white space the pane's face has and a
  // character that is no white space.
  ahead_.cuttable.assign(held.size() + 1, false);
  ahead_.cuttable.front() = true;
  ahead_.cuttable.back() = true;
  for (std::size_t at = 0; at < held.size();) {
    const std::size_t next = ClusterEnd(held, at);
    if (next < held.size() && IsWhiteSpace(held[next - 1]) && !ahead_.missing[next - 1] && !IsWhiteSpace(held[next]) &&
        !unsure[next - 1] && !unsure[next]) {
      ahead_.cuttable[next] = true;
    }
    at = next;
  }
  ahead_.unsure.assign(held.size() + 1, 0);
  for (std::size_t unit = 0; unit < held.size(); ++unit) ahead_.unsure[unit + 1] = ahead_.unsure[unit] + (unsure[unit] ? 1 : 0);
  if (keeping_) KeepAhead();
}

void Win32Shaper::TextChanged(std::u16string_view text, std::size_t from) {
  model_text_ = text;
  if (from == 0) {
    kept_ = {};
    return;
  }
  // A segment that runs across `from` is forgotten whole: its units before it were kept
  // as part of a piece that is no longer there.
  std::size_t keep = std::min(from, kept_.Size());
  while (keep > 0 && (kept_.FlagsAt(keep - 1) & (kKnown | kSegmentEnd)) == kKnown) --keep;
  constexpr std::size_t kUnits = KeptBlock::kUnits;
  kept_.blocks.resize(std::min(kept_.blocks.size(), (keep + kUnits - 1) / kUnits));
  if (keep % kUnits != 0 && kept_.blocks.back()) {
    KeptBlock& block = *kept_.blocks.back();
    std::fill(block.flags + keep % kUnits, block.flags + kUnits, std::uint8_t{0});
  }
}

void Win32Shaper::SetKeeping(bool keeping) {
  keeping_ = keeping;
  kept_ = {};
}

std::size_t Win32Shaper::OffsetInText(std::u16string_view text) const {
  // The model's text is told anew at every change, so a view into it holds its units now.
  const auto at = reinterpret_cast<std::uintptr_t>(text.data());
  const auto start = reinterpret_cast<std::uintptr_t>(model_text_.data());
  if (model_text_.empty() || at < start || (at - start) % sizeof(char16_t) != 0) return kNotKept;
  const std::size_t from = (at - start) / sizeof(char16_t);
  if (from >= model_text_.size() || text.size() > model_text_.size() - from) return kNotKept;
  return from;
}

void Win32Shaper::KeepAhead() {
  const std::u16string_view held = ahead_.text;
  const std::size_t size = held.size();
  // Where the stretch lies in the model's text: a stretch of another text is not kept.
  const std::size_t at = OffsetInText(std::u16string_view(reinterpret_cast<const char16_t*>(ahead_.source), size));
  if (at == kNotKept) return;
  // Each unit's width and breaks as a row's break finds them in a piece cut out of its run.
  // FIXME: ScriptBreak sees the run whole here, a piece's first and last runs only up to
  // the piece's ends; the same wherever the rules for a break look no further than the
  // white space a piece ends with and the character it begins with (so for every text
  // the tests hold), not proven for every pair of classes.
  std::vector<int> widths(size, 0);
  std::vector<SCRIPT_LOGATTR> breaks(size, SCRIPT_LOGATTR{});
  for (const Run& run : ahead_.runs) {
    if (run.count != 0) {
      ScriptGetLogicalWidths(&run.analysis, static_cast<int>(run.length), static_cast<int>(run.count), run.Advances(),
                             run.clusters.data(), run.Attributes(), widths.data() + run.start);
    }
    BreaksOf(held.substr(run.start, run.length), run.analysis, breaks.data() + run.start);
  }
  constexpr std::size_t kUnits = KeptBlock::kUnits;
  const std::uint8_t direction = ahead_.direction == pane::Direction::RightToLeft ? kRightToLeft : 0;
  // The segments, from one place where a piece may be cut to the next. The stretch's own
  // start and end are such places for a piece that begins or ends there: shaped alone,
  // it sees no more than the stretch did. A piece runs on across them only into a
  // segment that begins there, which only a place where a piece may be cut does (or the
  // start of a stretch where the units kept before it end in white space the pane's
  // face has), as segments cut into are forgotten. Where a segment kept before runs
  // across either end, it holds, not this stretch's: it saw more of the text.
  std::vector<std::size_t> places;
  const std::uint8_t before = at > 0 ? kept_.FlagsAt(at - 1) : 0;
  const bool joined = (before & (kKnown | kMissing | kRightToLeft)) == (kKnown | direction) &&
                      IsWhiteSpace(model_text_[at - 1]) && !IsWhiteSpace(held[0]);
  if (!(before & kKnown) || joined) places.push_back(0);
  for (std::size_t unit = 1; unit < size; ++unit) {
    if (ahead_.cuttable[unit]) places.push_back(unit);
  }
  if ((kept_.FlagsAt(at + size) & (kKnown | kSegmentStart)) != kKnown) places.push_back(size);
  if (places.size() < 2) return;
  const auto block_of = [&](std::size_t unit) -> KeptBlock& {
    const std::size_t block = unit / kUnits;
    if (kept_.blocks.size() <= block) kept_.blocks.resize(block + 1);
    if (!kept_.blocks[block]) kept_.blocks[block] = std::make_unique<KeptBlock>();
    return *kept_.blocks[block];
  };
  const auto flags_of = [&](std::size_t unit) -> std::uint8_t& { return block_of(unit).flags[unit % kUnits]; };
  if (joined) flags_of(at - 1) |= kSegmentEnd;
  // A segment kept before that this stretch cuts into is forgotten: only whole ones hold.
  const std::size_t first = at + places.front();
  const std::size_t last = at + places.back();
  if (first > 0 && (kept_.FlagsAt(first - 1) & (kKnown | kSegmentEnd)) == kKnown) {
    for (std::size_t unit = first; unit-- > 0 && (kept_.FlagsAt(unit) & kKnown);) {
      const bool start = (flags_of(unit) & kSegmentStart) != 0;
      flags_of(unit) = 0;
      if (start) break;
    }
  }
  if ((kept_.FlagsAt(last) & (kKnown | kSegmentStart)) == kKnown) {
    for (std::size_t unit = last; unit < kept_.Size() && (kept_.FlagsAt(unit) & kKnown); ++unit) {
      const bool end = (flags_of(unit) & kSegmentEnd) != 0;
      flags_of(unit) = 0;
      if (end) break;
    }
  }
  std::vector<std::uint8_t> item_starts(size, 0);
  for (const auto& item : ahead_.items) item_starts[item.first] = kItemStart;
  std::vector<WORD> clusters;
  auto run = ahead_.runs.begin();
  for (std::size_t place = 0; place + 1 < places.size(); ++place) {
    const std::size_t from = places[place];
    const std::size_t to = places[place + 1];
    // Kept where it comes out cut as alone, and its units' widths sum to its width.
    bool whole = ahead_.unsure[to] == ahead_.unsure[from];
    int logical = 0;
    for (std::size_t unit = from; unit < to && whole; ++unit) {
      whole = widths[unit] >= 0 && widths[unit] <= kWidestKept;
      logical += widths[unit];
    }
    while (run != ahead_.runs.end() && run->start + run->length <= from) ++run;
    int cut_width = 0;
    for (auto in = run; whole && in != ahead_.runs.end() && in->start < to; ++in) {
      const std::size_t low = std::max(from, in->start);
      const std::size_t high = std::min(to, in->start + in->length);
      Run cut;
      clusters.resize(high - low);
      whole = CutRun(*in, low - in->start, high - in->start, cut, clusters.data());
      cut_width += cut.width;
    }
    whole = whole && cut_width == logical;
    for (std::size_t unit = from; unit < to; ++unit) {
      KeptBlock& block = block_of(at + unit);
      const std::size_t in_block = (at + unit) % kUnits;
      block.widths[in_block] = static_cast<std::uint8_t>(whole ? widths[unit] : 0);
      std::uint8_t flags = 0;
      if (whole) {
        flags = kKnown | direction | item_starts[unit] | (breaks[unit].fSoftBreak ? kSoftBreak : 0) |
                (breaks[unit].fWhiteSpace ? kWhiteSpace : 0) | (ahead_.missing[unit] ? kMissing : 0) |
                (unit == from ? kSegmentStart : 0) | (unit + 1 == to ? kSegmentEnd : 0);
      }
      block.flags[in_block] = flags;
    }
  }
}

void Win32Shaper::BreaksOf(std::u16string_view text, const SCRIPT_ANALYSIS& analysis, SCRIPT_LOGATTR* breaks) {
  if (text.size() > kLongestBreaksKnown) {
    ScriptBreak(Wide(text), static_cast<int>(text.size()), &analysis, breaks);
    return;
  }
  // Keyed by the analysis as well as the text: the script decides how a run breaks.
  static_assert(sizeof(analysis) % sizeof(char16_t) == 0);
  std::u16string key(sizeof(analysis) / sizeof(char16_t), u'\0');
  std::memcpy(key.data(), &analysis, sizeof(analysis));
  key.append(text);
  if (const auto known = breaks_of_.find(key); known != breaks_of_.end()) {
    std::copy(known->second.begin(), known->second.end(), breaks);
    return;
  }
  if (breaks_of_.size() >= kFacesRemembered) breaks_of_.clear();
  std::vector<SCRIPT_LOGATTR> found(text.size(), SCRIPT_LOGATTR{});
  ScriptBreak(Wide(text), static_cast<int>(text.size()), &analysis, found.data());
  std::copy(found.begin(), found.end(), breaks);
  breaks_of_.emplace(std::move(key), std::move(found));
}

std::size_t Win32Shaper::KeptAt(std::u16string_view text, pane::Direction direction, int* width) const {
  const std::size_t from = text.empty() ? kNotKept : OffsetInText(text);
  if (from == kNotKept || from >= kept_.Size() || text.size() > kept_.Size() - from) return kNotKept;
  const std::size_t to = from + text.size();
  if (!(kept_.FlagsAt(from) & kSegmentStart) || !(kept_.FlagsAt(to - 1) & kSegmentEnd)) return kNotKept;
  const std::uint8_t rtl = direction == pane::Direction::RightToLeft ? kRightToLeft : 0;
  int sum = 0;
  // Of the item the piece begins in, where another begins inside it: whether the piece
  // holds only what the pane's face lacks of it (alone, it could go whole to one face).
  bool in_first_item = !(kept_.FlagsAt(from) & kItemStart);
  bool all_missing = true;
  for (std::size_t unit = from; unit < to;) {
    const KeptBlock* block = kept_.blocks[unit / KeptBlock::kUnits].get();
    if (block == nullptr) return kNotKept;
    const std::size_t begin = unit % KeptBlock::kUnits;
    const std::size_t end = std::min(KeptBlock::kUnits, begin + (to - unit));
    for (std::size_t index = begin; index < end; ++index) {
      const std::uint8_t flags = block->flags[index];
      if ((flags & (kKnown | kRightToLeft)) != (kKnown | rtl)) return kNotKept;
      if (in_first_item && index + unit != begin + from && (flags & kItemStart)) {
        if (all_missing) return kNotKept;
        in_first_item = false;
      }
      all_missing = all_missing && (flags & kMissing);
      sum += block->widths[index];
    }
    unit += end - begin;
  }
  *width = sum;
  return from;
}

bool Win32Shaper::AllKept(std::u16string_view text, pane::Direction direction) const {
  const std::size_t from = text.empty() ? kNotKept : OffsetInText(text);
  if (from == kNotKept || from >= kept_.Size() || text.size() > kept_.Size() - from) return false;
  const std::uint8_t rtl = direction == pane::Direction::RightToLeft ? kRightToLeft : 0;
  for (std::size_t unit = from; unit < from + text.size();) {
    const KeptBlock* block = kept_.blocks[unit / KeptBlock::kUnits].get();
    if (block == nullptr) return false;
    const std::size_t begin = unit % KeptBlock::kUnits;
    const std::size_t end = std::min(KeptBlock::kUnits, begin + (from + text.size() - unit));
    for (std::size_t index = begin; index < end; ++index) {
      if ((block->flags[index] & (kKnown | kRightToLeft)) != (kKnown | rtl)) return false;
    }
    unit += end - begin;
  }
  return true;
}

void Win32Shaper::ShapeItemAhead(std::size_t start, std::size_t end, const SCRIPT_ANALYSIS& analysis) {
  const std::u16string_view text = ahead_.text;
  // Shaped a stretch at a time: what a call costs grows faster than what it is given
  // (Wine's Arabic shaping), and a stretch of white space's end to white space's end is
  // shaped as it would be in the whole line.
  // FIXME: but for kerning: a face that kerned a space against the letter after it would
  // place that space otherwise at a stretch's end than inside a piece shaped alone (no
  // face the tests draw in does); the glyphs at a piece's own ends are checked.
  std::vector<std::size_t> stretches{start};
  for (std::size_t at = start, last_place = start; at < end;) {
    const std::size_t next = std::min(ClusterEnd(text.substr(0, end), at), end);
    if (next < end && IsWhiteSpace(text[next - 1]) && !IsWhiteSpace(text[next])) {
      if (next - stretches.back() > kLongestStretch && last_place > stretches.back()) stretches.push_back(last_place);
      last_place = next;
    }
    at = next;
  }
  stretches.push_back(end);
  const std::size_t count = stretches.size() - 1;
  const auto stretch_of = [&](std::size_t unit) {
    return static_cast<std::size_t>(std::upper_bound(stretches.begin(), stretches.end(), unit) - stretches.begin()) - 1;
  };
  // Each stretch in each face it needs, once.
  std::vector<std::unique_ptr<Run>> in_face(count * kFaceCount);
  const auto shaped_in = [&](std::size_t stretch, std::size_t face) -> Run& {
    std::unique_ptr<Run>& made = in_face[stretch * kFaceCount + face];
    if (!made) {
      made = std::make_unique<Run>(Unshaped(stretches[stretch], stretches[stretch + 1], analysis, face));
      if (ShapeRun(text, *made)) FindWidthRule(*made);
    }
    return *made;
  };
  bool shaped = true;
  for (std::size_t stretch = 0; stretch < count; ++stretch) shaped = shaped_in(stretch, 0).count != 0 && shaped;
  const std::vector<bool> missing = MissingUnits(text, start, end);
  std::copy(missing.begin(), missing.end(), ahead_.missing.begin() + static_cast<std::ptrdiff_t>(start));
  if (!shaped || std::none_of(missing.begin(), missing.end(), [](bool lacking) { return lacking; })) {
    // An item a face could not shape is shaped afresh with every piece of it.
    for (std::size_t stretch = 0; stretch < count; ++stretch) ahead_.runs.push_back(std::move(*in_face[stretch * kFaceCount]));
    return;
  }
  // Each run cut out of its stretch in its face where it meets white space, else shaped
  // on its own.
  const auto white_at = [&](std::size_t edge) {
    return edge == start || edge == end || IsWhiteSpace(text[edge - 1]) || IsWhiteSpace(text[edge]);
  };
  for (const FaceRun& face_run : FaceRuns(text, start, end, missing, shaped)) {
    for (std::size_t from = face_run.from; from < face_run.to;) {
      const std::size_t stretch = stretch_of(from);
      const std::size_t to = std::min(face_run.to, stretches[stretch + 1]);
      Run run;
      if (white_at(from) && white_at(to)) {
        const Run& all = shaped_in(stretch, face_run.face);
        run.clusters.resize(to - from);
        if (CutRun(all, from - all.start, to - all.start, run, run.clusters.data())) {
          ahead_.runs.push_back(std::move(run));
          from = to;
          continue;
        }
      }
      // Not cut out: the face run is shaped whole, as alone.
      run = Unshaped(from, face_run.to, analysis, face_run.face);
      ShapeRun(text, run);
      ahead_.runs.push_back(std::move(run));
      from = face_run.to;
    }
  }
}

bool Win32Shaper::FromAhead(std::u16string_view text, pane::Direction direction, Shaped& shaped) {
  const std::u16string_view held = ahead_.text;
  if (held.empty() || text.empty() || direction != ahead_.direction) return false;
  const auto at = reinterpret_cast<std::uintptr_t>(text.data());
  if (at < ahead_.source || (at - ahead_.source) % sizeof(char16_t) != 0) return false;
  const std::size_t from = (at - ahead_.source) / sizeof(char16_t);
  if (from > held.size() || text.size() > held.size() - from) return false;
  const std::size_t to = from + text.size();
  if (!ahead_.cuttable[from] || !ahead_.cuttable[to] || ahead_.unsure[to] != ahead_.unsure[from]) return false;
  if (std::memcmp(text.data(), held.data() + from, text.size() * sizeof(char16_t)) != 0) return false;
  std::vector<Run> runs;
  std::vector<WORD> clusters(text.size());
  auto run = std::upper_bound(ahead_.runs.begin(), ahead_.runs.end(), from,
                              [](std::size_t unit, const Run& candidate) { return unit < candidate.start + candidate.length; });
  for (; run != ahead_.runs.end() && run->start < to; ++run) {
    Run cut;
    const std::size_t low = std::max(from, run->start);
    const std::size_t high = std::min(to, run->start + run->length);
    if (!CutRun(*run, low - run->start, high - run->start, cut, clusters.data() + (low - from))) return false;
    cut.start -= from;
    runs.push_back(std::move(cut));
  }
  // An item the piece cuts, of which the piece holds only what the pane's face lacks:
  // alone, the piece would give it whole to one face where that face has all of it.
  auto item = std::upper_bound(ahead_.items.begin(), ahead_.items.end(), from,
                               [](std::size_t unit, const auto& candidate) { return unit < candidate.second; });
  for (; item != ahead_.items.end() && item->first < to; ++item) {
    const std::size_t low = std::max(from, item->first);
    const std::size_t high = std::min(to, item->second);
    if (low == item->first && high == item->second) continue;
    if (!std::all_of(ahead_.missing.begin() + static_cast<std::ptrdiff_t>(low),
                     ahead_.missing.begin() + static_cast<std::ptrdiff_t>(high), [](bool lacking) { return lacking; })) {
      continue;
    }
    const std::size_t face = FaceFor(held.substr(low, std::min(ClusterEnd(held.substr(0, high), low), high) - low));
    if (face == 0 || !Covers(face, held.substr(low, high - low))) continue;
    for (const Run& cut : runs) {
      if (cut.start + from < high && cut.start + from + cut.length > low && cut.face != face) return false;
    }
  }
  shaped = Placed(std::move(runs), std::move(clusters));
  return true;
}

std::unique_ptr<pane::ShapedPiece> Win32Shaper::Shape(std::u16string_view text, pane::Direction direction) {
  auto shaped = std::make_unique<Shaped>();
  int width = 0;
  if (KeptAt(text, direction, &width) != kNotKept) {
    shaped->width = width;
    shaped->unshaped.assign(text);
    shaped->direction = direction;
  } else if (!FromAhead(text, direction, *shaped)) {
    *shaped = ShapeRuns(text, direction);
  }
  return shaped;
}

const Win32Shaper::Shaped& Win32Shaper::Filled(const pane::ShapedPiece& piece) {
  const Shaped& shaped = Of(piece);
  if (!shaped.unshaped.empty()) {
    // Alone, as it comes out cut out of what was shaped ahead (its width is that already).
    Shaped made = ShapeRuns(shaped.unshaped, shaped.direction);
    shaped.runs = std::move(made.runs);
    shaped.clusters = std::move(made.clusters);
    std::u16string().swap(shaped.unshaped);
  }
  return shaped;
}

std::size_t Win32Shaper::RowBreak(std::u16string_view text, double width, pane::Direction direction,
                                  bool anywhere) {
  if (text.empty()) return 0;
  return RowBreakOf(ShapeRuns(text, direction), text, width, anywhere);
}

std::size_t Win32Shaper::ShapedRowBreak(const pane::ShapedPiece& piece, std::u16string_view text, double width,
                                        pane::Direction direction, bool anywhere, double) {
  if (text.empty()) return 0;
  int kept_width = 0;
  const std::size_t from = Of(piece).unshaped.empty() ? kNotKept : KeptAt(text, direction, &kept_width);
  if (from == kNotKept) return RowBreakOf(Filled(piece), text, width, anywhere);
  unit_widths_.assign(text.size(), 0);
  unit_breaks_.assign(text.size(), SCRIPT_LOGATTR{});
  for (std::size_t unit = 0; unit < text.size(); ++unit) {
    const std::size_t at = from + unit;
    const KeptBlock& block = *kept_.blocks[at / KeptBlock::kUnits];
    const std::uint8_t flags = block.flags[at % KeptBlock::kUnits];
    unit_widths_[unit] = block.widths[at % KeptBlock::kUnits];
    unit_breaks_[unit].fSoftBreak = (flags & kSoftBreak) != 0;
    unit_breaks_[unit].fWhiteSpace = (flags & kWhiteSpace) != 0;
  }
  return RowBreakIn(text, unit_widths_, unit_breaks_, width, anywhere);
}

std::size_t Win32Shaper::RowBreakOf(const Shaped& shaped, std::u16string_view text, double width, bool anywhere) {
  // Each unit's width, in logical order, and where a line may break.
  unit_widths_.assign(text.size(), 0);
  unit_breaks_.assign(text.size(), SCRIPT_LOGATTR{});
  for (const Run& run : shaped.runs) {
    if (run.count != 0) {
      ScriptGetLogicalWidths(&run.analysis, static_cast<int>(run.length), static_cast<int>(run.count),
                             run.Advances(), ClustersOf(shaped, run), run.Attributes(), unit_widths_.data() + run.start);
    }
    ScriptBreak(Wide(text.substr(run.start)), static_cast<int>(run.length), &run.analysis,
                unit_breaks_.data() + run.start);
  }
  return RowBreakIn(text, unit_widths_, unit_breaks_, width, anywhere);
}

std::size_t Win32Shaper::RowBreakIn(std::u16string_view text, const std::vector<int>& widths,
                                    const std::vector<SCRIPT_LOGATTR>& breaks, double width, bool anywhere) {
  double sum = 0;
  double inked = 0;  // the width up to the last unit that is not white space
  std::size_t fitting_break = 0;
  for (std::size_t unit = 0; unit < text.size(); ++unit) {
    // ScriptBreak sees one run at a time: after white space that ends the run before,
    // a line may break too.
    const bool after_space = unit > 0 && breaks[unit - 1].fWhiteSpace && !breaks[unit].fWhiteSpace;
    if (unit > 0 && (breaks[unit].fSoftBreak || after_space) && inked <= width) fitting_break = unit;
    sum += widths[unit];
    if (!breaks[unit].fWhiteSpace) {
      inked = sum;
      if (inked > width) break;
    }
  }
  if (inked <= width) return text.size();
  if (fitting_break > 0 || !anywhere) return fitting_break;
  // No break fits on an empty row: as many whole characters as fit, never inside one.
  std::size_t stop = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t next = ClusterEnd(text, at);
    double upto = 0;
    for (std::size_t unit = 0; unit < next; ++unit) upto += widths[unit];
    if (upto > width) break;
    stop = next;
    at = next;
  }
  return stop;
}

double Win32Shaper::CaretX(const pane::ShapedPiece& piece, std::size_t offset) {
  const Shaped& shaped = Filled(piece);
  if (shaped.runs.empty()) return 0;
  // The run that holds the unit after the caret; at the end, the trailing edge of the last unit.
  const Run* holder = nullptr;
  bool trailing = false;
  for (const Run& run : shaped.runs) {
    if (offset >= run.start && offset < run.start + run.length) holder = &run;
  }
  if (holder == nullptr) {
    for (const Run& run : shaped.runs) {
      if (offset == run.start + run.length) holder = &run;
    }
    trailing = true;
  }
  if (holder == nullptr || holder->count == 0) return holder ? holder->left : 0;
  const int cp = static_cast<int>(trailing ? holder->length - 1 : offset - holder->start);
  int x = 0;
  ScriptCPtoX(cp, trailing ? TRUE : FALSE, static_cast<int>(holder->length), static_cast<int>(holder->count),
              ClustersOf(shaped, *holder), holder->Attributes(), holder->Advances(), &holder->analysis, &x);
  return holder->left + x;
}

std::pair<double, double> Win32Shaper::CharacterSpan(const pane::ShapedPiece& piece, std::size_t from,
                                                     std::size_t to) {
  const Shaped& shaped = Filled(piece);
  for (const Run& run : shaped.runs) {
    if (from < run.start || from >= run.start + run.length || run.count == 0) continue;
    // Both edges within the run that holds the character: its leading edge and the
    // trailing edge of its last unit.
    const std::size_t last = std::min(std::max(to, from + 1), run.start + run.length) - 1;
    int a = 0;
    int b = 0;
    ScriptCPtoX(static_cast<int>(from - run.start), FALSE, static_cast<int>(run.length),
                static_cast<int>(run.count), ClustersOf(shaped, run), run.Attributes(), run.Advances(),
                &run.analysis, &a);
    ScriptCPtoX(static_cast<int>(last - run.start), TRUE, static_cast<int>(run.length),
                static_cast<int>(run.count), ClustersOf(shaped, run), run.Attributes(), run.Advances(),
                &run.analysis, &b);
    return {run.left + std::min(a, b), run.left + std::max(a, b)};
  }
  const double x = CaretX(piece, from);
  return {x, x};
}

std::size_t Win32Shaper::OffsetAt(const pane::ShapedPiece& piece, double x) {
  const Shaped& shaped = Filled(piece);
  if (shaped.runs.empty()) return 0;
  const Run* run = &shaped.runs.front();
  for (const Run& candidate : shaped.runs) {
    if (x >= candidate.left) run = &candidate;
  }
  if (run->count == 0) return run->start;
  int cp = 0;
  int trailing = 0;
  ScriptXtoCP(static_cast<int>(std::lround(x)) - run->left, static_cast<int>(run->length),
              static_cast<int>(run->count), ClustersOf(shaped, *run), run->Attributes(), run->Advances(),
              &run->analysis, &cp, &trailing);
  const auto inside = static_cast<long long>(cp) + trailing;
  return run->start + static_cast<std::size_t>(std::clamp<long long>(inside, 0, static_cast<long long>(run->length)));
}

void Win32Shaper::Draw(HDC dc, const pane::ShapedPiece& piece, int x, int top, std::size_t selected_from,
                       std::size_t selected_to, HBRUSH selection, COLORREF selected_text) {
  const Shaped& shaped = Filled(piece);
  const int height = static_cast<int>(row_height_);
  SetBkMode(dc, TRANSPARENT);
  auto draw_runs = [&] {
    for (const Run& run : shaped.runs) {
      if (run.count == 0) continue;
      Face& face = *faces_[run.face];
      SelectObject(dc, face.font);
      // Every face on the pane's baseline.
      ScriptTextOut(dc, &face.cache, x + run.left, top + ascent_ - face.ascent, 0, nullptr, &run.analysis,
                    nullptr, 0, run.GlyphData(), static_cast<int>(run.count), run.Advances(), nullptr,
                    run.Offsets());
    }
  };
  draw_runs();
  if (selected_from >= selected_to) return;
  // The selection: its spans in each run, filled, and the text drawn again over them in
  // the selection's colour, clipped to them (a span of a right-to-left run lies reversed).
  const int saved = SaveDC(dc);
  HRGN spans = CreateRectRgn(0, 0, 0, 0);
  for (const Run& run : shaped.runs) {
    const std::size_t from = std::max(selected_from, run.start);
    const std::size_t to = std::min(selected_to, run.start + run.length);
    if (from >= to || run.count == 0) continue;
    int a = 0;
    int b = 0;
    ScriptCPtoX(static_cast<int>(from - run.start), FALSE, static_cast<int>(run.length),
                static_cast<int>(run.count), ClustersOf(shaped, run), run.Attributes(), run.Advances(),
                &run.analysis, &a);
    ScriptCPtoX(static_cast<int>(to - run.start - 1), TRUE, static_cast<int>(run.length),
                static_cast<int>(run.count), ClustersOf(shaped, run), run.Attributes(), run.Advances(),
                &run.analysis, &b);
    RECT span{x + run.left + std::min(a, b), top, x + run.left + std::max(a, b), top + height};
    FillRect(dc, &span, selection);
    HRGN one = CreateRectRgnIndirect(&span);
    CombineRgn(spans, spans, one, RGN_OR);
    DeleteObject(one);
  }
  ExtSelectClipRgn(dc, spans, RGN_AND);
  DeleteObject(spans);
  SetTextColor(dc, selected_text);
  draw_runs();
  RestoreDC(dc, saved);
}

}  // namespace win32set
