// The pictures the artwork generator draws, by file name relative to the
// program folder (the build puts them into its bin folder). The room
// client's form pictures lie under "Artwork/"; the photos the catalogue
// points at lie under "Photo/".
#pragma once

namespace artwork {

// The room client's 800×600 background (BGImage), JPEG.
inline constexpr char kBackground[] = "Artwork/background.jpg";

// Button pictures, 24-bit BMP: 120×49 for the main menu, 68×40 for the
// 67-pixel buttons.
inline constexpr const char* kMainMenu[6] = {
    "Artwork/menu_singer.bmp",   "Artwork/menu_songtype.bmp", "Artwork/menu_language.bmp",
    "Artwork/menu_pad.bmp",      "Artwork/menu_service.bmp",  "Artwork/menu_selected.bmp"};
inline constexpr const char* kSingerKinds[3] = {"Artwork/singer_male.bmp", "Artwork/singer_female.bmp",
                                                "Artwork/singer_group.bmp"};
inline constexpr const char* kLanguages[5] = {"Artwork/language_mandarin.bmp", "Artwork/language_cantonese.bmp",
                                              "Artwork/language_english.bmp", "Artwork/language_minnan.bmp",
                                              "Artwork/language_other.bmp"};
inline constexpr const char* kSongTypes[8] = {
    "Artwork/type_pop.bmp",      "Artwork/type_oldies.bmp",   "Artwork/type_folk.bmp",
    "Artwork/type_children.bmp", "Artwork/type_love.bmp",     "Artwork/type_military.bmp",
    "Artwork/type_opera.bmp",    "Artwork/type_other.bmp"};
inline constexpr const char* kSelectedSongs[2] = {"Artwork/selected_priority.bmp", "Artwork/selected_delete.bmp"};
inline constexpr char kPinyinButton[] = "Artwork/pad_pinyin.bmp";
inline constexpr char kCodeButton[] = "Artwork/pad_code.bmp";
inline constexpr const char* kDrinks[5] = {"Artwork/drinks_food.bmp", "Artwork/drinks_tea.bmp",
                                           "Artwork/drinks_beverage.bmp", "Artwork/drinks_tobacco.bmp",
                                           "Artwork/drinks_other.bmp"};
inline constexpr char kPrevPage[] = "Artwork/page_prev.bmp";
inline constexpr char kNextPage[] = "Artwork/page_next.bmp";
// In the order of controlBitBtn1 … controlBitBtn8: play, pause, next song,
// audio channel, volume up, volume down, fast forward, rewind.
inline constexpr const char* kControlBar[8] = {
    "Artwork/control_play.bmp",    "Artwork/control_pause.bmp",   "Artwork/control_next.bmp",
    "Artwork/control_channel.bmp", "Artwork/control_volup.bmp",   "Artwork/control_voldown.bmp",
    "Artwork/control_fast.bmp",    "Artwork/control_rewind.bmp"};

// The keypad panel's two pictures (BMselImage, PYBGImage), 250×148 JPEG.
inline constexpr char kNumberPad[] = "Artwork/pad_number.jpg";
inline constexpr char kLetterPad[] = "Artwork/pad_letter.jpg";

// The setup program's icon, PNG, 32×32 and 48×48.
inline constexpr char kSetupIcon32[] = "Artwork/tunecfg_32.png";
inline constexpr char kSetupIcon48[] = "Artwork/tunecfg_48.png";

// The placeholder photo the room client reads when a singer's photo fails.
inline constexpr char kPlaceholderPhoto[] = "Photo/NONAME.BMP";
// Demo singer photos, 113×153 JPEG, listed with their singers in
// Photo/demo/singers.txt: one line a photo, "<path>\t<name>\t<sex>" in UTF-8,
// the path relative to the program folder and sex 男, 女 or 组合.
inline constexpr char kDemoPhotoList[] = "Photo/demo/singers.txt";

}  // namespace artwork
