// Where the drivers look for a song file named by the room client.
#include <gtest/gtest.h>

#include <cstdlib>

#include "song_path.h"
#include "text/gbk.h"

namespace {

TEST(SongPath, names_on_a_share_open_through_its_mount_point_and_others_as_they_are) {
  setenv("TUNEDESK_SHARES", "/mnt/shares", 1);
  struct Case {
    std::string gbk;
    std::optional<std::string> native;
  } cases[] = {
      {"\\\\vodserver\\ovravod\\pop\\01.mpg", "/mnt/shares/vodserver/ovravod/pop/01.mpg"},
      {"//vodserver/ovravod/pop/01.mpg", "/mnt/shares/vodserver/ovravod/pop/01.mpg"},
      {"\\\\vodserver\\ovravod\\.\\a\\\\b.mpg", "/mnt/shares/vodserver/ovravod/a/b.mpg"},
      // The second byte of "淺" in GBK is 0x5C, a backslash: convert first.
      {text::Utf8ToGbk("\\\\s\\ovravod\\淺唱\\表.mpg"), "/mnt/shares/s/ovravod/淺唱/表.mpg"},
      {text::Utf8ToGbk("/media/歌曲/01.mpg"), "/media/歌曲/01.mpg"},
      {"songs\\01.mpg", "songs/01.mpg"},
      // On the share ".." cannot leave it; on the mount point it would.
      {"\\\\vodserver\\ovravod\\..\\..\\etc\\passwd", std::nullopt},
      {"\\\\vodserver\\..\\x.mpg", std::nullopt},
      {"\\\\vodserver", std::nullopt},
      {"\\\\\\ovravod\\x.mpg", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reeldrv::SongPathToNative(c.gbk), c.native) << c.gbk;
  }
}

TEST(SongPath, the_mount_points_default_to_the_machines_shares_folder) {
  unsetenv("TUNEDESK_SHARES");
  EXPECT_EQ(reeldrv::SongPathToNative("\\\\srv\\ovravod\\a.mpg"), "/var/lib/tunedesk/shares/srv/ovravod/a.mpg");
}

}  // namespace
