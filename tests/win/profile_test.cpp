#include "win/profile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "temp_folder.h"
#include "text/gbk.h"

using win::GetPrivateProfileStringA;
using win::WritePrivateProfileStringA;

namespace {

std::string Bytes(const char* s, size_t n) { return std::string(s, n); }

// GBK bytes of a UTF-8 literal, as the system's texts are.
std::string Gbk(const char* utf8) { return text::Utf8ToGbk(utf8); }

// A file as Notepad saves it as "Unicode": UTF-16LE after its mark.
std::string Utf16File(const char* utf8) {
  std::string out = "\xFF\xFE";
  for (char16_t u : text::Utf8ToUtf16(utf8)) {
    out += char(u & 0xFF);
    out += char(u >> 8);
  }
  return out;
}

// A file as saved in UTF-8 with its mark.
std::string Utf8File(const char* utf8) { return std::string("\xEF\xBB\xBF") + utf8; }

struct ReadCase {
  const char* what;
  std::string file;
  std::string section;
  const char* key;
  std::string expected;  // "<default>" when the default comes back
};

TEST(ProfileRead, finds_values_by_the_windows_rules) {
  const ReadCase cases[] = {
      {"crlf lines", "[TunedeskSet]\r\nServerIP=10.0.0.1\r\n", "TunedeskSet", "ServerIP", "10.0.0.1"},
      {"lf lines", "[TunedeskSet]\nServerIP=10.0.0.1\n", "TunedeskSet", "ServerIP", "10.0.0.1"},
      {"no final line ending", "[S]\r\nA=1", "S", "A", "1"},
      {"names without regard to case", "[tunedeskSET]\r\nSERVERip=x\r\n", "TunedeskSet", "ServerIP", "x"},
      {"setup spelling read by the client", "[KeyMap]\r\npriority=33\r\nUp=38\r\n", "keymap", "Priority", "33"},
      {"client spelling read by the setup", "[KeyMap]\r\nPriority=33\r\nUp=38\r\n", "KeyMap", "priority", "33"},
      {"blanks around the value", "[S]\r\nServerName = \t ovra vod \t \r\n", "S", "ServerName", "ovra vod"},
      {"blanks around names", "  [ S ]  \r\n  A  =1\r\n", "S", "A", "1"},
      {"present and empty", "[S]\r\nServerIP=\r\n", "S", "ServerIP", ""},
      {"present and blank", "[S]\r\nServerIP=   \r\n", "S", "ServerIP", ""},
      {"missing key", "[S]\r\nOther=1\r\n", "S", "ServerIP", "<default>"},
      {"missing section", "[T]\r\nServerIP=1\r\n", "S", "ServerIP", "<default>"},
      {"empty file", "", "S", "ServerIP", "<default>"},
      {"no sections at all", "ServerIP=1\r\nRoomName=2\r\n", "S", "ServerIP", "<default>"},
      {"lines before the first section", "A=early\r\n[S]\r\nA=late\r\n", "S", "A", "late"},
      {"key only in the next section", "[S]\r\n[T]\r\nA=1\r\n", "S", "A", "<default>"},
      {"duplicate keys: first wins", "[S]\r\nA=1\r\nA=2\r\n", "S", "A", "1"},
      {"duplicate sections: first wins", "[S]\r\nA=1\r\n[S]\r\nA=2\r\n", "S", "A", "1"},
      {"duplicate sections: only the first counts", "[S]\r\nA=1\r\n[S]\r\nB=2\r\n", "S", "B", "<default>"},
      {"equals sign in the value", "[S]\r\nA=b=c\r\n", "S", "A", "b=c"},
      {"double quotes: one pair goes", "[S]\r\nA=\"x\"\r\n", "S", "A", "x"},
      {"gbk value in double quotes", Gbk("[TunedeskSet]\r\nRoomName=\"包房1\"\r\n"), "TunedeskSet", "RoomName",
       Gbk("包房1")},
      {"blanks inside the quotes stay", "[S]\r\nA=  \" x \"  \r\n", "S", "A", " x "},
      {"only the outer pair goes", "[S]\r\nA=\"\"x\"\"\r\n", "S", "A", "\"x\""},
      {"empty quotes", "[S]\r\nA=\"\"\r\n", "S", "A", ""},
      {"a lone quote stays", "[S]\r\nA=\"\r\n", "S", "A", "\""},
      {"an unmatched quote stays", "[S]\r\nA=\"x\r\n", "S", "A", "\"x"},
      {"quotes inside stay", "[S]\r\nA=a\"b\"\r\n", "S", "A", "a\"b\""},
      {"single quotes: one pair goes", "[S]\r\nA=  ' x '  \r\n", "S", "A", " x "},
      {"quotes in quotes: the outer pair goes", "[S]\r\nA='\"x\"'\r\n", "S", "A", "\"x\""},
      {"different quotes stay", "[S]\r\nA=\"x'\r\n", "S", "A", "\"x'"},
      {"lone cr lines", "[TunedeskSet]\rServerIP=10.0.0.1\rRoomName=R\r", "TunedeskSet", "RoomName", "R"},
      {"lone cr, no final line ending", "[S]\rA=1\rB=2", "S", "B", "2"},
      {"mixed line endings", "[S]\r\nA=1\rB=2\nC=3", "S", "B", "2"},
      {"utf-8 mark before the first section", Utf8File("[TunedeskSet]\r\nServerIP=10.0.0.1\r\n"), "TunedeskSet",
       "ServerIP", "10.0.0.1"},
      {"utf-8 file gives gbk", Utf8File("[TunedeskSet]\r\nRoomName=\"包房1\"\r\n"), "TunedeskSet", "RoomName",
       Gbk("包房1")},
      {"utf-16 file", Utf16File("[TunedeskSet]\r\nServerIP=10.0.0.1\r\n"), "TunedeskSet", "ServerIP", "10.0.0.1"},
      {"utf-16 file gives gbk, names without regard to case",
       Utf16File("[tunedeskset]\r\nROOMNAME = 包房1 \r\n"), "TunedeskSet", "RoomName", Gbk("包房1")},
      {"utf-16 gbk section name", Utf16File("[房间]\nA=1\n"), Gbk("房间"), "A", "1"},
      {"utf-16 lone cr lines", Utf16File("[S]\rA=1\rB=2\r"), "S", "B", "2"},
      {"utf-16 nul ends the value", Utf16File("[S]\r\n") + Bytes("A\0=\0a\0\0\0b\0", 10), "S", "A", "a"},
      {"utf-16 character outside gbk", Utf16File("[S]\r\nA=🎤\r\n"), "S", "A", "?"},
      {"utf-16 of an odd length", Utf16File("[S]\r\nA=1") + "\x41", "S", "A", "1"},
      {"utf-16 garbage", Bytes("\xFF\xFE\x00\xD8=\x00\x0D", 7), "S", "", "<default>"},
      {"utf-16 without its mark is not read", Utf16File("[S]\r\nA=1\r\n").substr(2), "S", "A", "<default>"},
      {"comment line", "[S]\r\n;A=1\r\nA=2\r\n", "S", "A", "2"},
      {"line without equals sign", "[S]\r\nA\r\nA=2\r\n", "S", "A", "2"},
      {"section without closing bracket", "[S\r\nA=1\r\n", "S", "A", "1"},
      {"nul byte ends the value", "[S]\r\n" + Bytes("A=ab\0cd\r\n", 9), "S", "A", "ab"},
      {"nul bytes elsewhere", Bytes("\0\0\r\n[S]\r\nB=\0\r\nA=1\r\n", 19), "S", "A", "1"},
      {"gbk value", "[S]\r\nRoomName=\xB0\xFC\xCF\xE1 1\r\n", "S", "RoomName", "\xB0\xFC\xCF\xE1 1"},
      // 0x81 0x5D is one character whose trail byte is "]".
      {"gbk section with a bracket trail byte", "[\x81\x5D]\r\nA=1\r\n", "\x81\x5D", "A", "1"},
      // 0x81 0x41 and 0x81 0x61 are two characters, not one in two cases.
      {"gbk trail bytes are not case-folded", "[\x81\x41]\r\nA=1\r\n", "\x81\x61", "A", "<default>"},
      {"binary garbage", Bytes("\xFE\xFE\x00[\x01=\x02\n\x80\r\r\n[S]\n=\n", 18), "S", "", ""},
  };
  TempFolder dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("t.ini", c.file);
    std::string expected = c.expected == "<default>" ? "DEF" : c.expected;
    EXPECT_EQ(GetPrivateProfileStringA(c.section, c.key, "DEF", dir.File("t.ini")), expected);
  }
}

