// synth.h -- the song's instruments, synthesised from code.
#pragma once

#include <vector>

#include "xm_writer.h"

namespace songgen {

// Instrument numbers as written in the pattern cells (1-based).
enum Ins {
    kKick = 1,
    kSnare,
    kHatClosed,
    kHatOpen,
    kBass,
    kPad,
    kLead,
    kChip,    // square voice for arpeggios
    kNoise,   // looped noise: risers, crashes, sweeps
    kStab,    // root-fifth-octave hit
    kBell,
};

std::vector<Instrument> MakeInstruments();

}  // namespace songgen
