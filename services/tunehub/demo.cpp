#include "demo.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "catalogue.h"

namespace tunehub {
namespace {

struct Syllable {
  const char* han;
  char initial;
};

// Characters of song titles with the initial of their pinyin.
const Syllable kTitleChars[] = {
    {"爱", 'A'}, {"你", 'N'}, {"我", 'W'}, {"的", 'D'}, {"心", 'X'}, {"月", 'Y'}, {"亮", 'L'},
    {"花", 'H'}, {"天", 'T'}, {"空", 'K'}, {"梦", 'M'}, {"想", 'X'}, {"春", 'C'}, {"风", 'F'},
    {"雨", 'Y'}, {"夜", 'Y'}, {"星", 'X'}, {"海", 'H'}, {"山", 'S'}, {"水", 'S'}, {"情", 'Q'},
    {"歌", 'G'}, {"人", 'R'}, {"生", 'S'}, {"路", 'L'}, {"光", 'G'}, {"明", 'M'}, {"朋", 'P'},
    {"友", 'Y'}, {"家", 'J'}, {"乡", 'X'}, {"红", 'H'}, {"蓝", 'L'}, {"白", 'B'}, {"云", 'Y'},
    {"飞", 'F'}, {"鸟", 'N'}, {"时", 'S'}, {"间", 'J'}, {"等", 'D'}, {"待", 'D'}, {"回", 'H'},
    {"忆", 'Y'}, {"美", 'M'}, {"丽", 'L'}, {"青", 'Q'}, {"草", 'C'}, {"原", 'Y'}, {"故", 'G'},
    {"事", 'S'}, {"温", 'W'}, {"柔", 'R'}, {"快", 'K'}, {"乐", 'L'}, {"幸", 'X'}, {"福", 'F'},
    {"永", 'Y'}, {"远", 'Y'}, {"少", 'S'}, {"年", 'N'}, {"小", 'X'}, {"城", 'C'}, {"大", 'D'},
    {"地", 'D'}, {"江", 'J'}, {"南", 'N'}, {"北", 'B'}, {"东", 'D'}, {"方", 'F'}, {"日", 'R'},
    {"出", 'C'}, {"笑", 'X'}, {"泪", 'L'}, {"走", 'Z'}, {"过", 'G'}, {"相", 'X'}, {"思", 'S'},
    {"恋", 'L'}, {"曲", 'Q'}, {"夏", 'X'}, {"秋", 'Q'}, {"冬", 'D'}, {"雪", 'X'}, {"晚", 'W'},
};

const char* const kEnglishWords[] = {"Love", "Story", "Moon", "River", "Dream", "Night", "Star",
                                     "Heart", "Rain", "Sky", "Home", "Sun", "Blue", "Song",
                                     "Time", "Road", "Sweet", "Forever", "Yesterday", "Tonight"};

const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "罗", "高"};
const char* const kMaleNames[] = {"伟", "强", "磊", "军", "勇", "杰", "涛", "斌", "超", "明",
                                  "刚", "平", "辉", "鹏", "华", "飞", "鑫", "波", "宇", "浩"};
const char* const kFemaleNames[] = {"芳", "娜", "敏", "静", "丽", "艳", "娟", "霞", "燕", "玲",
                                    "婷", "雪", "慧", "莹", "倩", "琳", "颖", "欣", "薇", "瑶"};
const char* const kGroupWords[] = {"星", "光", "飞", "鸟", "青", "春", "梦", "想", "海", "风",
                                   "蓝", "天", "红", "日", "白", "云", "东", "方", "南", "北"};

const char* const kTypes[] = {"流行", "怀旧", "民歌", "少儿", "情歌", "军旅", "戏曲", "其他"};
const char* const kLanguages[] = {"国语", "粤语", "英语", "闽南", "其他"};

struct Singer {
  std::string name;
  const char* sex;
  std::string path;  // empty: no photo
};

template <typename T, std::size_t N>
const T& Pick(std::mt19937& rng, const T (&items)[N]) {
  return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

// Singers for the photos drawn for the demo, when their list is there, and
// generated ones otherwise; then a group whose name holds double quotes and a
// singer without a photo, whatever the list holds.
std::vector<Singer> MakeSingers(std::mt19937& rng, const std::string& photo_list) {
  std::vector<Singer> singers;
  std::ifstream list(photo_list);
  std::string line;
  while (!photo_list.empty() && std::getline(list, line)) {
    const auto tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
    singers.push_back({line.substr(tab1 + 1, tab2 - tab1 - 1), nullptr, line.substr(0, tab1)});
    const std::string sex = line.substr(tab2 + 1);
    for (const char* kind : {"男", "女", "组合"})
      if (sex == kind) singers.back().sex = kind;
    if (!singers.back().sex) singers.pop_back();
  }
  // Each kind is filled up to a few dozen with generated names; they share
  // the kind's photos in turn (or have none without the list).
  auto fill = [&](const char* kind, int wanted, auto make_name) {
    std::vector<std::string> photos;
    for (const auto& s : singers)
      if (std::string(s.sex) == kind) photos.push_back(s.path);
    for (int i = static_cast<int>(photos.size()); i < wanted; ++i)
      singers.push_back({make_name(i), kind, photos.empty() ? "" : photos[i % photos.size()]});
  };
  fill("男", 26, [&](int i) {
    return std::string(Pick(rng, kSurnames)) + Pick(rng, kMaleNames) + (i % 3 ? Pick(rng, kMaleNames) : "");
  });
  fill("女", 26, [&](int i) {
    return std::string(Pick(rng, kSurnames)) + Pick(rng, kFemaleNames) +
           (i % 2 ? Pick(rng, kFemaleNames) : "");
  });
  fill("组合", 20, [&](int i) {
    return std::string(Pick(rng, kGroupWords)) + Pick(rng, kGroupWords) + (i % 2 ? "组合" : "乐队");
  });
  std::string group_photo;
  for (const auto& s : singers)
    if (std::string(s.sex) == "组合" && group_photo.empty()) group_photo = s.path;
  singers.push_back({"小\"虎\"队", "组合", group_photo});
  singers.push_back({"无名氏", "男", ""});
  // Names stay unique, as the photo pages select songs by name.
  std::vector<std::string> used;
  for (auto& s : singers) {
    while (std::find(used.begin(), used.end(), s.name) != used.end()) s.name += "儿";
    used.push_back(s.name);
  }
  return singers;
}

std::vector<std::string> DemoVideos(const std::vector<std::string>& sources) {
  std::vector<std::string> videos;
  for (const auto& source : sources) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(source, ec)) {
      videos.push_back(std::filesystem::absolute(source).string());
      continue;
    }
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(source, ec)) {
      const auto ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".mpg" || ext == ".MPG" || ext == ".mpeg"))
        found.push_back(std::filesystem::absolute(entry.path()).string());
    }
    std::sort(found.begin(), found.end());
    videos.insert(videos.end(), found.begin(), found.end());
  }
  return videos;
}

