#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_STROKER_H

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "text/gbk.h"
#include "vcl/paint/font_engine.h"

namespace vcl::paint::detail {
extern const char kFontsConf[];
}

namespace vcl::paint {
namespace detail {

namespace {

std::u32string Utf16ToUtf32(std::u16string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

struct FaceHandle {
  FT_Face face = nullptr;
  bool embolden = false;  // fontconfig asked for a synthetic bold
  bool cjk_metrics = false;
  std::string file;
  int index = 0;
  std::string family;
};

class Library {
 public:
  static Library& Get() {
    static Library lib;
    return lib;
  }

  std::mutex mutex;

  // The best face for a family (GBK name) and weight, in the Chinese locale.
  FaceHandle Match(const std::string& family_utf8, bool bold) {
    FaceHandle out;
    if (!config_) return out;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_utf8.c_str()));
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config_, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(config_, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return out;
    FcChar8* file = nullptr;
    int index = 0;
    FcBool embolden = FcFalse;
    FcChar8* fam = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
      FcPatternGetString(match, FC_FAMILY, 0, &fam);
      out.file = reinterpret_cast<const char*>(file);
      out.index = index;
      out.family = fam ? reinterpret_cast<const char*>(fam) : "";
      out.embolden = embolden == FcTrue;
      out.cjk_metrics = out.family.find("CJK") != std::string::npos;
      out.face = OpenFace(out.file, index);
    }
    FcPatternDestroy(match);
    return out;
  }

 private:
  Library() {
    if (FT_Init_FreeType(&ft_) != 0) ft_ = nullptr;
    // Our configuration includes the system's and puts its strong matches
    // of the forms' family names after it.
    config_ = FcConfigCreate();
    if (config_ &&
        (!FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(kFontsConf), FcTrue) ||
         !FcConfigBuildFonts(config_))) {
      FcConfigDestroy(config_);
      config_ = FcInitLoadConfigAndFonts();
    }
  }

  FT_Face OpenFace(const std::string& file, int index) {
    auto key = std::make_pair(file, index);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    // The face index from fontconfig selects the face inside a collection
    // (.ttc); the Chinese face of the Noto collections is not face 0.
    if (!ft_ || FT_New_Face(ft_, file.c_str(), index, &face) != 0) face = nullptr;
    faces_[key] = face;
    return face;
  }

  FT_Library ft_ = nullptr;
  FcConfig* config_ = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> faces_;
};

class FreeTypeSizedFont final : public SizedFont {
 public:
  FreeTypeSizedFont(const Font& font) : height_(std::max(font.height, 1)) {
    Library& lib = Library::Get();
    std::string family = text::GbkToUtf8(font.name);
    primary_ = lib.Match(family, font.bold);
    // Characters the chosen face lacks (Han characters in a Latin face) come
    // from a Chinese face of the same weight.
    fallback_ = lib.Match("Noto Sans CJK SC", font.bold);
    info.file = primary_.file;
    info.index = primary_.index;
    info.family = primary_.family;
    synthetic_bold_ = font.bold;
    if (primary_.face) {
      FT_New_Size(primary_.face, &primary_size_);
      Activate(primary_, primary_size_);
    }
    if (fallback_.face) FT_New_Size(fallback_.face, &fallback_size_);
    // A line is as high as the character height for the Chinese faces, whose
    // ideographs fill an em box standing 0.88 em above the baseline, as the
    // Song faces of the room PCs have it; Latin faces keep their own metrics.
    if (!primary_.face || primary_.cjk_metrics) {
      ascent = int(height_ * 0.88 + 0.5);
      line_height = height_;
    } else {
      const FT_Size_Metrics& m = primary_.face->size->metrics;
      ascent = int((m.ascender + 63) >> 6);
      line_height = ascent + int((-m.descender + 63) >> 6);
    }
  }

  const Glyph& GetGlyph(char32_t c, int outline) override {
    std::uint64_t key = std::uint64_t(c) | (std::uint64_t(std::max(outline, 0)) << 32);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    return glyphs_.emplace(key, Render(c, outline)).first->second;
  }

 private:
  void Activate(FaceHandle& h, FT_Size size) {
    FT_Activate_Size(size);
    FT_Set_Pixel_Sizes(h.face, 0, height_);
  }

