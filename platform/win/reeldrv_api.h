/* The interface between the installable-driver loader and a driver library.
 *
 * A driver is a shared library that exports two C functions:
 *
 *   uint32_t DriverInterfaceVersion(void);   must answer DRIVER_INTERFACE_VERSION
 *   intptr_t DriverProc(uintptr_t driver_id, uint32_t hdrvr, uint32_t message,
 *                       intptr_t lparam1, intptr_t lparam2);
 *
 * The loader sends DRV_LOAD, DRV_ENABLE and DRV_OPEN when a driver is opened
 * and DRV_CLOSE, DRV_DISABLE and DRV_FREE when it is closed. DRV_LOAD and
 * DRV_OPEN answer 0 to refuse. The non-zero answer of DRV_OPEN is the
 * driver's own id of that open instance; every later message of the
 * instance carries it as driver_id, up to and including DRV_CLOSE (the
 * others, DRV_LOAD, DRV_ENABLE, DRV_OPEN, DRV_DISABLE and DRV_FREE, carry 0).
 * For DRV_OPEN, lparam2 is the open parameter the caller gave.
 *
 * Both parameters are pointer-sized, so a message may carry an address.
 * Messages from DRV_USER on are the driver's own; its answer is handed back
 * to the caller unchanged.
 */
#ifndef TUNEDESK_REELDRV_API_H
#define TUNEDESK_REELDRV_API_H

#include <stdint.h>

#define DRIVER_INTERFACE_VERSION 1u

#define DRV_LOAD 1u
#define DRV_ENABLE 2u
#define DRV_OPEN 3u
#define DRV_CLOSE 4u
#define DRV_DISABLE 5u
#define DRV_FREE 6u
#define DRV_USER 0x4000u

/* The decoder card's one command message. lparam1 packs, from the lowest
 * byte: the command number, the stream byte, then a 16-bit word; lparam2 is
 * the command's value (for the open command the address of a
 * zero-terminated GBK file name). */
#define REELDRV_COMMAND (DRV_USER + 1u)

#define REELDRV_CMD_OPEN 1u
#define REELDRV_CMD_PLAY 3u
#define REELDRV_CMD_PAUSE 4u
#define REELDRV_CMD_STOP 5u
#define REELDRV_CMD_SEEK 6u
#define REELDRV_CMD_SELECT_STREAM 8u
#define REELDRV_CMD_SET 9u
#define REELDRV_CMD_GET 10u

/* Codes of the get and set commands. Lengths and positions are in ms. */
#define REELDRV_VALUE_POSITION 0x206u
#define REELDRV_VALUE_LENGTH 0x213u
#define REELDRV_VALUE_VOLUME 0x503u  /* level 0-255 in both 16-bit halves */
#define REELDRV_VALUE_LEFT_SOURCE 0x511u
#define REELDRV_VALUE_RIGHT_SOURCE 0x512u
#define REELDRV_VALUE_STREAM_KIND 0x602u /* the number of audio tracks */

/* Words of the play, seek and select-stream commands. */
#define REELDRV_PLAY_START 0x300u
#define REELDRV_PLAY_RESUME 4u
#define REELDRV_PLAY_AFTER_SEEK 2u
#define REELDRV_SEEK_TO 0x200u
#define REELDRV_SEEK_START_HINT 0x202u
#define REELDRV_SELECT_AUDIO 0x24u

/* The source of an output channel, as a set of 0x511/0x512 gives it: the
 * weight of the left input in percent in the low half, of the right input
 * in the high half. */
#define REELDRV_SOURCE_LEFT 0x64u
#define REELDRV_SOURCE_RIGHT 0x640000u

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t (*DriverInterfaceVersionFn)(void);
typedef intptr_t (*DriverProcFn)(uintptr_t driver_id, uint32_t hdrvr, uint32_t message,
                                 intptr_t lparam1, intptr_t lparam2);

#ifdef __cplusplus
}
#endif

#endif
