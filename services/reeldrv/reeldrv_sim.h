/* The simulated decoder card, for the room client's tests. It plays
 * nothing: every command is recorded (the latest 4096 records are kept),
 * and the answers come from a description of each file and a clock the
 * test controls.
 *
 * A file's description is, first, what the test gave with ReelSimDescribe;
 * else a text file beside it named "<file>.reelsim" with the lines
 * "length=MS" and "kind=N" (the number of audio tracks); else, when the
 * file exists, a length of 10000 ms and kind 2. A file that is missing (or
 * whose length is 0) cannot be opened: it still gets a stream handle, whose
 * position reads 0.
 *
 * A stream starts paused at its start; its position (in ms) runs with the
 * clock while it plays, reads at least 1 while it plays or is paused, and
 * reads 0 before the first open, after a stop and from its length on.
 *
 * When the environment variable REELDRV_SIM_LOG names a file, every record
 * is also appended to it as one line (UTF-8), e.g.
 *   driver=open
 *   cmd=1 stream=0 word=0x0001 param=0 result=1 file=/media/song.mpg
 *   cmd=10 stream=1 word=0x0206 param=0 result=1500
 *   driver=close
 * ("file=" only for the open command, last on the line, as it was sent).
 */
#ifndef TUNEDESK_REELDRV_SIM_H
#define TUNEDESK_REELDRV_SIM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ReelSimRecord {
  uint32_t message; /* DRV_OPEN, DRV_CLOSE or REELDRV_COMMAND */
  uint8_t command;
  uint8_t stream;
  uint16_t word;
  int64_t param;  /* 0 for the open command, whose file name is in file */
  int64_t result;
  char file[512]; /* the open command's file name, in UTF-8 */
} ReelSimRecord;

/* Copies up to max of the kept records, oldest first; answers how many are
 * kept. */
size_t ReelSimRecords(ReelSimRecord* out, size_t max);
void ReelSimClearRecords(void);

/* Describes a file by its native (UTF-8) path; length 0 makes it unplayable. */
void ReelSimDescribe(const char* path, int32_t length_ms, int32_t kind);
void ReelSimForgetDescriptions(void);

/* The clock, in ms; NULL goes back to the machine's monotonic clock. */
void ReelSimSetClock(uint32_t (*now_ms)(void));

/* The card's volume level (0-255), as a get of 0x503 answers it. */
void ReelSimSetVolume(uint32_t level);

#ifdef __cplusplus
}
#endif

#endif