TEST(ProfileRead, values_are_cut_to_2047_bytes_after_trimming) {
  TempFolder dir;
  const std::string exact(2047, 'x');
  struct {
    std::string stored;
    std::string expected;
  } cases[] = {
      {exact, exact},
      {std::string(3000, 'y'), std::string(2047, 'y')},
      {"   " + exact + "z   ", exact},
      {std::string(1 << 20, 'w'), std::string(2047, 'w')},
  };
  for (const auto& c : cases) {
    dir.Write("t.ini", "[S]\r\nA=" + c.stored + "\r\nB=after\r\n");
    EXPECT_EQ(GetPrivateProfileStringA("S", "A", "", dir.File("t.ini")), c.expected);
    EXPECT_EQ(GetPrivateProfileStringA("S", "B", "", dir.File("t.ini")), "after");
  }
}

TEST(ProfileRead, a_missing_or_unreadable_file_gives_the_default) {
  TempFolder dir;
  EXPECT_EQ(GetPrivateProfileStringA("S", "A", "127.0.0.1", dir.File("none.ini")), "127.0.0.1");
  std::filesystem::create_directory(dir.File("folder.ini"));
  EXPECT_EQ(GetPrivateProfileStringA("S", "A", "Room1", dir.File("folder.ini")), "Room1");
}

