// The card's player library: the entry points of card_player.h on MpvCard.
#include "card_player.h"

#include <optional>
#include <string>

#include "mpv_card.h"

struct ReelPlayer {
  std::unique_ptr<reeldrv::MpvCard> card;
};

extern "C" {

__attribute__((visibility("default"))) ReelPlayer* ReelPlayerCreate(void) {
  std::unique_ptr<reeldrv::MpvCard> card = reeldrv::MpvCard::Create();
  return card ? new ReelPlayer{std::move(card)} : nullptr;
}

__attribute__((visibility("default"))) int64_t ReelPlayerRun(ReelPlayer* player, uint8_t command, uint8_t stream,
                                                             uint16_t word, int64_t param, const char* name) {
  std::optional<std::string> file;
  if (name != nullptr) file = name;
  return player->card->Run(reeldrv::Command{command, stream, word, static_cast<intptr_t>(param)}, file);
}

__attribute__((visibility("default"))) void ReelPlayerDestroy(ReelPlayer* player) { delete player; }

}  // extern "C"
