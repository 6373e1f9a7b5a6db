#include "vcl/registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "temp_folder.h"
#include "vcl/sysutils.h"

using vcl::TRegistry;

namespace {

const char kRun[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class TRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TUNEDESK_REGISTRY", temp_.path().c_str(), 1); }
  void TearDown() override { unsetenv("TUNEDESK_REGISTRY"); }
  TempFolder temp_;
};

TEST_F(TRegistryTest, open_without_create_needs_an_existing_key) {
  TRegistry reg;
  reg.RootKey = win::HKEY_LOCAL_MACHINE;
  EXPECT_FALSE(reg.OpenKey(kRun, false));
  EXPECT_FALSE(win::RegKeyExists(win::HKEY_LOCAL_MACHINE, kRun));
  ASSERT_TRUE(reg.OpenKey(kRun, true));
  reg.CloseKey();
  EXPECT_TRUE(reg.OpenKey("\\SOFTWARE\\microsoft\\Windows\\CurrentVersion\\RUN", false));
}

TEST_F(TRegistryTest, values_are_set_read_and_deleted_under_the_open_key) {
  ASSERT_TRUE(win::RegSetString(win::HKEY_LOCAL_MACHINE, kRun, "Other", "/other"));
  TRegistry reg(win::KEY_ALL_ACCESS);
  reg.RootKey = win::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey(kRun, false));
  EXPECT_FALSE(reg.ValueExists("Tunedesk"));
  EXPECT_EQ(reg.ReadString("Tunedesk"), "");
  reg.WriteString("Tunedesk", "/opt/ktv/Tunedesk.exe");
  EXPECT_TRUE(reg.ValueExists("TUNEDESK"));
  EXPECT_EQ(reg.ReadString("tunedesk"), "/opt/ktv/Tunedesk.exe");
  EXPECT_TRUE(reg.DeleteValue("Tunedesk"));
  EXPECT_FALSE(reg.DeleteValue("Tunedesk"));
  reg.CloseKey();
  EXPECT_EQ(win::RegQueryString(win::HKEY_LOCAL_MACHINE, kRun, "Other"), "/other");
  // Without an open key nothing can be written.
  EXPECT_THROW(reg.WriteString("Tunedesk", "x"), vcl::ERegistryException);
}

TEST_F(TRegistryTest, keys_without_a_leading_backslash_open_below_the_open_key) {
  TRegistry reg;
  reg.RootKey = win::HKEY_CLASSES_ROOT;
  ASSERT_TRUE(reg.OpenKey("CLSID", true));
  ASSERT_TRUE(reg.OpenKey("{X}\\InprocServer32", true));
  EXPECT_EQ(reg.CurrentPath(), "CLSID\\{X}\\InprocServer32");
  reg.WriteString("", "/lib/engine.so");
  ASSERT_TRUE(reg.OpenKey("\\CLSID\\", false));
  EXPECT_EQ(reg.CurrentPath(), "CLSID");
  EXPECT_TRUE(reg.KeyExists("{x}"));
  EXPECT_EQ(win::RegQueryString(win::HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32", ""), "/lib/engine.so");
}

TEST_F(TRegistryTest, full_access_to_a_read_only_root_is_refused_reading_is_not) {
  ASSERT_TRUE(win::RegSetString(win::HKEY_LOCAL_MACHINE, kRun, "Tunedesk", "/old"));
  ASSERT_EQ(chmod(temp_.File("HKEY_LOCAL_MACHINE.reg").c_str(), 0444), 0);
  TRegistry reg;
  reg.RootKey = win::HKEY_LOCAL_MACHINE;
  EXPECT_FALSE(reg.OpenKey(kRun, false));
  EXPECT_FALSE(reg.OpenKey(kRun, true));

  reg.Access = win::KEY_READ;
  ASSERT_TRUE(reg.OpenKey(kRun, false));
  EXPECT_EQ(reg.ReadString("Tunedesk"), "/old");
  EXPECT_THROW(reg.WriteString("Tunedesk", "/new"), vcl::ERegistryException);
  EXPECT_FALSE(reg.DeleteValue("Tunedesk"));

  TRegistry ro;
  ro.RootKey = win::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(ro.OpenKeyReadOnly(kRun));
  EXPECT_TRUE(ro.ValueExists("Tunedesk"));
  EXPECT_THROW(ro.WriteString("Tunedesk", "/new"), vcl::ERegistryException);
  EXPECT_EQ(win::RegQueryString(win::HKEY_LOCAL_MACHINE, kRun, "Tunedesk"), "/old");
}

TEST_F(TRegistryTest, changing_the_root_closes_the_open_key) {
  ASSERT_TRUE(win::RegSetString(win::HKEY_LOCAL_MACHINE, kRun, "Tunedesk", "/lm"));
  TRegistry reg;
  reg.RootKey = win::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey(kRun, false));
  reg.RootKey = win::HKEY_CURRENT_USER;
  EXPECT_EQ(reg.CurrentPath(), "");
  EXPECT_FALSE(reg.ValueExists("Tunedesk"));
  EXPECT_THROW(reg.WriteString("Tunedesk", "/cu"), vcl::ERegistryException);
  EXPECT_EQ(win::RegQueryString(win::HKEY_CURRENT_USER, kRun, "Tunedesk"), std::nullopt);
}

}  // namespace