struct WriteCase {
  const char* what;
  std::string before;
  const char* section;
  const char* key;
  std::string value;
  std::string after;
};

TEST(ProfileWrite, changes_only_what_it_writes) {
  const WriteCase cases[] = {
      {"empty file", "", "S", "K", "V", "[S]\r\nK=V\r\n"},
      {"in place, every other line kept",
       "; written by hand\r\n[S]\r\nA=1\r\n\r\n; note\r\nB=2\r\n[T]\r\nA=3\r\n", "S", "A", "9",
       "; written by hand\r\n[S]\r\nA=9\r\n\r\n; note\r\nB=2\r\n[T]\r\nA=3\r\n"},
      {"in place keeps the stored spelling", "[KeyMap]\r\nPriority=33\r\nX=1\r\n", "keymap", "priority", "34",
       "[KeyMap]\r\nPriority=34\r\nX=1\r\n"},
      {"missing key at the end of its section", "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n", "S", "C", "3",
       "[S]\r\nA=1\r\nC=3\r\n\r\n[T]\r\nB=2\r\n"},
      {"missing section at the end of the file", "[S]\r\nA=1\r\n", "T", "B", "2",
       "[S]\r\nA=1\r\n[T]\r\nB=2\r\n"},
      {"no final line ending", "[S]\r\nA=1", "S", "B", "2", "[S]\r\nA=1\r\nB=2\r\n"},
      {"lf lines stay lf", "[S]\nA=1\nB=2\n", "S", "A", "5", "[S]\nA=5\nB=2\n"},
      {"new lines end in lf in an lf file", "[S]\nA=1\n\n[T]\nB=2", "S", "C", "3", "[S]\nA=1\nC=3\n\n[T]\nB=2"},
      {"a new section in an lf file", "[S]\nA=1", "T", "B", "2", "[S]\nA=1\n[T]\nB=2\n"},
      {"lone cr lines stay cr", "[S]\rA=1\rB=2\r", "S", "A", "5", "[S]\rA=5\rB=2\r"},
      {"new lines end in cr in a cr file", "[S]\rA=1\r", "T", "B", "2", "[S]\rA=1\r[T]\rB=2\r"},
      {"the first ending decides", "A\n[S]\r\nB=1\r\n", "S", "C", "2", "A\n[S]\r\nB=1\r\nC=2\n"},
      {"quoted value replaced", "[S]\r\nA=\"x\"\r\n", "S", "A", "y", "[S]\r\nA=y\r\n"},
      {"utf-16 in place", Utf16File("[S]\r\nA=1\r\nB=2\r\n"), "S", "A", "5", Utf16File("[S]\r\nA=5\r\nB=2\r\n")},
      {"utf-16 new key and gbk value", Utf16File("[S]\r\nA=1\r\n"), "S", "RoomName", Gbk("包房1"),
       Utf16File("[S]\r\nA=1\r\nRoomName=包房1\r\n")},
      {"utf-16 new section, lf lines", Utf16File("[S]\nA=1"), "KeyMap", "Play", "112",
       Utf16File("[S]\nA=1\n[KeyMap]\nPlay=112\n")},
      {"utf-16 untouched lines keep characters outside gbk", Utf16File("; 🎤\r\n[S]\r\nA=🎤\r\nB=1\r\n"), "S", "B",
       "2", Utf16File("; 🎤\r\n[S]\r\nA=🎤\r\nB=2\r\n")},
      {"utf-16 mark alone", Utf16File(""), "S", "K", "V", Utf16File("[S]\r\nK=V\r\n")},
      {"utf-16 of an odd length keeps its last byte last", Utf16File("[S]\r\nA=1") + "\x41", "S", "B", "2",
       Utf16File("[S]\r\nA=1\r\nB=2\r\n") + "\x41"},
      {"utf-8 mark kept, no second section", Utf8File("[TunedeskSet]\r\nServerIP=1\r\n"), "TunedeskSet", "ServerIP",
       "10.0.0.2", Utf8File("[TunedeskSet]\r\nServerIP=10.0.0.2\r\n")},
      {"utf-8 file gets gbk values as utf-8", Utf8File("[TunedeskSet]\r\n; 房间\r\n"), "TunedeskSet", "RoomName",
       Gbk("包房1"), Utf8File("[TunedeskSet]\r\n; 房间\r\nRoomName=包房1\r\n")},
      {"value written unchanged", "[S]\r\nA=1\r\n", "S", "A", "  Room 1  ", "[S]\r\nA=  Room 1  \r\n"},
      {"empty value", "[S]\r\nA=1\r\n", "S", "A", "", "[S]\r\nA=\r\n"},
      {"lines before the first section kept", "junk\r\n", "S", "A", "1", "junk\r\n[S]\r\nA=1\r\n"},
      {"duplicate keys: the first is written", "[S]\r\nA=1\r\nA=2\r\n", "S", "A", "3", "[S]\r\nA=3\r\nA=2\r\n"},
      {"nul bytes in other lines kept", Bytes("[S]\r\nX=\0\r\nA=1\r\n", 15), "S", "A", "2",
       Bytes("[S]\r\nX=\0\r\nA=2\r\n", 15)},
      {"gbk value", "", "TunedeskSet", "RoomName", "\xB0\xFC\xCF\xE1", "[TunedeskSet]\r\nRoomName=\xB0\xFC\xCF\xE1\r\n"},
  };
  TempFolder dir;
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("t.ini", c.before);
    EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, dir.File("t.ini")));
    EXPECT_EQ(TempFolder::Read(dir.File("t.ini")), c.after);
  }
}

