// The driver's side of the card process: it starts the process, hands it
// each command and waits a bounded time for the answer.
//
// The card process (reeldrv-card, beside the driver's library) is started
// when the driver is opened and ends with the room client: it dies with
// the process that started it and ends when its socket closes. A card
// process that died, or that did not answer in time (it is then ended), is
// started again at the next command; the song it played is over, so the
// position reads 0 until the next open.
//
// Settings, read by the card process when it starts (the room client's
// environment):
//   REELDRV_DISPLAY  the X display of the card's video (the room's TV);
//                    default the room client's own DISPLAY
//   REELDRV_VIDEO, REELDRV_SCREEN, REELDRV_AUDIO: see mpv_card.h
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "card_protocol.h"
#include "command.h"

namespace reeldrv {

class CardLink {
 public:
  // Nothing when the card program is missing beside the driver.
  static std::unique_ptr<CardLink> Open();
  ~CardLink();
  CardLink(const CardLink&) = delete;
  CardLink& operator=(const CardLink&) = delete;

  intptr_t Run(const Command& command);

 private:
  explicit CardLink(std::string program) : program_(std::move(program)) {}

  bool Start();
  bool Ready();
  std::optional<int64_t> Ask(uint8_t command, uint8_t stream, uint16_t word, int64_t param,
                             const std::string& name, std::chrono::milliseconds wait);
  void End(std::chrono::milliseconds grace);

  std::string program_;
  int socket_ = -1;
  card::Shared* shared_ = nullptr;  // the running card process's page
  pid_t pid_ = -1;
  bool greeted_ = false;  // the running card process answered its hello
  bool broken_ = false;   // a card process could not start: none is started again
  uint32_t sequence_ = 0;
  uint32_t lastHandle_ = 0;
};

}  // namespace reeldrv
