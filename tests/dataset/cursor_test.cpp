// The result cursor of the dataset engine (MIDAS.dll, loaded as the
// datasets load it), against the cursor rules and the page walks of the
// room client's song lines and photo pages.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dataset/engine.h"
#include "dataset/wire.h"

namespace {

const dataset::DsEngineApi& Api() {
  static const dataset::DsEngineApi* api = [] {
    void* lib = dlopen(TUNEDESK_TEST_BIN_DIR "/MIDAS.dll", RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(lib, nullptr) << dlerror();
    auto get = reinterpret_cast<dataset::DllGetDataEngineFn>(dlsym(lib, "DllGetDataEngine"));
    return get(dataset::kEngineVersion);
  }();
  return *api;
}

std::string Payload(const dataset::wire::Packet& p) {
  return dataset::wire::EncodeData(p).substr(dataset::wire::kHeaderSize);
}

// A cursor over rows "1".."n" of one column N, and a NULL column E.
struct Cursor {
  explicit Cursor(int n) : c(Api().Create()) {
    dataset::wire::Packet p;
    p.columns = {"N", "E"};
    for (int i = 1; i <= n; ++i) p.rows.push_back({std::to_string(i), std::nullopt});
    const std::string bytes = Payload(p);
    std::uint32_t more = 7;
    EXPECT_EQ(Api().Append(c, bytes.data(), bytes.size(), &more), 0);
    EXPECT_EQ(more, 0u);
  }
  ~Cursor() { Api().Destroy(c); }
  int Row() const { return Api().RecNo(c); }
  bool Eof() const { return Api().Eof(c) != 0; }
  std::string Read(const char* name) const {
    const int i = Api().FieldIndex(c, name, std::strlen(name));
    const char* data = nullptr;
    std::size_t len = 0;
    return Api().Value(c, i, &data, &len) ? std::string(data, len) : std::string();
  }
  dataset::DsCursor* c;
};

struct Step {
  int n;             // rows in the result
  const char* ops;   // F first, N next, or a number: move by -k
  int row;           // expected current row (0 when empty)
  bool eof;
};

TEST(Cursor, follows_the_cursor_rules) {
  const Step steps[] = {
      {5, "", 1, false},           // rule 1
      {0, "", 0, true},            // rule 1, empty
      {5, "F", 1, false},          // first right after open changes nothing
      {0, "F", 0, true},
      {5, "N", 2, false},          // rule 2
      {5, "NNNN", 5, false},
      {5, "NNNNN", 5, true},       // rule 3
      {5, "NNNNNNN", 5, true},     // rule 4
      {1, "N", 1, true},
      {5, "NNNNN-2", 3, false},    // rule 5 clears the end flag
      {5, "NN-14", 1, false},      // and stops at row 1
      {5, "NNNNN-1", 4, false},
      {0, "N-3", 0, true},         // rule 5 on an empty result
      {5, "NNNNNF", 1, false},
  };
  for (const auto& s : steps) {
    Cursor cur(s.n);
    EXPECT_EQ(Api().RecordCount(cur.c), s.n);  // rule 6
    for (const char* p = s.ops; *p; ++p) {
      if (*p == 'F') Api().First(cur.c);
      if (*p == 'N') Api().Next(cur.c);
      if (*p == '-') {
        Api().MoveBy(cur.c, -std::atoi(p + 1));
        while (p[1] >= '0' && p[1] <= '9') ++p;
      }
    }
    EXPECT_EQ(cur.Row(), s.row) << s.n << " rows, " << s.ops;
    EXPECT_EQ(cur.Eof(), s.eof) << s.n << " rows, " << s.ops;
  }
}

TEST(Cursor, reads_empty_text_for_null_values_and_empty_results) {
  Cursor rows(2), empty(0);
  EXPECT_EQ(rows.Read("N"), "1");
  EXPECT_EQ(rows.Read("n"), "1");  // names match without regard to case
  EXPECT_EQ(rows.Read("E"), "");   // rule 7: NULL
  EXPECT_EQ(empty.Read("N"), "");  // rule 7: no rows
  EXPECT_EQ(Api().FieldIndex(rows.c, "X", 1), -1);
}

// The song-line page: up to seven lines, stopping at the end flag.
std::string SongPage(Cursor& cur) {
  std::string shown;
  for (int line = 0; line < 7 && !cur.Eof(); ++line) {
    shown += (shown.empty() ? "" : " ") + cur.Read("N");
    Api().Next(cur.c);
  }
  return shown;
}

TEST(Cursor, walks_the_song_line_pages_as_the_room_client_does) {
  struct Walk {
    int n;
    std::vector<std::string> pages;  // first page, then "next"/"prev" presses
  };
  // "" means the press changed nothing (next with the end flag set).
  const Walk walks[] = {
      {17, {"1 2 3 4 5 6 7", "n:8 9 10 11 12 13 14", "n:15 16 17", "n:", "p:3 4 5 6 7 8 9",
            "p:1 2 3 4 5 6 7", "p:1 2 3 4 5 6 7"}},
      {21, {"1 2 3 4 5 6 7", "n:8 9 10 11 12 13 14", "n:15 16 17 18 19 20 21",
            "p:7 8 9 10 11 12 13"}},
      {14, {"1 2 3 4 5 6 7", "n:8 9 10 11 12 13 14", "n:", "p:1 2 3 4 5 6 7"}},
      {5, {"1 2 3 4 5", "n:", "p:1 2 3 4 5"}},
  };
  for (const auto& w : walks) {
    Cursor cur(w.n);
    EXPECT_EQ(SongPage(cur), w.pages[0]) << w.n;
    for (std::size_t i = 1; i < w.pages.size(); ++i) {
      const std::string& want = w.pages[i];
      std::string got;
      if (want[0] == 'n') {
        if (!cur.Eof()) got = SongPage(cur);
      } else {
        Api().MoveBy(cur.c, -14);
        got = SongPage(cur);
      }
      EXPECT_EQ(got, want.substr(2)) << w.n << " rows, press " << i;
    }
  }
}

// The photo page: six slots; the first and previous pages fill all six with
// no end test, the next page stops at the end flag and leaves the rest.
struct Photos {
  std::vector<std::string> slots = std::vector<std::string>(6);
  void Fill(Cursor& cur, bool end_test) {
    for (int n = 0; n < 6; ++n) {
      if (end_test && cur.Eof()) return;
      slots[n] = cur.Read("N");
      Api().Next(cur.c);
    }
  }
  std::string Shown() const {
    std::string s;
    for (const auto& slot : slots) s += (s.empty() ? "" : " ") + (slot.empty() ? "-" : slot);
    return s;
  }
};

TEST(Cursor, walks_the_photo_pages_as_the_room_client_does) {
  struct Press {
    char key;  // s singer kind, n next, p previous
    const char* slots;
    int row;
    bool eof;
  };
  struct Walk {
    int n;
    std::vector<Press> presses;
  };
  const Walk walks[] = {
      {8, {{'s', "1 2 3 4 5 6", 7, false}, {'n', "7 8 3 4 5 6", 8, true},
           {'n', "7 8 3 4 5 6", 8, true}, {'p', "1 2 3 4 5 6", 7, false}}},
      {13, {{'s', "1 2 3 4 5 6", 7, false}, {'n', "7 8 9 10 11 12", 13, false},
            {'n', "13 8 9 10 11 12", 13, true}, {'p', "1 2 3 4 5 6", 7, false},
            {'n', "7 8 9 10 11 12", 13, false}}},
      {18, {{'s', "1 2 3 4 5 6", 7, false}, {'n', "7 8 9 10 11 12", 13, false},
            {'n', "13 14 15 16 17 18", 18, true}, {'p', "6 7 8 9 10 11", 12, false},
            {'n', "12 13 14 15 16 17", 18, false}, {'n', "18 13 14 15 16 17", 18, true}}},
      {4, {{'s', "1 2 3 4 4 4", 4, true}, {'n', "1 2 3 4 4 4", 4, true},
           {'p', "1 2 3 4 4 4", 4, true}}},
      {0, {{'s', "- - - - - -", 0, true}, {'n', "- - - - - -", 0, true},
           {'p', "- - - - - -", 0, true}}},
  };
  for (const auto& w : walks) {
    Cursor cur(w.n);
    Photos photos;
    for (const auto& press : w.presses) {
      if (press.key == 's') photos.Fill(cur, false);
      if (press.key == 'n') photos.Fill(cur, true);
      if (press.key == 'p') {
        Api().MoveBy(cur.c, -12);
        photos.Fill(cur, false);
      }
      EXPECT_EQ(photos.Shown(), press.slots) << w.n << " singers, " << press.key;
      EXPECT_EQ(cur.Row(), press.row) << w.n << " singers, " << press.key;
      EXPECT_EQ(cur.Eof(), press.eof) << w.n << " singers, " << press.key;
    }
  }
}

TEST(Cursor, later_packets_extend_the_result_behind_the_cursor) {
  auto& api = Api();
  dataset::DsCursor* c = api.Create();
  dataset::wire::Packet first{{"N"}, {{std::string("1")}}, 9};
  dataset::wire::Packet second{{"N"}, {{std::string("2")}}, 0};
  dataset::wire::Packet other{{"M"}, {{std::string("3")}}, 0};
  std::uint32_t more = 0;
  std::string a = Payload(first), b = Payload(second), x = Payload(other);
  ASSERT_EQ(api.Append(c, a.data(), a.size(), &more), 0);
  EXPECT_EQ(more, 9u);
  ASSERT_EQ(api.Append(c, b.data(), b.size(), &more), 0);
  EXPECT_EQ(more, 0u);
  EXPECT_EQ(api.RecNo(c), 1);
  api.Next(c);
  EXPECT_EQ(api.RecNo(c), 2);
  EXPECT_FALSE(api.Eof(c));
  EXPECT_LT(api.Append(c, x.data(), x.size(), &more), 0);  // other columns
  EXPECT_LT(api.Append(c, "\x01", 1, &more), 0);           // malformed
  EXPECT_EQ(api.RecordCount(c), 2);

  // Adopted bytes: a refused packet's go back at once and leave nothing
  // behind, a kept packet's when the cursor goes.
  static int released;
  released = 0;
  auto release = [](void* bytes) {
    delete static_cast<std::string*>(bytes);
    ++released;
  };
  for (const auto& refused : {x, a.substr(0, a.size() - 1)}) {
    auto* bytes = new std::string(refused);
    EXPECT_LT(api.AppendAdopted(c, bytes->data(), bytes->size(), bytes, release, &more), 0);
  }
  EXPECT_EQ(released, 2);
  auto* third = new std::string(Payload({{"N"}, {{std::string("3")}}, 0}));
  ASSERT_EQ(api.AppendAdopted(c, third->data(), third->size(), third, release, &more), 0);
  EXPECT_EQ(api.RecordCount(c), 3);
  api.Next(c);
  const char* value = nullptr;
  std::size_t length = 0;
  ASSERT_EQ(api.Value(c, 0, &value, &length), 1);
  EXPECT_EQ(std::string(value, length), "3");
  EXPECT_EQ(released, 2);
  api.Destroy(c);
  EXPECT_EQ(released, 3);
}

}  // namespace
