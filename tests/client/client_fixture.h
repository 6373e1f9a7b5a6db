// A room client started headless in a temporary program folder of its own:
// its settings file, registry, song-share folder and share credentials all
// in temporary places, a real tunehub on 127.0.0.N:211 serving a small
// catalogue the test gives, and the simulated decoder card registered as
// "reeldrv". Texts the tests give and read are GBK, as the client's.
//
//   client_test::ClientFixture client;
//   client.UseCatalogue({.songs = {client_test::Song{"10001", "月亮", "张三"}}});
//   client.StartServer();
//   client.WriteSettings();          // ServerIP of the server, RoomName "Room 8"
//   TMainForm* form = client.Start();
//   vcl::test::Click(form->selectBitBtn1);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/main_form.h"
#include "reeldrv_sim.h"
#include "vcl/testing.h"


namespace client_test {

class Hub;

// A song of the catalogue (GBK texts). A missing path is NULL.
struct Song {
  std::string id;
  std::string title;
  std::string singer;
  std::string type = "流行";
  std::string language = "国语";
  std::string firstword = "A";
  std::optional<std::string> path = std::string("/media/song.mpg");
};

// A singer of the catalogue (GBK texts); the photo path is relative to the
// program folder, and a missing one is NULL.
struct Singer {
  std::string name;
  std::string sex = "男";
  std::optional<std::string> path;
};

struct Catalogue {
  std::vector<Song> songs;
  std::vector<Singer> singers;
};

class ClientFixture {
 public:
  ClientFixture();
  ~ClientFixture();
  ClientFixture(const ClientFixture&) = delete;
  ClientFixture& operator=(const ClientFixture&) = delete;

  // The program folder (native path, ending in '/').
  const std::string& Folder() const { return folder_; }
  vcl::test::Session& Session() { return *session_; }

  // Creates the catalogue database the server will serve (replacing any).
  void UseCatalogue(const Catalogue& catalogue);
  // Starts tunehub on a free 127.0.0.N:211; the address it took.
  std::string StartServer();
  void StopServer();
  // The server's address, also before it starts (a free 127.0.0.N).
  std::string ServerAddress();

  // Tunecfg.ini with the given GBK text; without one, a file naming the
  // server's address and the room "Room 8".
  void WriteSettings(const std::optional<std::string>& ini_text = std::nullopt);
  // A file under the program folder (relative path with '/').
  void WriteFile(const std::string& relative, const std::string& bytes);
  // A picture file of one colour (0xRRGGBB), BMP or JPEG by its extension.
  void WritePicture(const std::string& relative, unsigned rgb, int width = 113, int height = 153);
  // The placeholder photo Photo/NONAME.BMP is written by the constructor.
  void RemovePlaceholder();

  // The constructor registers the dataset engine, as the installation does.
  // This undoes that and puts regsvr32 where the client's start finds it,
  // so that only the client's own registration can register the engine.
  void LeaveEngineToTheClient();

  // The share credentials file and the mount helper's record of its last
  // run ("args=..." and "USER=..."/"PASSWD=..." lines), empty if none.
  std::string CredentialsPath() const { return folder_ + "share-credentials"; }
  std::string MountRecord() const;
  // The folder of the shares' mount points (native path).
  std::string SharesFolder() const { return root_ + "/shares"; }

  // Creates the client as its entry does (application, main form, data
  // module) and, unless show is false, shows the form (FormShow runs).
  TMainForm* Start(bool show = true);

  // What the simulated card was sent since the start, and the service calls
  // the server stored (their ClientName values).
  std::vector<ReelSimRecord> CardRecords() const;
  std::vector<std::string> ServiceCalls() const;

 private:
  std::string root_;
  std::string folder_;
  std::string database_;
  std::unique_ptr<vcl::test::Session> session_;
  std::unique_ptr<Hub> server_;
  std::string address_;
};

// The caption of each song line and of each photo name, for comparisons.
std::vector<std::string> LineCaptions(const TMainForm& form);
std::vector<std::string> PhotoNames(const TMainForm& form);
// Whether line n (1-7) is blue.
bool LineIsBlue(const TMainForm& form, int n);

}  // namespace client_test
