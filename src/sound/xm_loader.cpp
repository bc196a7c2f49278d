// xm_loader.cpp -- parses an XM file into an XmSong: unpacked patterns,
// instruments with envelopes and keymaps, samples as delta-decoded 16-bit PCM
// with a guard frame behind every loop. Every count and size read from the
// file is checked against the data model's limits and the bytes present.
#include <cstdlib>
#include <cstring>

#include "sound/player.h"
#include "sound/song.h"
#include "sound/song_file.h"
#include "sound/song_step.h"

XmSample gEmptySample;
XmInstrument gEmptyInstrument;

namespace {

// Format limits beyond which a file is rejected rather than trusted.
constexpr uint32_t kMaxPatterns = 256;
constexpr uint32_t kMaxRows = 256;
constexpr uint32_t kMaxInstruments = 128;
constexpr uint32_t kMaxOrders = 256;
constexpr uint32_t kMaxEnvelopePoints = 12;
constexpr uint32_t kEmptyPatternRows = 64;

uint8_t ReadU8(SongFile* file) {
    uint8_t b = 0;
    SongFileRead(file, &b, 1);
    return b;
}

uint16_t ReadU16(SongFile* file) {
    uint8_t b[2] = {0, 0};
    SongFileRead(file, b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t ReadU32(SongFile* file) {
    uint8_t b[4] = {0, 0, 0, 0};
    SongFileRead(file, b, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

// Absolute seek; targets beyond what the interface can express go to the end.
void SeekTo(SongFile* file, uint64_t position) {
    if (position > 0x7FFFFFFF) {
        SongFileSeek(file, 0, 2);
    } else {
        SongFileSeek(file, static_cast<int32_t>(position), 0);
    }
}

uint32_t FileSize(SongFile* file) {
    uint32_t here = SongFileTell(file);
    SongFileSeek(file, 0, 2);
    uint32_t size = SongFileTell(file);
    SeekTo(file, here);
    return size;
}

// Packed cell data, read byte by byte; past its end every byte reads 0.
struct PackedReader {
    const uint8_t* data;
    uint32_t size;
    uint32_t at;
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

bool LoadPattern(SongFile* file, XmPattern* pattern, uint32_t channels) {
    uint32_t start = SongFileTell(file);
    uint32_t headerLength = ReadU32(file);
    ReadU8(file);   // packing type: only one exists
    uint32_t rows = ReadU16(file);
    uint32_t packedSize = ReadU16(file);
    // A longer header is padding before the data (shorter ones are read as 9).
    if (headerLength > 9) SeekTo(file, static_cast<uint64_t>(start) + headerLength);
    if (rows > kMaxRows) return false;
    const uint32_t dataStart = SongFileTell(file);
    if (rows == 0) {
        // An empty pattern of the default length keeps playback from ever
        // indexing a zero-row pattern; its data, if any, is skipped.
        rows = kEmptyPatternRows;
        SeekTo(file, static_cast<uint64_t>(dataStart) + packedSize);
        packedSize = 0;
    }
    pattern->rows = rows;
    pattern->cells = static_cast<NoteCell*>(std::calloc(rows * channels, sizeof(NoteCell)));
    if (!pattern->cells) return false;
    if (packedSize == 0) return true;
    // The packed size bounds the pattern's data both ways: padding after the
    // cells is skipped, and cells that the data does not reach stay empty.
    uint8_t* packed = static_cast<uint8_t*>(std::malloc(packedSize));
    if (!packed) return false;
    PackedReader in = {packed, SongFileRead(file, packed, packedSize), 0};
    SeekTo(file, static_cast<uint64_t>(dataStart) + packedSize);
    for (uint32_t i = 0; i < rows * channels && in.at < in.size; i++) {
        NoteCell& cell = pattern->cells[i];
        uint8_t b = in.Next();
        if (b & 0x80) {
            if (b & 0x01) cell.note = in.Next();
            if (b & 0x02) cell.instrument = in.Next();
            if (b & 0x04) cell.volume = in.Next();
            if (b & 0x08) cell.effect = in.Next();
            if (b & 0x10) cell.parameter = in.Next();
        } else {
            cell.note = b;
            cell.instrument = in.Next();
            cell.volume = in.Next();
            cell.effect = in.Next();
            cell.parameter = in.Next();
        }
        if (cell.note == 97) {
            cell.note = 0xFF;
        } else if (cell.note > 97) {
            cell.note = 0;  // not a note: would index past the keymap
        }
        if (cell.instrument > 128) cell.instrument = 0;
    }
    std::free(packed);
    return true;
}

// Keeps envelope data inside the 12-point arrays and the 0..64 range, and
// drops points whose ticks go backwards (their slope would never end).
void SanitiseEnvelope(EnvelopePoint* points, uint8_t* count, uint8_t* sustain, uint8_t* loopStart,
                      uint8_t* loopEnd, uint8_t* type) {
    uint32_t n = *count < kMaxEnvelopePoints ? *count : kMaxEnvelopePoints;
    for (uint32_t i = 0; i < kMaxEnvelopePoints; i++) {
        if (points[i].value > 64) points[i].value = 64;
    }
    for (uint32_t i = 1; i < n; i++) {
        if (points[i].tick < points[i - 1].tick) {
            n = i;
            break;
        }
    }
    *count = static_cast<uint8_t>(n);
    // One point is a flat envelope, still on (a key-off then fades out).
    if (n == 0) *type = 0;
    if (*sustain >= n) *type &= static_cast<uint8_t>(~2);
    if (*loopStart >= n || *loopEnd >= n) *type &= static_cast<uint8_t>(~4);
}

void ReadEnvelope(SongFile* file, EnvelopePoint* points) {
    for (uint32_t i = 0; i < kMaxEnvelopePoints; i++) {
        points[i].tick = ReadU16(file);
        points[i].value = ReadU16(file);
    }
}

// Reads one sample header; returns the byte length of its data as the file
// gives it.
uint32_t LoadSampleHeader(SongFile* file, XmSample* sample) {
    const uint32_t byteLength = ReadU32(file);
    sample->length = byteLength;
    sample->loopStart = ReadU32(file);
    sample->loopLength = ReadU32(file);
    uint8_t volume = ReadU8(file);
    sample->volume = volume > 64 ? 64 : volume;
    sample->finetune = static_cast<int8_t>(ReadU8(file));
    uint8_t type = ReadU8(file);
    sample->loopType = 1;
    sample->bits = 8;
    if (type & 1) sample->loopType = 2;
    if (type & 2) sample->loopType = 4;  // ping-pong wins when both are set
    if (type & 0x10) sample->bits = 16;
    if (sample->loopType == 1) {
        sample->loopStart = 0;
        sample->loopLength = sample->length;
    }
    if (sample->bits == 16) {
        sample->length /= 2;
        sample->loopStart /= 2;
        sample->loopLength /= 2;
    }
    if (sample->loopLength == 0) {
        sample->loopStart = 0;
        sample->loopLength = sample->length;
        sample->loopType = 1;
    }
    sample->panning = ReadU8(file);
    sample->relativeNote = static_cast<int8_t>(ReadU8(file));
    SongFileSeek(file, 23, 1);  // reserved byte and name
    return byteLength;
}

// Reads, widens and delta-decodes one sample's data; the length is first
// cut to the bytes the file still holds and the loop to the length.
bool LoadSampleData(SongFile* file, XmSample* sample, uint32_t fileSize) {
    uint32_t bytesPerFrame = sample->bits == 16 ? 2 : 1;
    uint32_t here = SongFileTell(file);
    uint32_t available = (fileSize > here ? fileSize - here : 0) / bytesPerFrame;
    if (sample->length > available) sample->length = available;
    if (sample->loopType == 1 || sample->loopStart >= sample->length) {
        sample->loopType = 1;
        sample->loopStart = 0;
        sample->loopLength = sample->length;
    } else if (static_cast<uint64_t>(sample->loopStart) + sample->loopLength > sample->length) {
        sample->loopLength = sample->length - sample->loopStart;
    }
    if (sample->length == 0) {
        sample->bits = 16;
        return true;
    }
    uint32_t length = sample->length;
    sample->data = static_cast<int16_t*>(std::calloc(1, static_cast<size_t>(length) * 2 + 16));
    if (!sample->data) return false;
    uint8_t* raw = reinterpret_cast<uint8_t*>(sample->data);
    SongFileRead(file, raw, length * bytesPerFrame);
    if (bytesPerFrame == 1) {
        // Backwards, so that each byte is read before its slot is written.
        for (uint32_t i = length; i-- > 0;) sample->data[i] = static_cast<int16_t>(raw[i] << 8);
    } else {
        for (uint32_t i = 0; i < length; i++) {
            sample->data[i] = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
        }
    }
    uint16_t sum = 0;
    for (uint32_t i = 0; i < length; i++) {
        sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(sample->data[i]));
        sample->data[i] = static_cast<int16_t>(sum);
    }
    sample->bits = 16;
    // One frame past the loop end for the mixer's interpolation.
    uint32_t end = sample->loopStart + sample->loopLength;
    if (sample->loopType == 4) {
        sample->data[end] = sample->data[end - 1];
    } else if (sample->loopType == 2) {
        sample->data[end] = sample->data[sample->loopStart];
    }
    return true;
}

bool LoadInstrument(SongFile* file, XmInstrument* inst, uint32_t fileSize) {
    for (int i = 0; i < kMaxSamplesPerInstrument; i++) inst->samples[i] = &gEmptySample;
    uint32_t start = SongFileTell(file);
    uint32_t headerSize = ReadU32(file);
    SongFileSeek(file, 23, 1);  // name and type
    uint32_t sampleCount = ReadU16(file);
    if (sampleCount > static_cast<uint32_t>(kMaxSamplesPerInstrument)) return false;
    if (sampleCount == 0) {
        SeekTo(file, static_cast<uint64_t>(start) + headerSize);
        return true;
    }
    ReadU32(file);  // sample header size: always 40 in practice
    SongFileRead(file, inst->keymap, sizeof(inst->keymap));
    ReadEnvelope(file, inst->volumeEnvelope);
    ReadEnvelope(file, inst->panningEnvelope);
    inst->volumePointCount = ReadU8(file);
    inst->panningPointCount = ReadU8(file);
    inst->volumeSustain = ReadU8(file);
    inst->volumeLoopStart = ReadU8(file);
    inst->volumeLoopEnd = ReadU8(file);
    inst->panningSustain = ReadU8(file);
    inst->panningLoopStart = ReadU8(file);
    inst->panningLoopEnd = ReadU8(file);
    inst->volumeType = ReadU8(file);
    inst->panningType = ReadU8(file);
    inst->vibratoType = ReadU8(file);
    inst->vibratoSweep = ReadU8(file);
    inst->vibratoDepth = ReadU8(file);
    inst->vibratoRate = ReadU8(file);
    inst->fadeout = static_cast<uint16_t>(ReadU16(file) * 2);
    SanitiseEnvelope(inst->volumeEnvelope, &inst->volumePointCount, &inst->volumeSustain, &inst->volumeLoopStart,
                     &inst->volumeLoopEnd, &inst->volumeType);
    SanitiseEnvelope(inst->panningEnvelope, &inst->panningPointCount, &inst->panningSustain,
                     &inst->panningLoopStart, &inst->panningLoopEnd, &inst->panningType);
    SeekTo(file, static_cast<uint64_t>(start) + headerSize);

    uint32_t byteLengths[kMaxSamplesPerInstrument];
    for (uint32_t s = 0; s < sampleCount; s++) {
        XmSample* sample = static_cast<XmSample*>(std::calloc(1, sizeof(XmSample)));
        if (!sample) return false;
        inst->samples[s] = sample;
        inst->sampleCount = s + 1;
        byteLengths[s] = LoadSampleHeader(file, sample);
    }
    // The data of all samples follows their headers, in sample order. Each
    // sample's data takes the bytes its header says, whatever was read of
    // them: a 16-bit sample of an odd byte length leaves its last byte out.
    for (uint32_t s = 0; s < sampleCount; s++) {
        const uint32_t start = SongFileTell(file);
        if (!LoadSampleData(file, inst->samples[s], fileSize)) return false;
        SeekTo(file, static_cast<uint64_t>(start) + byteLengths[s]);
    }
    return true;
}

bool ParseSong(SongFile* file, XmSong* song) {
    static const char kSignature[] = "Extended Module: ";
    char signature[17] = {};
    SongFileSeek(file, 0, 0);
    if (SongFileRead(file, signature, 17) != 17 || std::memcmp(signature, kSignature, 17) != 0) return false;
    uint32_t fileSize = FileSize(file);

    song->tickHandler = PlayerTick;
    song->initialGlobalVolume = 64;

    SongFileSeek(file, 60, 0);
    uint32_t headerSize = ReadU32(file);
    uint32_t songLength = ReadU16(file);
    uint32_t restart = ReadU16(file);
    uint32_t channels = ReadU16(file);
    uint32_t patternCount = ReadU16(file);
    uint32_t instrumentCount = ReadU16(file);
    song->flags = ReadU16(file);
    song->defaultSpeed = static_cast<int16_t>(ReadU16(file));
    song->defaultBpm = static_cast<int16_t>(ReadU16(file));
    SongFileRead(file, song->orderTable, sizeof(song->orderTable));
    SeekTo(file, 60ull + headerSize);

    if (channels == 0 || channels > static_cast<uint32_t>(kMaxChannels)) return false;
    if (patternCount > kMaxPatterns || instrumentCount > kMaxInstruments) return false;
    // Playback must always stand on an order that names an allocated pattern.
    if (songLength > kMaxOrders) songLength = kMaxOrders;
    if (songLength == 0) songLength = 1;
    if (restart >= songLength) restart = 0;
    song->songLength = static_cast<int16_t>(songLength);
    song->restartPosition = static_cast<int16_t>(restart);
    song->channelCount = static_cast<int16_t>(channels);
    song->instrumentCount = static_cast<int16_t>(instrumentCount);

    int32_t used = 0;
    for (uint32_t i = 0; i < songLength; i++) {
        if (song->orderTable[i] + 1 > used) used = song->orderTable[i] + 1;
    }
    song->usedPatterns = used;
    song->patternSlots = static_cast<int32_t>(patternCount) > used ? static_cast<int32_t>(patternCount) : used;
    song->patterns = static_cast<XmPattern*>(std::calloc(static_cast<size_t>(song->patternSlots), sizeof(XmPattern)));
    if (!song->patterns) return false;
    for (uint32_t p = 0; p < patternCount; p++) {
        if (!LoadPattern(file, &song->patterns[p], channels)) return false;
    }
    for (int32_t p = static_cast<int32_t>(patternCount); p < song->patternSlots; p++) {
        song->patterns[p].rows = kEmptyPatternRows;
        song->patterns[p].cells = static_cast<NoteCell*>(std::calloc(kEmptyPatternRows * channels, sizeof(NoteCell)));
        if (!song->patterns[p].cells) return false;
    }

    if (instrumentCount) {
        song->instruments = static_cast<XmInstrument*>(std::calloc(instrumentCount, sizeof(XmInstrument)));
        if (!song->instruments) return false;
        for (uint32_t i = 0; i < instrumentCount; i++) {
            if (!LoadInstrument(file, &song->instruments[i], fileSize)) return false;
        }
    }
    return true;
}

}  // namespace

XmSong* LoadSong(const void* source) {
    SongFile* file = SongFileOpen(source);
    if (!file) return nullptr;
    XmSong* song = static_cast<XmSong*>(std::calloc(1, sizeof(XmSong)));
    if (song && !ParseSong(file, song)) {
        DestroySong(song);
        song = nullptr;
    }
    SongFileClose(file);
    return song;
}

XmSong* LoadSongBlob(const uint8_t* blob) {
    UseMemoryFileCallbacks();
    return LoadSong(blob);
}

void DestroySong(XmSong* song) {
    if (!song) return;
    if (song->instruments) {
        for (int i = 0; i < song->instrumentCount; i++) {
            XmInstrument& inst = song->instruments[i];
            for (uint32_t s = 0; s < inst.sampleCount && s < static_cast<uint32_t>(kMaxSamplesPerInstrument); s++) {
                XmSample* sample = inst.samples[s];
                if (!sample || sample == &gEmptySample) continue;
                std::free(sample->data);
                std::free(sample);
            }
        }
        std::free(song->instruments);
    }
    if (song->patterns) {
        for (int32_t p = 0; p < song->patternSlots; p++) std::free(song->patterns[p].cells);
        std::free(song->patterns);
    }
    std::free(song);
}
