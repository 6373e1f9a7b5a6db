// One mapping of the catalogue file for all of tunehub's readers.
//
// Every reader connection reads the same file. With plain reads each copies
// the pages it touches into its own small page cache, again for every large
// page it answers; with the engine's own mapping each connection maps the
// file for itself, faults every page in on its own and maps it again after
// each commit, hundreds of connections at once on the process's one memory
// map lock. This layer under the engine maps each catalogue file once, read
// only, through the descriptor the engine opened it with, when its first
// reader opens it, and gives every reader of that file its pages straight
// from that mapping; the mapping goes when the file's last reader closes.
//
// The engine still decides which pages it may take from the file (a page
// with a newer version in the write-ahead log is read from the log), so the
// mapping never shows a reader anything a plain read would not. Pages past
// the end of the file as it was mapped are read as before. A file cut short
// while mapped (copied over in place, say) reads as zeros there, which the
// engine reports as a damaged file, instead of ending the process.
#pragma once

namespace tunehub {

// The name of the layer, for sqlite3_open_v2; registered on the first call.
const char* SharedMapVfs();

// Files mapped now, for tests.
int SharedMapsInUse();

}  // namespace tunehub
