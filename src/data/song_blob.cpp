// song_blob.cpp -- placeholder until the song exists: an empty blob.
#include "data/song_blob.h"

alignas(4) const uint8_t SongBlob[4] = {0, 0, 0, 0};
