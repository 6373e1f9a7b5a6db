// What the playback, browse, pad and remote-key tests share: a room client
// started headless on the simulated card against a small catalogue, the
// commands the card was sent, and the clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "client/main_form.h"
#include "client_fixture.h"

namespace playback_test {

// One command as the card received it (the stream byte left out, so that
// tables can be written without it).
struct Cmd {
  std::uint8_t command;
  std::uint16_t word;
  std::int64_t param;
  std::uint8_t stream = 0;
  friend bool operator==(const Cmd& a, const Cmd& b) {
    return a.command == b.command && a.word == b.word && a.param == b.param;
  }
};
std::ostream& operator<<(std::ostream& out, const Cmd& c);

// The catalogue's entries as the song lines show them.
extern const std::string kSong;   // 12345, plays 100 s, two audio channels
extern const std::string kOther;  // 12346, likewise
extern const std::string kNoPath; // 12347, PATH1 NULL
extern const std::string kEmptyPath;  // 12349, PATH1 empty

// The catalogue every test of these files starts from (GBK texts).
client_test::Catalogue TestCatalogue();

// Which decoder card the client finds: the simulated one, none (as on a PC
// whose card is missing), or the real driver library at a path.
struct Card {
  enum Kind { Simulated, Missing, Library } kind = Simulated;
  std::string library;
};

class PlaybackFixture : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }

  // A fresh client: a new program folder, server and card, serving the
  // catalogue given (TestCatalogue() by default).
  void Restart(const Card& card = {}, const client_test::Catalogue* catalogue = nullptr);
  void RestartWithoutDriver() { Restart({Card::Missing}); }
  TMainForm& Form() { return *form_; }
  client_test::ClientFixture& Client() { return *client_; }

  // Time: one tick of the half-second timer, or any span.
  void Tick(int ticks = 1);
  void Clock(std::uint32_t ms);

  // Card commands since the last ClearSent (or the start of the client).
  std::vector<Cmd> Sent() const;
  void ClearSent();
  // The file of the last open command, and the handle it answered.
  std::string OpenedFile() const;
  std::int64_t LastOpenHandle() const;
  void SetCardVolume(std::uint32_t level);
  // How the card describes a song's file (length in ms, audio tracks).
  void DescribeSong(const std::string& path, std::int32_t length_ms, std::int32_t kind);

  // A remote key as its hot key arrives, through the queue.
  void Hot(int id);

  void StopServer() { client_->StopServer(); }
  std::size_t Boxes() const { return vcl::test::ModalBoxes().size(); }
  void OnBox(std::function<void(vcl::ModalBox&)> hook) { vcl::test::OnModalBox(std::move(hook)); }

 private:
  std::unique_ptr<client_test::ClientFixture> client_;
  TMainForm* form_ = nullptr;
  std::size_t sent_mark_ = 0;
};

}  // namespace playback_test
