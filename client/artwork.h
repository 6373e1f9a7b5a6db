// The room client's pictures: the background, the button pictures and the
// two pad pictures, as files in the program folder (the artwork generator
// writes them there). A picture that is missing leaves its control without
// one; the room client still works, it only looks bare.
#pragma once

#include <string>

#include "vcl/graphics.h"

namespace art {

// File names, relative to the program folder.
inline constexpr char kBackground[] = "Skin/background.jpg";
inline constexpr char kNumberPad[] = "Skin/pad-number.jpg";
inline constexpr char kLetterPad[] = "Skin/pad-letter.jpg";
inline constexpr char kSelectBitBtn1[] = "Skin/menu-singer.bmp";
inline constexpr char kSelectBitBtn2[] = "Skin/menu-type.bmp";
inline constexpr char kSelectBitBtn3[] = "Skin/menu-language.bmp";
inline constexpr char kSelectBitBtn4[] = "Skin/menu-pinyin.bmp";
inline constexpr char kSelectBitBtn5[] = "Skin/menu-service.bmp";
inline constexpr char kSelectBitBtn6[] = "Skin/menu-selected.bmp";
inline constexpr char kSingerBitBtn1[] = "Skin/singer-male.bmp";
inline constexpr char kSingerBitBtn2[] = "Skin/singer-female.bmp";
inline constexpr char kSingerBitBtn3[] = "Skin/singer-group.bmp";
inline constexpr char kLanguageBitBtn1[] = "Skin/language-mandarin.bmp";
inline constexpr char kLanguageBitBtn2[] = "Skin/language-cantonese.bmp";
inline constexpr char kLanguageBitBtn3[] = "Skin/language-english.bmp";
inline constexpr char kLanguageBitBtn4[] = "Skin/language-minnan.bmp";
inline constexpr char kLanguageBitBtn5[] = "Skin/language-other.bmp";
inline constexpr char kSongtypeBitBtn1[] = "Skin/type-pop.bmp";
inline constexpr char kSongtypeBitBtn2[] = "Skin/type-oldies.bmp";
inline constexpr char kSongtypeBitBtn3[] = "Skin/type-folk.bmp";
inline constexpr char kSongtypeBitBtn4[] = "Skin/type-children.bmp";
inline constexpr char kSongtypeBitBtn5[] = "Skin/type-love.bmp";
inline constexpr char kSongtypeBitBtn6[] = "Skin/type-military.bmp";
inline constexpr char kSongtypeBitBtn7[] = "Skin/type-opera.bmp";
inline constexpr char kSongtypeBitBtn8[] = "Skin/type-other.bmp";
inline constexpr char kSelectedsongBitBtn1[] = "Skin/selected-priority.bmp";
inline constexpr char kSelectedsongBitBtn2[] = "Skin/selected-delete.bmp";
inline constexpr char kPYselBitBtn[] = "Skin/pad-pinyin.bmp";
inline constexpr char kBMselBitBtn[] = "Skin/pad-code.bmp";
inline constexpr char kJsBitBtn1[] = "Skin/drinks-food.bmp";
inline constexpr char kJsBitBtn2[] = "Skin/drinks-tea.bmp";
inline constexpr char kJsBitBtn3[] = "Skin/drinks-beverage.bmp";
inline constexpr char kJsBitBtn4[] = "Skin/drinks-tobacco.bmp";
inline constexpr char kJsBitBtn5[] = "Skin/drinks-other.bmp";
inline constexpr char kPrevPage[] = "Skin/page-prev.bmp";
inline constexpr char kNextPage[] = "Skin/page-next.bmp";
inline constexpr char kControlBitBtn1[] = "Skin/control-play.bmp";
inline constexpr char kControlBitBtn2[] = "Skin/control-pause.bmp";
inline constexpr char kControlBitBtn3[] = "Skin/control-next.bmp";
inline constexpr char kControlBitBtn4[] = "Skin/control-channel.bmp";
inline constexpr char kControlBitBtn5[] = "Skin/control-volup.bmp";
inline constexpr char kControlBitBtn6[] = "Skin/control-voldown.bmp";
inline constexpr char kControlBitBtn7[] = "Skin/control-fast.bmp";
inline constexpr char kControlBitBtn8[] = "Skin/control-rewind.bmp";

// Load the named picture from the program folder, leaving the target
// empty when the file is missing or damaged.
void LoadPicture(vcl::TPicture& picture, const std::string& folder, const char* name);
void LoadGlyph(vcl::TBitmap& glyph, const std::string& folder, const char* name);

}  // namespace art
