#include "widgetsets/win32/pane/win32_shaper.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "widgetsets/pane/characters.h"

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
    L"DejaVu Sans", L"Noto Sans", L"Symbola", L"Noto Sans CJK SC", L"Noto Sans Symbols",
    L"Noto Sans Symbols2", L"FreeSans", L"Unifont",
};
constexpr std::size_t kFaceCount = std::size(kFallbackFaces) + 1;
constexpr std::size_t kNoFace = static_cast<std::size_t>(-1);

// Characters whose face is remembered, before the memory starts afresh.
constexpr std::size_t kFacesRemembered = 4096;

const wchar_t* Wide(std::u16string_view text) { return reinterpret_cast<const wchar_t*>(text.data()); }

using pane::CodePointAt;

// Where the character (extended grapheme cluster) that starts at `from` ends.
std::size_t ClusterEnd(std::u16string_view text, std::size_t from) { return pane::ClusterEnd(text, from, text.size()); }

// Characters that draw nothing of their own (joiners, selectors, format controls): no
// face needs a glyph for them.
bool IsInvisible(char32_t c) {
  return c == 0x00AD || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
         c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0000 && c <= 0xE0FFF);
}

SCRIPT_STATE StateFor(pane::Direction direction) {
  SCRIPT_STATE state{};
  state.uBidiLevel = direction == pane::Direction::RightToLeft ? 1 : 0;
  return state;
}

}  // namespace

