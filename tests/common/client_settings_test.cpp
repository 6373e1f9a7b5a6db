#include "common/client_settings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "../win/temp_folder.h"
#include "vcl/inifiles.h"

using common::kRemoteKeyFunctions;

namespace {

TEST(RemoteKeyFunctions, ids_run_1000_to_1007_then_1010_to_1031_in_list_order) {
  for (size_t n = 0; n < kRemoteKeyFunctions.size(); ++n) {
    SCOPED_TRACE(kRemoteKeyFunctions[n].client_key);
    int expected = n < 8 ? 1000 + static_cast<int>(n) : 1010 + static_cast<int>(n) - 8;
    EXPECT_EQ(kRemoteKeyFunctions[n].hot_key_id, expected);
  }
  EXPECT_EQ(std::string(kRemoteKeyFunctions.front().client_key), "Play");
  EXPECT_EQ(std::string(kRemoteKeyFunctions[8].client_key), "Num0");
  EXPECT_EQ(std::string(kRemoteKeyFunctions.back().client_key), "Vinoserve");
}

TEST(RemoteKeyFunctions, exactly_four_names_differ_between_the_programs_and_only_in_case) {
  std::set<std::string> differing;
  std::set<std::string> folded;
  for (const auto& f : kRemoteKeyFunctions) {
    std::string client = f.client_key, setup = f.setup_key;
    if (client != setup) differing.insert(client + "/" + setup);
    ASSERT_EQ(client.size(), setup.size());
    for (size_t i = 0; i < client.size(); ++i)
      EXPECT_EQ(std::tolower(client[i]), std::tolower(setup[i])) << client;
    for (char& c : client) c = static_cast<char>(std::tolower(c));
    folded.insert(client);
  }
  EXPECT_EQ(differing, (std::set<std::string>{"Priority/priority", "Delete/delete", "up/Up", "down/Down"}));
  EXPECT_EQ(folded.size(), kRemoteKeyFunctions.size()) << "two functions share a key name";
}

// What the setup program writes under its spelling the room client reads
// under its own, and the other way round, through one settings file.
TEST(ClientSettingsFile, each_program_reads_the_keys_the_other_wrote) {
  TempFolder dir;
  vcl::TIniFile setup_side(dir.File(common::kSettingsFileName));
  for (size_t n = 0; n < kRemoteKeyFunctions.size(); ++n)
    setup_side.WriteString(common::kKeyMapSection, kRemoteKeyFunctions[n].setup_key, std::to_string(100 + n));

  vcl::TIniFile client_side(dir.File(common::kSettingsFileName));
  for (size_t n = 0; n < kRemoteKeyFunctions.size(); ++n) {
    SCOPED_TRACE(kRemoteKeyFunctions[n].client_key);
    EXPECT_EQ(client_side.ReadString(common::kKeyMapSection, kRemoteKeyFunctions[n].client_key, common::kNoKeyCode),
              std::to_string(100 + n));
  }
  // Written again under the other spelling, every key keeps its one line.
  for (const auto& f : kRemoteKeyFunctions) client_side.WriteString(common::kKeyMapSection, f.client_key, "7");
  std::string file = TempFolder::Read(client_side.FileName());
  size_t lines = 0;
  for (char c : file) lines += c == '\n';
  EXPECT_EQ(lines, 1 + kRemoteKeyFunctions.size());
  EXPECT_NE(file.find("\r\npriority=7\r\n"), std::string::npos);
}

}  // namespace
