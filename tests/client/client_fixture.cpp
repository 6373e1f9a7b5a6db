#include "client_fixture.h"

#include "fixture_hub.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "client/client_main.h"
#include "client/dm.h"
#include "client/fmpapi.h"
#include "text/gbk.h"
#include "vcl/paint/picture.h"
#include "win/drivers.h"
#include "win/registry.h"
#include "win/spawn.h"

namespace fs = std::filesystem;

namespace client_test {

namespace {

std::uint32_t TestClockNow() { return vcl::test::Now(); }

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("client fixture: " + what);
}

// The programs other than this one that name `folder` in their command
// lines: the client starts the dataset engine's registration and the share
// mounts without waiting for them, and they write into the fixture's folder.
std::vector<pid_t> ProgramsNaming(const std::string& folder) {
  std::vector<pid_t> found;
  std::error_code ec;
  const std::string own = std::to_string(::getpid());
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& entry = it->path();
    const std::string pid = entry.filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == own) continue;
    // Read with the plain calls: a program that ends meanwhile makes the
    // read fail, which the stream buffer would throw for.
    const int fd = ::open((entry / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    std::string line;
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) line.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    if (line.find(folder) != std::string::npos) found.push_back(static_cast<pid_t>(std::stol(pid)));
  }
  return found;
}

// Waits until each of those programs has ended (10 s at most each), and
// again for any that one of them started meanwhile.
void WaitForProgramsNaming(const std::string& folder) {
  for (int round = 0; round < 20; ++round) {
    const std::vector<pid_t> pids = ProgramsNaming(folder);
    if (pids.empty()) return;
    for (pid_t pid : pids) {
      const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
      if (fd < 0) continue;  // gone already
      pollfd ended{fd, POLLIN, 0};
      ::poll(&ended, 1, 10000);
      ::close(fd);
    }
  }
}

// Whether nothing listens on address:211 yet (a bind there succeeds).
bool AddressFree(const std::string& address) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(211);
  ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  ::close(fd);
  return ok;
}

std::string CandidateAddress(int i) {
  // Spread the test processes that run side by side over 127.0.N.M.
  const int n = (int(::getpid()) + i) % 60000;
  return "127.0." + std::to_string(1 + n / 250) + "." + std::to_string(2 + n % 250);
}

}  // namespace

ClientFixture::ClientFixture() {
  char pattern[] = "/tmp/tunedesk-client-XXXXXX";
  const char* root = ::mkdtemp(pattern);
  Check(root != nullptr, "no temporary folder");
  root_ = root;
  folder_ = root_ + "/program/";
  fs::create_directories(folder_ + "Photo");
  fs::create_directories(root_ + "/tools");
  ::setenv("TUNEDESK_REGISTRY", (root_ + "/registry").c_str(), 1);
  ::setenv("TUNEDESK_SHARES", (root_ + "/shares").c_str(), 1);
  ::setenv("TUNEDESK_SHARE_CREDENTIALS", CredentialsPath().c_str(), 1);
  ::setenv("TUNEDESK_BACKEND", "headless", 1);
  ::unsetenv("REELDRV_SIM_LOG");

  // A stand-in mount helper records how it was called and fails, as a
  // share that cannot be reached does.
  const std::string helper = root_ + "/tools/mount.cifs";
  std::ofstream(helper) << "#!/bin/sh\n{ printf 'args=%s\\n' \"$*\"; printf 'USER=%s\\n' \"$USER\";"
                           " printf 'PASSWD=%s\\n' \"$PASSWD\"; } > '"
                        << root_ << "/mount-record'\nexit 32\n";
  ::chmod(helper.c_str(), 0755);
  const char* path = std::getenv("PATH");
  ::setenv("PATH", (root_ + "/tools:" + (path ? path : "/usr/bin:/bin")).c_str(), 1);

  // The dataset engine in the program folder, registered before the client
  // starts (its own registration at start-up does not wait for the result).
  fs::create_symlink(std::string(TUNEDESK_BIN_DIR) + "/MIDAS.dll", folder_ + "MIDAS.dll");
  const auto registered = win::spawn::RunAndWait(std::string(TUNEDESK_BIN_DIR) + "/regsvr32",
                                                 {"regsvr32", "-s", folder_ + "MIDAS.dll"}, {}, 10000);
  Check(registered && *registered == 0, "regsvr32 failed");
  Check(win::RegSetString(win::HKEY_LOCAL_MACHINE, win::DriverSectionKey("Drivers32"), "reeldrv",
                          REELDRV_SIM_PATH),
        "cannot register the simulated card");
  if (fs::exists(std::string(TUNEDESK_BIN_DIR) + "/Skin"))
    fs::create_directory_symlink(std::string(TUNEDESK_BIN_DIR) + "/Skin", folder_ + "Skin");

  SetProgramFolder(text::Utf8ToGbk(folder_));
  session_ = std::make_unique<vcl::test::Session>();
  ReelSimClearRecords();
  ReelSimForgetDescriptions();
  ReelSimSetClock(&TestClockNow);
  WritePicture("Photo/NONAME.BMP", 0x808080);
  database_ = root_ + "/catalogue.db";
}