  Glyph Render(char32_t c, int outline) {
    Glyph g;
    FaceHandle* h = &primary_;
    FT_Size size = primary_size_;
    FT_UInt index = primary_.face ? FT_Get_Char_Index(primary_.face, c) : 0;
    if (index == 0 && fallback_.face) {
      FT_UInt alt = FT_Get_Char_Index(fallback_.face, c);
      if (alt != 0 || !primary_.face) {
        h = &fallback_;
        size = fallback_size_;
        index = alt;
      }
    }
    if (!h->face) {
      g.advance64 = height_ * 32;
      return g;
    }
    Activate(*h, size);
    if (FT_Load_Glyph(h->face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return g;
    FT_GlyphSlot slot = h->face->glyph;
    g.advance64 = int(slot->advance.x);
    // A bold font whose face is not bold itself is thickened, by about a
    // twentieth of the character height.
    bool weak = !(h->face->style_flags & FT_STYLE_FLAG_BOLD);
    if (synthetic_bold_ && (weak || h->embolden) && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Pos strength = std::max<FT_Pos>(height_ * 64 / 20, 32);
      FT_Outline_EmboldenXY(&slot->outline, strength, strength);
      g.advance64 += int(strength);
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(slot, &glyph) != 0) return g;
    if (outline > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Stroker stroker = nullptr;
      FT_Stroker_New(slot->library, &stroker);
      FT_Stroker_Set(stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
      FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
      FT_Stroker_Done(stroker);
    }
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
      auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
      const FT_Bitmap& bm = bg->bitmap;
      g.left = bg->left;
      g.top = bg->top;
      g.width = int(bm.width);
      g.height = int(bm.rows);
      g.coverage.resize(std::size_t(g.width) * g.height);
      for (int y = 0; y < g.height; ++y) {
        const unsigned char* src = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
          std::uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[x >> 3] >> (7 - (x & 7))) & 1) * 255
                                                               : src[x];
          g.coverage[std::size_t(y) * g.width + x] = v;
        }
      }
    }
    FT_Done_Glyph(glyph);
    return g;
  }

  int height_;
  bool synthetic_bold_ = false;
  FaceHandle primary_, fallback_;
  FT_Size primary_size_ = nullptr, fallback_size_ = nullptr;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
};

}  // namespace

SizedFont& GetSizedFont(const Font& font) {
  static std::map<std::tuple<std::string, bool, int>, std::unique_ptr<SizedFont>> cache;
  Library& lib = Library::Get();
  std::lock_guard lock(lib.mutex);
  auto key = std::make_tuple(font.name, font.bold, font.height);
  auto it = cache.find(key);
  if (it != cache.end()) return *it->second;
  auto sized = std::make_unique<FreeTypeSizedFont>(font);
  return *cache.emplace(key, std::move(sized)).first->second;
}

int LineAdvance(SizedFont& font, std::u32string_view line) {
  int total = 0;
  for (char32_t c : line) total += font.GetGlyph(c).advance64;
  return (total + 32) >> 6;
}

std::vector<std::u32string_view> SplitLines(std::u32string_view text) {
  std::vector<std::u32string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\r' || text[i] == U'\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      start = i + 1;
    }
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::u32string GbkToUtf32(std::string_view gbk) { return Utf16ToUtf32(text::GbkToUtf16(gbk)); }

}  // namespace detail

TextSize MeasureTextUtf32(const Font& font, std::u32string_view text) {
  detail::SizedFont& sized = detail::GetSizedFont(font);
  TextSize size;
  auto lines = detail::SplitLines(text);
  for (auto line : lines) size.width = std::max(size.width, detail::LineAdvance(sized, line));
  size.height = sized.line_height * int(lines.size());
  return size;
}

TextSize MeasureText(const Font& font, std::string_view gbk) {
  return MeasureTextUtf32(font, detail::GbkToUtf32(gbk));
}

int LineHeight(const Font& font) { return detail::GetSizedFont(font).line_height; }

FaceInfo DescribeFace(const Font& font) { return detail::GetSizedFont(font).info; }

}  // namespace vcl::paint
