// The card's player, a library of its own (reeldrv-player.so, holding
// libmpv) that the card process loads when the driver first speaks to it:
// so the card process starts at once when the driver is opened, and the
// decoder's many libraries load only once the room client has started.
#ifndef TUNEDESK_REELDRV_CARD_PLAYER_H
#define TUNEDESK_REELDRV_CARD_PLAYER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ReelPlayer ReelPlayer;

/* NULL when the decoder cannot start. */
ReelPlayer* ReelPlayerCreate(void);
/* One card command; for the open command param is the new stream's handle
 * and name its native file name (NULL for a name that was refused). */
int64_t ReelPlayerRun(ReelPlayer* player, uint8_t command, uint8_t stream, uint16_t word, int64_t param,
                      const char* name);
void ReelPlayerDestroy(ReelPlayer* player);

typedef ReelPlayer* (*ReelPlayerCreateFn)(void);
typedef int64_t (*ReelPlayerRunFn)(ReelPlayer*, uint8_t, uint8_t, uint16_t, int64_t, const char*);
typedef void (*ReelPlayerDestroyFn)(ReelPlayer*);

#ifdef __cplusplus
}
#endif

#endif