TEST(ProfileWrite, refuses_what_would_change_the_files_structure) {
  struct {
    const char* what;
    const char* section;
    std::string key;
    std::string value;
  } cases[] = {
      {"line break in the value", "S", "A", "1\r\n[Evil]\r\nB=2"},
      {"lf in the value", "S", "A", "1\nB=2"},
      {"cr in the value", "S", "A", "1\rB=2"},
      {"cr in the key", "S", "A\rB", "1"},
      {"cr in the section", "S\rT", "A", "1"},
      {"nul in the value", "S", "A", Bytes("1\0" "2", 3)},
      {"equals sign in the key", "S", "A=B", "1"},
      {"key that reads as a section", "S", "[T]", "1"},
      {"key that reads as a comment", "S", ";A", "1"},
      {"empty key", "S", "  ", "1"},
      {"empty section", "", "A", "1"},
      {"bracket in the section", "S]X", "A", "1"},
  };
  TempFolder dir;
  for (const std::string& before : {std::string("[S]\r\nA=0\r\n"), std::string("[S]\rA=0\r"),
                                    Utf16File("[S]\r\nA=0\r\n"), Utf8File("[S]\r\nA=0\r\n")}) {
    dir.Write("t.ini", before);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, dir.File("t.ini")));
      EXPECT_EQ(TempFolder::Read(dir.File("t.ini")), before);
    }
  }
}

