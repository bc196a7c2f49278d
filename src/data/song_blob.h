// song_blob.h -- the program's own song: a u32 little-endian byte count
// followed by an XM file.
#pragma once

#include <cstdint>

extern const uint8_t SongBlob[];
