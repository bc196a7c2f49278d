// xm_writer.cpp -- writes the module model as XM bytes.
#include "xm_writer.h"

#include <algorithm>
#include <stdexcept>

namespace songgen {
namespace {

struct Out {
    std::vector<uint8_t> b;
    void u8(unsigned v) { b.push_back(uint8_t(v)); }
    void u16(unsigned v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void text(const std::string& s, size_t n) {
        for (size_t i = 0; i < n; ++i) u8(i < s.size() ? uint8_t(s[i]) : 0);
    }
    void zeros(size_t n) { b.insert(b.end(), n, 0); }
};

// Packed cells: a leading byte with bit 7 set says which fields follow;
// a cell that has all five fields is cheaper unpacked.
void packCell(Out& o, const Cell& c) {
    uint8_t mask = 0x80;
    if (c.note) mask |= 1;
    if (c.instrument) mask |= 2;
    if (c.volume) mask |= 4;
    if (c.effect) mask |= 8;
    if (c.param) mask |= 16;
    if (mask == 0x9F) {
        o.u8(c.note); o.u8(c.instrument); o.u8(c.volume); o.u8(c.effect); o.u8(c.param);
        return;
    }
    o.u8(mask);
    if (mask & 1) o.u8(c.note);
    if (mask & 2) o.u8(c.instrument);
    if (mask & 4) o.u8(c.volume);
    if (mask & 8) o.u8(c.effect);
    if (mask & 16) o.u8(c.param);
}

}  // namespace

std::vector<uint8_t> WriteXm(const Module& m) {
    Out o;
    o.text("Extended Module: ", 17);
    o.text(m.name, 20);
    o.u8(0x1A);
    o.text("songgen", 20);
    o.u16(0x0104);
    o.u32(276);  // header size, counted from this field to the end of the order table
    o.u16(unsigned(m.orders.size()));
    o.u16(unsigned(m.restart));
    o.u16(unsigned(m.channels));
    o.u16(unsigned(m.patterns.size()));
    o.u16(unsigned(m.instruments.size()));
    o.u16(m.linear ? 1 : 0);
    o.u16(unsigned(m.speed));
    o.u16(unsigned(m.bpm));
    for (size_t i = 0; i < 256; ++i) o.u8(i < m.orders.size() ? m.orders[i] : 0);

    for (const Pattern& p : m.patterns) {
        Out data;
        for (int r = 0; r < p.rows; ++r)
            for (int c = 0; c < p.channels; ++c) packCell(data, p.at(r, c));
        if (data.b.size() > 0xFFFF) throw std::runtime_error("pattern too large");
        o.u32(9);
        o.u8(0);
        o.u16(unsigned(p.rows));
        o.u16(unsigned(data.b.size()));
        o.b.insert(o.b.end(), data.b.begin(), data.b.end());
    }

    for (const Instrument& ins : m.instruments) {
        const Sample& s = ins.sample;
        const size_t start = o.b.size();
        o.u32(263);
        o.text(ins.name, 22);
        o.u8(0);
        o.u16(1);
        o.u32(40);
        o.zeros(96);      // every note maps to sample 0
        o.zeros(48 + 48); // envelope points (unused)
        o.u8(0); o.u8(0); // point counts
        o.zeros(6);       // sustain and loop points
        o.u8(0); o.u8(0); // envelopes off
        o.zeros(4);       // auto-vibrato off
        o.u16(0);         // fadeout
        o.zeros(start + 263 - o.b.size());

        const uint32_t bytesPerFrame = s.sixteenBit ? 2 : 1;
        o.u32(uint32_t(s.data.size()) * bytesPerFrame);
        o.u32(s.loopStart * bytesPerFrame);
        o.u32(s.loopLength * bytesPerFrame);
        o.u8(s.volume);
        o.u8(uint8_t(s.finetune));
        o.u8((s.loopLength ? 1 : 0) | (s.sixteenBit ? 0x10 : 0));
        o.u8(s.panning);
        o.u8(uint8_t(s.relativeNote));
        o.u8(0);
        o.text(s.name, 22);

        // Sample data is stored as differences from the previous frame.
        int prev = 0;
        for (int16_t v : s.data) {
            const int d = v - prev;
            prev = v;
            if (s.sixteenBit) o.u16(unsigned(d) & 0xFFFF);
            else o.u8(unsigned(d) & 0xFF);
        }
    }
    return o.b;
}

}  // namespace songgen