Win32Shaper::Win32Shaper() : dc_(CreateCompatibleDC(nullptr)) {
  SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

Win32Shaper::~Win32Shaper() {
  ForgetFaces();
  if (dc_) DeleteDC(dc_);
}

void Win32Shaper::ForgetFaces() {
  for (auto& face : faces_) {
    if (!face) continue;
    if (face->cache) ScriptFreeCache(&face->cache);
    if (face->owned && face->font) DeleteObject(face->font);
  }
  faces_.clear();
  faces_tried_.clear();
  face_of_.clear();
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
  SelectObject(dc_, font);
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
      SelectObject(dc_, font);
      wchar_t made[LF_FACESIZE] = {};
      GetTextFaceW(dc_, LF_FACESIZE, made);
      SelectObject(dc_, font_);
      if (std::wstring_view(made) == name) {
        auto face = std::make_unique<Face>();
        face->font = font;
        face->owned = true;
        SelectObject(dc_, font);
        TEXTMETRICW metrics{};
        if (GetTextMetricsW(dc_, &metrics)) face->ascent = metrics.tmAscent;
        SCRIPT_FONTPROPERTIES properties{};
        properties.cBytes = sizeof(properties);
        if (SUCCEEDED(ScriptGetFontProperties(dc_, &face->cache, &properties))) face->missing_glyph = properties.wgDefault;
        SelectObject(dc_, font_);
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
  SelectObject(dc_, face.font);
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
  SelectObject(dc_, font_);
  return covered;
}

std::size_t Win32Shaper::FaceFor(std::u16string_view cluster) {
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

bool Win32Shaper::ShapeRun(std::u16string_view text, Run& run) {
  Face& face = *faces_[run.face];
  const std::u16string_view units = text.substr(run.start, run.length);
  SelectObject(dc_, face.font);
  std::size_t capacity = units.size() * 3 / 2 + 16;
  HRESULT result = E_OUTOFMEMORY;
  int glyph_count = 0;
  run.clusters.assign(units.size(), 0);
  for (int attempt = 0; attempt < 4 && result == E_OUTOFMEMORY; ++attempt, capacity *= 2) {
    run.glyphs.assign(capacity, 0);
    run.attributes.assign(capacity, SCRIPT_VISATTR{});
    result = ScriptShape(dc_, &face.cache, Wide(units), static_cast<int>(units.size()), static_cast<int>(capacity),
                         &run.analysis, run.glyphs.data(), run.clusters.data(), run.attributes.data(), &glyph_count);
    if (result == USP_E_SCRIPT_NOT_IN_FONT && run.analysis.eScript != SCRIPT_UNDEFINED) {
      // The face has no shaping of its own for the script: its glyphs, one by one.
      run.analysis.eScript = SCRIPT_UNDEFINED;
      result = E_OUTOFMEMORY;
      --attempt;
      capacity /= 2;
    }
  }
  if (FAILED(result)) {
    SelectObject(dc_, font_);
    run.glyphs.clear();
    run.attributes.clear();
    run.advances.clear();
    run.offsets.clear();
    run.width = 0;
    return false;
  }
  run.glyphs.resize(static_cast<std::size_t>(glyph_count));
  run.attributes.resize(static_cast<std::size_t>(glyph_count));
  run.advances.assign(static_cast<std::size_t>(glyph_count), 0);
  run.offsets.assign(static_cast<std::size_t>(glyph_count), GOFFSET{});
  ABC abc{};
  result = ScriptPlace(dc_, &face.cache, run.glyphs.data(), glyph_count, run.attributes.data(), &run.analysis,
                       run.advances.data(), run.offsets.data(), &abc);
  SelectObject(dc_, font_);
  run.width = SUCCEEDED(result) ? abc.abcA + static_cast<int>(abc.abcB) + abc.abcC : 0;
  return SUCCEEDED(result);
}

void Win32Shaper::ShapeItem(std::u16string_view text, std::size_t start, std::size_t end,
                            const SCRIPT_ANALYSIS& analysis, std::vector<Run>& runs) {
  Run whole;
  whole.start = start;
  whole.length = end - start;
  whole.analysis = analysis;
  const bool shaped = ShapeRun(text, whole);
  // Which units the pane's face lacks. Its glyph for a character it lacks is no sure
  // sign (a bitmap face such as "System" draws its default character, a bar), so the
  // face's own map is asked.
  std::vector<bool> missing(end - start, false);
  bool any_missing = !shaped;
  {
    const std::u16string_view units = text.substr(start, end - start);
    std::vector<WORD> glyphs(units.size(), 0);
    SelectObject(dc_, font_);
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
        lacking = !outline_face_ ||
                  ScriptGetCMap(dc_, &faces_[0]->cache, Wide(units.substr(at, 2)), 2, 0, pair) != S_OK;
      }
      for (std::size_t unit = at; unit < at + length; ++unit) missing[unit] = lacking;
      any_missing = any_missing || lacking;
      at += length;
    }
  }
  auto lacks = [&](std::size_t from, std::size_t to) {
    if (!shaped) return true;
    for (std::size_t unit = from; unit < to; ++unit) {
      if (missing[unit - start]) return true;
    }
    return false;
  };
  if (!any_missing) {
    runs.push_back(std::move(whole));
    return;
  }
  // Units [from, to) of the item, shaped in one face.
  const auto add_run = [&](std::size_t from, std::size_t to, std::size_t face) {
    Run run;
    run.start = from;
    run.length = to - from;
    run.analysis = analysis;
    run.face = face;
    ShapeRun(text, run);
    runs.push_back(std::move(run));
  };
  // An item the pane's face lacks throughout (a script it has no letters for) goes whole
  // to the face of its first character where that face has all of it.
  if (std::all_of(missing.begin(), missing.end(), [](bool lacking) { return lacking; })) {
    const std::size_t first_end = std::min(ClusterEnd(text.substr(0, end), start), end);
    const std::size_t face = FaceFor(text.substr(start, first_end - start));
    if (face != 0 && Covers(face, text.substr(start, end - start))) return add_run(start, end, face);
  }
  // Cluster by cluster, each to the face that has it; neighbours of one face go together.
  std::size_t run_start = start;
  std::size_t run_face = kNoFace;
  for (std::size_t at = start; at < end;) {
    const std::size_t next = std::min(ClusterEnd(text.substr(0, end), at), end);
    const std::size_t face = lacks(at, next) ? FaceFor(text.substr(at, next - at)) : 0;
    if (face != run_face && run_face != kNoFace) {
      add_run(run_start, at, run_face);
      run_start = at;
    }
    run_face = face;
    at = next;
  }
  add_run(run_start, end, run_face == kNoFace ? 0 : run_face);
}

Win32Shaper::Shaped Win32Shaper::ShapeRuns(std::u16string_view text, pane::Direction direction) {
  Shaped shaped;
  if (text.empty()) return shaped;
  SCRIPT_CONTROL control{};
  const SCRIPT_STATE state = StateFor(direction);
  std::vector<SCRIPT_ITEM> items(text.size() / 4 + 8);
  int count = 0;
  HRESULT result = E_OUTOFMEMORY;
  while (result == E_OUTOFMEMORY && items.size() <= text.size() + 8) {
    result = ScriptItemize(Wide(text), static_cast<int>(text.size()), static_cast<int>(items.size()) - 1, &control,
                           &state, items.data(), &count);
    if (result == E_OUTOFMEMORY) items.resize(items.size() * 2);
  }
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
  // Left to right as the paragraph's direction orders its levels.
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

std::unique_ptr<pane::ShapedPiece> Win32Shaper::Shape(std::u16string_view text, pane::Direction direction) {
  return std::make_unique<Shaped>(ShapeRuns(text, direction));
}

std::size_t Win32Shaper::RowBreak(std::u16string_view text, double width, pane::Direction direction,
                                  bool anywhere) {
  if (text.empty()) return 0;
  const Shaped shaped = ShapeRuns(text, direction);
  // Each unit's width, in logical order, and where a line may break.
  std::vector<int> widths(text.size(), 0);
  std::vector<SCRIPT_LOGATTR> breaks(text.size(), SCRIPT_LOGATTR{});
  for (const Run& run : shaped.runs) {
    if (!run.glyphs.empty()) {
      ScriptGetLogicalWidths(&run.analysis, static_cast<int>(run.length), static_cast<int>(run.glyphs.size()),
                             run.advances.data(), run.clusters.data(), run.attributes.data(), widths.data() + run.start);
    }
    ScriptBreak(Wide(text.substr(run.start)), static_cast<int>(run.length), &run.analysis, breaks.data() + run.start);
  }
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
  const Shaped& shaped = Of(piece);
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
  if (holder == nullptr || holder->glyphs.empty()) return holder ? holder->left : 0;
  const int cp = static_cast<int>(trailing ? holder->length - 1 : offset - holder->start);
  int x = 0;
  ScriptCPtoX(cp, trailing ? TRUE : FALSE, static_cast<int>(holder->length), static_cast<int>(holder->glyphs.size()),
              holder->clusters.data(), holder->attributes.data(), holder->advances.data(), &holder->analysis, &x);
  return holder->left + x;
}

std::pair<double, double> Win32Shaper::CharacterSpan(const pane::ShapedPiece& piece, std::size_t from,
                                                     std::size_t to) {
  const Shaped& shaped = Of(piece);
  for (const Run& run : shaped.runs) {
    if (from < run.start || from >= run.start + run.length || run.glyphs.empty()) continue;
    // Both edges within the run that holds the character: its leading edge and the
    // trailing edge of its last unit.
    const std::size_t last = std::min(std::max(to, from + 1), run.start + run.length) - 1;
    int a = 0;
    int b = 0;
    ScriptCPtoX(static_cast<int>(from - run.start), FALSE, static_cast<int>(run.length),
                static_cast<int>(run.glyphs.size()), run.clusters.data(), run.attributes.data(), run.advances.data(),
                &run.analysis, &a);
    ScriptCPtoX(static_cast<int>(last - run.start), TRUE, static_cast<int>(run.length),
                static_cast<int>(run.glyphs.size()), run.clusters.data(), run.attributes.data(), run.advances.data(),
                &run.analysis, &b);
    return {run.left + std::min(a, b), run.left + std::max(a, b)};
  }
  const double x = CaretX(piece, from);
  return {x, x};
}

std::size_t Win32Shaper::OffsetAt(const pane::ShapedPiece& piece, double x) {
  const Shaped& shaped = Of(piece);
  if (shaped.runs.empty()) return 0;
  const Run* run = &shaped.runs.front();
  for (const Run& candidate : shaped.runs) {
    if (x >= candidate.left) run = &candidate;
  }
  if (run->glyphs.empty()) return run->start;
  int cp = 0;
  int trailing = 0;
  ScriptXtoCP(static_cast<int>(std::lround(x)) - run->left, static_cast<int>(run->length),
              static_cast<int>(run->glyphs.size()), run->clusters.data(), run->attributes.data(), run->advances.data(),
              &run->analysis, &cp, &trailing);
  const auto inside = static_cast<long long>(cp) + trailing;
  return run->start + static_cast<std::size_t>(std::clamp<long long>(inside, 0, static_cast<long long>(run->length)));
}

void Win32Shaper::Draw(HDC dc, const pane::ShapedPiece& piece, int x, int top, std::size_t selected_from,
                       std::size_t selected_to, HBRUSH selection, COLORREF selected_text) {
  const Shaped& shaped = Of(piece);
  const int height = static_cast<int>(row_height_);
  SetBkMode(dc, TRANSPARENT);
  auto draw_runs = [&] {
    for (const Run& run : shaped.runs) {
      if (run.glyphs.empty()) continue;
      Face& face = *faces_[run.face];
      SelectObject(dc, face.font);
      // Every face on the pane's baseline.
      ScriptTextOut(dc, &face.cache, x + run.left, top + ascent_ - face.ascent, 0, nullptr, &run.analysis,
                    nullptr, 0, run.glyphs.data(), static_cast<int>(run.glyphs.size()), run.advances.data(), nullptr,
                    run.offsets.data());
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
    if (from >= to || run.glyphs.empty()) continue;
    int a = 0;
    int b = 0;
    ScriptCPtoX(static_cast<int>(from - run.start), FALSE, static_cast<int>(run.length),
                static_cast<int>(run.glyphs.size()), run.clusters.data(), run.attributes.data(), run.advances.data(),
                &run.analysis, &a);
    ScriptCPtoX(static_cast<int>(to - run.start - 1), TRUE, static_cast<int>(run.length),
                static_cast<int>(run.glyphs.size()), run.clusters.data(), run.attributes.data(), run.advances.data(),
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
