#include "win/profile_document.h"

#include "win/profile_store.h"

namespace win::detail {
namespace {

constexpr std::size_t npos = std::string::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Position of the first `wanted` byte that stands as a character of its own:
// in GBK, "]" (0x5D) can also be the trail byte of a double-byte character.
size_t FindSingleByte(std::string_view s, char wanted, size_t from = 0) {
  for (size_t i = from; i < s.size(); ++i) {
    if (StartsDoubleByte(s, i)) {
      ++i;
      continue;
    }
    if (s[i] == wanted) return i;
  }
  return npos;
}

bool HoldsLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != npos; }

}  // namespace

IniDocument::Line IniDocument::Classify(std::string text, std::string ending, bool in_section) {
  Line line;
  std::string_view trimmed = TrimBlanks(text);
  if (!trimmed.empty() && trimmed.front() == '[') {
    std::string_view inner = trimmed.substr(1);
    size_t close = FindSingleByte(inner, ']');
    line.kind = Kind::kSection;
    line.name = std::string(TrimBlanks(inner.substr(0, close)));
  } else if (in_section && !trimmed.empty() && trimmed.front() != ';') {
    // "=" (0x3D) is never a GBK trail byte, so a plain search is safe.
    size_t eq = text.find('=');
    if (eq != npos) {
      line.kind = Kind::kKey;
      line.name = std::string(TrimBlanks(std::string_view(text).substr(0, eq)));
      line.value_at = eq + 1;
    }
  }
  line.text = std::move(text);
  line.ending = std::move(ending);
  return line;
}

IniDocument IniDocument::Parse(std::string_view bytes) {
  IniDocument doc;
  SplitFile file = SplitProfileFile(bytes);
  doc.encoding_ = file.encoding;
  doc.mark_ = std::string(file.mark);
  doc.tail_ = std::string(file.tail);
  bool in_section = false;
  for (const FileLine& raw : file.lines) {
    Line line = Classify(DecodeToGbk(file.encoding, raw.bytes), raw.ending, in_section);
    if (file.encoding != FileEncoding::kAnsi) line.raw = std::string(raw.bytes);
    if (line.kind == Kind::kSection) in_section = true;
    doc.lines_.push_back(std::move(line));
  }
  for (const FileLine& raw : file.lines) {
    if (!raw.ending.empty()) {
      doc.newline_ = raw.ending;
      break;
    }
  }
  return doc;
}

size_t IniDocument::FindSection(std::string_view name) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::kSection && SameName(lines_[i].name, name)) return i;
  return npos;
}

size_t IniDocument::FindKey(size_t header, std::string_view name) const {
  for (size_t i = header + 1; i < lines_.size() && lines_[i].kind != Kind::kSection; ++i)
    if (lines_[i].kind == Kind::kKey && SameName(lines_[i].name, name)) return i;
  return npos;
}

std::string IniDocument::AsTheFileHoldsIt(std::string_view gbk) const {
  if (encoding_ == FileEncoding::kAnsi) return std::string(gbk);
  return DecodeToGbk(encoding_, EncodeFromGbk(encoding_, gbk));
}

std::optional<std::string> IniDocument::Find(std::string_view section_name, std::string_view key_name) const {
  const std::string section = AsTheFileHoldsIt(section_name), key = AsTheFileHoldsIt(key_name);
  size_t header = FindSection(TrimBlanks(section));
  if (header == npos) return std::nullopt;
  size_t at = FindKey(header, TrimBlanks(key));
  if (at == npos) return std::nullopt;
  std::string_view value = std::string_view(lines_[at].text).substr(lines_[at].value_at);
  // A value ends at a NUL byte, as it would in the C string a caller reads.
  value = value.substr(0, value.find('\0'));
  value = TrimBlanks(value);
  // A value typed in quotes, double or single, stands for what is between
  // them; neither quote is ever a GBK trail byte, so the last byte is a
  // quote of its own.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value.substr(0, kProfileValueMax));
}

bool IniDocument::Set(std::string_view section_name, std::string_view key_name, std::string_view value_text) {
  const std::string section_held = AsTheFileHoldsIt(section_name), key_held = AsTheFileHoldsIt(key_name),
                    value_held = AsTheFileHoldsIt(value_text);
  std::string_view section = section_held, key = key_held, value = value_held;
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  if (section.empty() || key.empty()) return false;
  if (HoldsLineBreakOrNul(section) || HoldsLineBreakOrNul(key) || HoldsLineBreakOrNul(value)) return false;
  // The name must end where its header line's "]" is found on reading; a
  // lone GBK lead byte at its end would swallow that "]".
  if (FindSingleByte(std::string(section) + "]", ']') != section.size()) return false;
  if (key.find('=') != npos || key.front() == '[' || key.front() == ';') return false;

  size_t header = FindSection(section);
  if (header != npos) {
    size_t at = FindKey(header, key);
    if (at != npos) {
      // The key keeps its place and the spelling it has in the file.
      Line& line = lines_[at];
      line.text = line.name + "=" + std::string(value);
      line.value_at = line.name.size() + 1;
      line.raw.reset();
      return true;
    }
    // After the section's last line that is not blank, so that blank lines
    // between this section and the next stay between them.
    size_t last = header;
    for (size_t i = header + 1; i < lines_.size() && lines_[i].kind != Kind::kSection; ++i)
      if (!TrimBlanks(lines_[i].text).empty()) last = i;
    InsertLine(last + 1, std::string(key) + "=" + std::string(value));
    return true;
  }
  InsertLine(lines_.size(), "[" + std::string(section) + "]");
  InsertLine(lines_.size(), std::string(key) + "=" + std::string(value));
  return true;
}

void IniDocument::InsertLine(size_t at, std::string text) {
  if (at > 0 && lines_[at - 1].ending.empty()) lines_[at - 1].ending = newline_;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Classify(std::move(text), newline_, true));
}

std::string IniDocument::Serialize() const {
  std::string out = mark_;
  for (const Line& line : lines_) {
    out += line.raw ? *line.raw : EncodeFromGbk(encoding_, line.text);
    out += EncodeFromGbk(encoding_, line.ending);
  }
  return out + tail_;
}

}  // namespace win::detail