// A new, empty catalogue file with its schema and indexes; null on failure.
sqlite3* CreateCatalogueFile(const std::string& path, std::string& error) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    std::filesystem::remove(path + suffix, ec);
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    error = "cannot create " + path + ": " + (raw ? sqlite3_errmsg(raw) : "?");
    sqlite3_close(raw);
    return nullptr;
  }
  Database db(raw);
  if (!CreateCatalogue(db.get(), error)) return nullptr;
  return db.release();
}

}  // namespace

bool MakeEmptyCatalogue(const std::string& path, std::string& error) {
  Database db(CreateCatalogueFile(path, error));
  return db.get() != nullptr;
}

bool BuildDemoCatalogue(const DemoOptions& options, std::string& error) {
  Database db(CreateCatalogueFile(options.path, error));
  if (!db.get()) return false;
  sqlite3_exec(db.get(), "begin", nullptr, nullptr, nullptr);

  std::mt19937 rng(options.seed);
  const auto singers = MakeSingers(rng, options.photo_list);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db.get(), "insert into singer(SINGNAME,SEX,Path) values(?,?,?)", -1, &ins,
                     nullptr);
  for (const auto& s : singers) {
    sqlite3_bind_text(ins, 1, s.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, s.sex, -1, SQLITE_STATIC);
    if (s.path.empty())
      sqlite3_bind_null(ins, 3);
    else
      sqlite3_bind_text(ins, 3, s.path.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);

  const auto videos = DemoVideos(options.videos);
  sqlite3_prepare_v2(db.get(),
                     "insert into vodinfo(SINGID,SINGNAME,SINGER,TYPE,SONGLANGUAGE,FIRSTWORD,PATH1)"
                     " values(?,?,?,?,?,?,?)",
                     -1, &ins, nullptr);
  // Codes of five digits while they last; a bigger benchmark catalogue goes on
  // with longer ones.
  for (int i = 0; i < options.songs; ++i) {
    const int code = 10001 + i;
    const char* language = kLanguages[i % 5];
    const char* type = kTypes[(i / 5) % 8];
    std::string title, initials;
    const int words = std::uniform_int_distribution<int>(2, 5)(rng);
    for (int w = 0; w < words; ++w) {
      if (language == kLanguages[2]) {
        const char* word = Pick(rng, kEnglishWords);
        title += (w ? " " : "") + std::string(word);
        initials += word[0];
      } else {
        const Syllable& s = Pick(rng, kTitleChars);
        title += s.han;
        initials += s.initial;
      }
    }
    const std::size_t who = static_cast<std::size_t>(i) % singers.size();
    const std::string path =
        videos.empty() ? "songs/" + std::to_string(code) + ".mpg" : videos[i % videos.size()];
    sqlite3_bind_int(ins, 1, code);
    sqlite3_bind_text(ins, 2, title.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 3, singers[who].name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 4, type, -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 5, language, -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 6, initials.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 7, path.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(ins) != SQLITE_DONE) {
      error = sqlite3_errmsg(db.get());
      sqlite3_finalize(ins);
      return false;
    }
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  if (sqlite3_exec(db.get(), "commit; analyze", nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db.get());
    return false;
  }
  return true;
}

}  // namespace tunehub