TEST(ProfileWrite, creates_a_missing_file_and_reads_back_what_it_wrote) {
  TempFolder dir;
  std::string path = dir.File("Tunecfg.ini");
  ASSERT_TRUE(WritePrivateProfileStringA("TunedeskSet", "ServerIP", "10.1.1.1", path));
  ASSERT_TRUE(WritePrivateProfileStringA("TunedeskSet", "RoomName", " A 1 ", path));
  ASSERT_TRUE(WritePrivateProfileStringA("KeyMap", "Play", "112", path));
  EXPECT_EQ(TempFolder::Read(path), "[TunedeskSet]\r\nServerIP=10.1.1.1\r\nRoomName= A 1 \r\n[KeyMap]\r\nPlay=112\r\n");
  EXPECT_EQ(GetPrivateProfileStringA("tunedeskset", "roomname", "", path), "A 1");
  EXPECT_EQ(GetPrivateProfileStringA("KEYMAP", "PLAY", "0", path), "112");
}

TEST(ProfileWrite, takes_gbk_path_names_with_backslashes) {
  TempFolder dir;
  // "配置" in GBK; the file appears under its UTF-8 name.
  std::string gbk_path = dir.path() + "\\\xC5\xE4\xD6\xC3.ini";
  ASSERT_TRUE(WritePrivateProfileStringA("S", "A", "1", gbk_path));
  EXPECT_TRUE(std::filesystem::exists(dir.File("\xE9\x85\x8D\xE7\xBD\xAE.ini")));
  EXPECT_EQ(GetPrivateProfileStringA("S", "A", "", gbk_path), "1");
}

TEST(ProfileWrite, a_file_without_write_bits_is_left_unchanged_even_for_root) {
  TempFolder dir;
  std::string path = dir.File("t.ini");
  const std::string before = "[S]\r\nA=1\r\n";
  dir.Write("t.ini", before);
  for (mode_t mode : {0444, 0555, 0400, 0000}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "2", path));
    EXPECT_FALSE(WritePrivateProfileStringA("S", "B", "2", path));
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(TempFolder::Read(path), before);
  }
  EXPECT_EQ(dir.OthersThan("t.ini"), "");
}

TEST(ProfileWrite, a_folder_without_write_bits_refuses_new_and_existing_files) {
  TempFolder dir;
  dir.Write("t.ini", "[S]\r\nA=1\r\n");
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "2", dir.File("t.ini")));
  EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "2", dir.File("new.ini")));
  EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "2", dir.File("missing/t.ini")));
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  EXPECT_EQ(TempFolder::Read(dir.File("t.ini")), "[S]\r\nA=1\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("new.ini")));
}

TEST(ProfileWrite, replaces_the_file_whole_and_keeps_its_mode) {
  TempFolder dir;
  std::string path = dir.File("t.ini");
  dir.Write("t.ini", "[S]\r\nA=1\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0604), 0);
  // A reader that opened the file before the write goes on reading the
  // complete old file: the new content arrives by rename, not by rewriting.
  int reader = open(path.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(WritePrivateProfileStringA("S", "A", std::string(100000, 'n'), path));
  char buf[64] = {};
  ssize_t n = read(reader, buf, sizeof buf);
  close(reader);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "[S]\r\nA=1\r\n");

  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(GetPrivateProfileStringA("S", "A", "", path), std::string(2047, 'n'));
  EXPECT_EQ(dir.OthersThan("t.ini"), "");
}

TEST(ProfileWrite, an_existing_file_that_cannot_be_read_is_not_replaced) {
  TempFolder dir;
  std::filesystem::create_directory(dir.File("folder.ini"));
  EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "1", dir.File("folder.ini")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.ini")));
}

}  // namespace
