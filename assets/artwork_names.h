// The pictures the artwork generator draws, by file name relative to the
// program folder (the build puts them into its bin folder). The room
// client's form pictures lie under "Skin/"; the photos the catalogue
// points at lie under "Photo/".
#pragma once

namespace artwork {

// The room client's 800×600 background (BGImage), JPEG.
inline constexpr char kBackground[] = "Skin/background.jpg";

// Button pictures, 24-bit BMP: 120×49 for the main menu, 68×40 for the
// 67-pixel buttons.
inline constexpr const char* kMainMenu[6] = {
    "Skin/menu-singer.bmp",   "Skin/menu-type.bmp", "Skin/menu-language.bmp",
    "Skin/menu-pinyin.bmp",      "Skin/menu-service.bmp",  "Skin/menu-selected.bmp"};
inline constexpr const char* kSingerKinds[3] = {"Skin/singer-male.bmp", "Skin/singer-female.bmp",
                                                "Skin/singer-group.bmp"};
inline constexpr const char* kLanguages[5] = {"Skin/language-mandarin.bmp", "Skin/language-cantonese.bmp",
                                              "Skin/language-english.bmp", "Skin/language-minnan.bmp",
                                              "Skin/language-other.bmp"};
inline constexpr const char* kSongTypes[8] = {
    "Skin/type-pop.bmp",      "Skin/type-oldies.bmp",   "Skin/type-folk.bmp",
    "Skin/type-children.bmp", "Skin/type-love.bmp",     "Skin/type-military.bmp",
    "Skin/type-opera.bmp",    "Skin/type-other.bmp"};
inline constexpr const char* kSelectedSongs[2] = {"Skin/selected-priority.bmp", "Skin/selected-delete.bmp"};
inline constexpr char kPinyinButton[] = "Skin/pad-pinyin.bmp";
inline constexpr char kCodeButton[] = "Skin/pad-code.bmp";
inline constexpr const char* kDrinks[5] = {"Skin/drinks-food.bmp", "Skin/drinks-tea.bmp",
                                           "Skin/drinks-beverage.bmp", "Skin/drinks-tobacco.bmp",
                                           "Skin/drinks-other.bmp"};
inline constexpr char kPrevPage[] = "Skin/page-prev.bmp";
inline constexpr char kNextPage[] = "Skin/page-next.bmp";
// In the order of controlBitBtn1 … controlBitBtn8: play, pause, next song,
// audio channel, volume up, volume down, fast forward, rewind.
inline constexpr const char* kControlBar[8] = {
    "Skin/control-play.bmp",    "Skin/control-pause.bmp",   "Skin/control-next.bmp",
    "Skin/control-channel.bmp", "Skin/control-volup.bmp",   "Skin/control-voldown.bmp",
    "Skin/control-fast.bmp",    "Skin/control-rewind.bmp"};

// The keypad panel's two pictures (BMselImage, PYBGImage), 250×148 JPEG.
inline constexpr char kNumberPad[] = "Skin/pad-number.jpg";
inline constexpr char kLetterPad[] = "Skin/pad-letter.jpg";

// The setup program's icon, PNG, 32×32 and 48×48.
inline constexpr char kSetupIcon32[] = "Skin/tunecfg-32.png";
inline constexpr char kSetupIcon48[] = "Skin/tunecfg-48.png";

// The placeholder photo the room client reads when a singer's photo fails.
inline constexpr char kPlaceholderPhoto[] = "Photo/NONAME.BMP";
// Demo singer photos, 113×153 JPEG, listed with their singers in
// Photo/demo/singers.txt: one line a photo, "<path>\t<name>\t<sex>" in UTF-8,
// the path relative to the program folder and sex 男, 女 or 组合.
inline constexpr char kDemoPhotoList[] = "Photo/demo/singers.txt";

}  // namespace artwork