ClientFixture::~ClientFixture() {
  if (FMPDriverHandle != 0) CloseFMPDriver();
  delete DM;
  DM = nullptr;
  session_.reset();
  StopServer();
  SetProgramFolder("");
  ReelSimSetClock(nullptr);
  // Removed once the programs the client started on its own have ended, so
  // that none writes into it again afterwards.
  WaitForProgramsNaming(root_);
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void ClientFixture::UseCatalogue(const Catalogue& catalogue) {
  std::vector<HubRow> songs, singers;
  auto utf8 = [](const std::optional<std::string>& gbk) -> std::optional<std::string> {
    if (!gbk) return std::nullopt;
    return text::GbkToUtf8(*gbk);
  };
  for (const Song& s : catalogue.songs)
    songs.push_back({utf8(s.id), utf8(s.title), utf8(s.singer), utf8(s.type), utf8(s.language),
                     utf8(s.firstword), utf8(s.path)});
  for (const Singer& s : catalogue.singers) singers.push_back({utf8(s.name), utf8(s.sex), utf8(s.path)});
  CreateCatalogueFile(database_, songs, singers);
}

std::string ClientFixture::ServerAddress() {
  if (address_.empty()) {
    for (int i = 0; i < 500 && address_.empty(); ++i) {
      if (AddressFree(CandidateAddress(i))) address_ = CandidateAddress(i);
    }
    Check(!address_.empty(), "no free loopback address");
  }
  return address_;
}

std::string ClientFixture::StartServer() {
  if (!fs::exists(database_)) UseCatalogue({});
  for (int attempt = 0; attempt < 20 && !server_; ++attempt) {
    server_ = Hub::Start(database_, ServerAddress());
    if (!server_) address_.clear();
  }
  Check(server_ != nullptr, "tunehub did not start");
  return address_;
}

void ClientFixture::StopServer() {
  server_.reset();
}

void ClientFixture::WriteSettings(const std::optional<std::string>& ini_text) {
  const std::string text =
      ini_text ? *ini_text
               : "[TunedeskSet]\r\nServerIP=" + ServerAddress() + "\r\nServerName=hub\r\nRoomName=Room 8\r\n";
  WriteFile("Tunecfg.ini", text);
}

void ClientFixture::WriteFile(const std::string& relative, const std::string& bytes) {
  const fs::path path = folder_ + relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void ClientFixture::WritePicture(const std::string& relative, unsigned rgb, int width, int height) {
  const vcl::paint::Bitmap picture(width, height, 0xFF000000u | rgb);
  const std::string ext = relative.substr(relative.rfind('.') + 1);
  const std::vector<std::uint8_t> bytes = ext == "jpg" || ext == "jpeg" || ext == "JPG"
                                              ? vcl::paint::EncodeJpeg(picture)
                                              : vcl::paint::EncodeBmp(picture);
  WriteFile(relative, std::string(bytes.begin(), bytes.end()));
}

void ClientFixture::RemovePlaceholder() { fs::remove(folder_ + "Photo/NONAME.BMP"); }

void ClientFixture::LeaveEngineToTheClient() {
  const auto unregistered = win::spawn::RunAndWait(std::string(TUNEDESK_BIN_DIR) + "/regsvr32",
                                                   {"regsvr32", "-s", "-u", folder_ + "MIDAS.dll"}, {}, 10000);
  Check(unregistered && *unregistered == 0, "regsvr32 -u failed");
  fs::create_symlink(std::string(TUNEDESK_BIN_DIR) + "/regsvr32", root_ + "/tools/regsvr32");
}

std::string ClientFixture::MountRecord() const {
  std::ifstream in(root_ + "/mount-record");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TMainForm* ClientFixture::Start(bool show) {
  CreateClient();
  if (show) MainForm->Show();
  return MainForm;
}

std::vector<ReelSimRecord> ClientFixture::CardRecords() const {
  std::vector<ReelSimRecord> records(ReelSimRecords(nullptr, 0));
  records.resize(ReelSimRecords(records.data(), records.size()));
  return records;
}

std::vector<std::string> ClientFixture::ServiceCalls() const {
  std::vector<std::string> calls;
  for (const std::string& call : StoredServiceCalls(database_)) calls.push_back(text::Utf8ToGbk(call));
  return calls;
}

std::vector<std::string> LineCaptions(const TMainForm& form) {
  std::vector<std::string> out;
  for (vcl::TLabel* line : form.SongLines()) out.push_back(line->Caption);
  return out;
}

std::vector<std::string> PhotoNames(const TMainForm& form) {
  std::vector<std::string> out;
  for (vcl::TLabel* label : form.PhotoNameLabels()) out.push_back(label->Caption);
  return out;
}

bool LineIsBlue(const TMainForm& form, int n) {
  return vcl::TColor(form.SongLines()[std::size_t(n - 1)]->Font->Color) == 0xFF0000;
}

}  // namespace client_test
