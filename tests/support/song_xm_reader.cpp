// song_xm_reader.cpp -- parses an XM file into plain structures, checking every size against the data.
#include "support/song_xm_reader.h"

namespace songtest {
namespace {

// A cursor whose failures stick: once a read would pass the end, ok stays false, pos stops moving
// and every later read gives 0 or an empty string, so ReadXm can check ok once after a group of
// reads.
struct Reader {
    const std::vector<uint8_t>& b;
    size_t pos = 0;
    bool ok = true;
    bool need(size_t n) {
        if (!ok || pos + n > b.size()) ok = false;
        return ok;
    }
    uint8_t u8() { return need(1) ? b[pos++] : 0; }
    uint16_t u16() {
        // Little-endian, low byte first; the separate statement fixes the order of the two reads,
        // which one expression would leave unsequenced.
        const uint16_t lo = u8();
        return uint16_t(lo | (u8() << 8));
    }
    uint32_t u32() {
        const uint32_t lo = u16();
        return lo | (uint32_t(u16()) << 16);
    }
    // Consumes all n bytes of the fixed-width field but keeps only what comes before the first
    // NUL, e.g. "synthetic" padded to 20 bytes gives 9 characters.
    std::string text(size_t n) {
        if (!need(n)) return {};
        std::string s(b.begin() + long(pos), b.begin() + long(pos + n));
        pos += n;
        return s.substr(0, s.find('\0'));
    }
    void skip(size_t n) {
        if (need(n)) pos += n;
    }
};

}  // namespace

bool ReadXm(const std::vector<uint8_t>& bytes, XmModule& m, std::string& error) {
    Reader r{bytes};
    m.id = r.text(17);
    m.name = r.text(20);
    r.u8();
    m.tracker = r.text(20);
    m.version = r.u16();
    // The header size is counted from the start of its own field; WriteXm's 276 is exactly 4 + 16
    // + 256, so the jump below lands on the first pattern.
    const size_t headerStart = r.pos;
    const uint32_t headerSize = r.u32();
    m.songLength = r.u16();
    m.restart = r.u16();
    m.channels = r.u16();
    m.patternCount = r.u16();
    m.instrumentCount = r.u16();
    m.flags = r.u16();
    m.speed = r.u16();
    m.bpm = r.u16();
    // All 256 order bytes are always consumed; only the first songLength are kept.
    for (int i = 0; i < 256; ++i) {
        const uint8_t o = r.u8();
        if (i < m.songLength) m.orders.push_back(o);
    }
    if (!r.ok || m.songLength > 256 || m.channels < 1 || m.channels > 32) {
        error = "bad header";
        return false;
    }
    // A header size that points past the data is not caught here; the next need() fails instead.
    r.pos = headerStart + headerSize;

    for (int p = 0; p < m.patternCount; ++p) {
        const size_t start = r.pos;
        const uint32_t len = r.u32();
        r.u8();
        XmPattern pat;
        pat.rows = r.u16();
        const uint16_t packed = r.u16();
        // The pattern header length also counts from its own field, so extra header bytes are
        // skipped; need(packed) then checks the packed data fits without moving pos.
        r.pos = start + len;
        if (!r.need(packed) || pat.rows < 1 || pat.rows > 256) {
            error = "bad pattern " + std::to_string(p);
            return false;
        }
        const size_t end = r.pos + packed;
        pat.cells.resize(size_t(pat.rows) * size_t(m.channels));
        // A packed size of 0 leaves every cell empty.
        if (packed) {
            for (XmCell& c : pat.cells) {
                if (r.pos >= end) {
                    error = "pattern data too short in pattern " + std::to_string(p);
                    return false;
                }
                const uint8_t first = r.u8();
                uint8_t mask = 0x1F;
                // With the high bit set the byte is a mask whose bits 1, 2, 4, 8, 16 say which
                // fields follow (0x83: note and instrument); otherwise it is the note itself and
                // all four other fields follow.
                if (first & 0x80) mask = first;
                else c.note = first;
                if ((first & 0x80) && (mask & 1)) c.note = r.u8();
                if (mask & 2) c.instrument = r.u8();
                if (mask & 4) c.volume = r.u8();
                if (mask & 8) c.effect = r.u8();
                if (mask & 16) c.param = r.u8();
            }
        }
        // Catches packed data longer than the cells need, and a last cell that ran past end.
        if (r.pos != end) {
            error = "pattern data size mismatch in pattern " + std::to_string(p);
            return false;
        }
        m.patterns.push_back(std::move(pat));
    }

    for (int i = 0; i < m.instrumentCount; ++i) {
        const size_t start = r.pos;
        const uint32_t size = r.u32();
        XmInstrument ins;
        ins.name = r.text(22);
        r.u8();
        ins.sampleCount = r.u16();
        uint32_t sampleHeaderSize = 0;
        if (ins.sampleCount > 0) {
            sampleHeaderSize = r.u32();
            // Skips the 96-byte note map and the two 48-byte envelopes to reach the point counts.
            r.skip(96 + 48 + 48);
            ins.volumePoints = r.u8();
            ins.panningPoints = r.u8();
            r.skip(6);
            ins.volumeType = r.u8();
            ins.panningType = r.u8();
        }
        // Instrument header size counts from its own field, e.g. 29 for an instrument with no
        // samples.
        r.pos = start + size;
        if (!r.ok || ins.sampleCount > 16) {
            error = "bad instrument " + std::to_string(i + 1);
            return false;
        }
        for (int s = 0; s < ins.sampleCount; ++s) {
            const size_t sStart = r.pos;
            XmSample smp;
            smp.length = r.u32();
            smp.loopStart = r.u32();
            smp.loopLength = r.u32();
            smp.volume = r.u8();
            smp.finetune = int8_t(r.u8());
            smp.type = r.u8();
            smp.panning = r.u8();
            smp.relativeNote = int8_t(r.u8());
            // Each sample header is sampleHeaderSize bytes long, whatever fields were read.
            r.pos = sStart + sampleHeaderSize;
            ins.samples.push_back(smp);
        }
        // Sample data follows all of the instrument's headers, in header order; lengths are in
        // bytes.
        for (const XmSample& smp : ins.samples) r.skip(smp.length);
        if (!r.ok) {
            error = "sample data of instrument " + std::to_string(i + 1) + " runs past the end";
            return false;
        }
        m.instruments.push_back(std::move(ins));
    }
    // The file must end exactly after the last sample data.
    if (r.pos != bytes.size()) {
        error = "trailing bytes after the last sample";
        return false;
    }
    return true;
}

}  // namespace songtest
