// compare.js -- what the browser tests measure: pictures (PNG) against each
// other, and the page's samples against a WAV file.
'use strict';
const fs = require('fs');
const { PNG } = require('pngjs');

function readPng(path) {
    return PNG.sync.read(fs.readFileSync(path));
}

// Mean absolute difference per channel (R, G, B, on 0..255) of two pictures
// of one size, and their mean. Alpha is left out: the desktop frames have
// none, and the canvas is opaque.
function meanAbsDiff(a, b) {
    if (a.width !== b.width || a.height !== b.height) {
        throw new Error(`sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`);
    }
    const sums = [0, 0, 0];
    const n = a.width * a.height;
    for (let i = 0; i < n; i++) {
        for (let c = 0; c < 3; c++) sums[c] += Math.abs(a.data[4 * i + c] - b.data[4 * i + c]);
    }
    const perChannel = sums.map((s) => s / n);
    return { perChannel, mean: (perChannel[0] + perChannel[1] + perChannel[2]) / 3 };
}

// How much there is to see: the share of pixels that are not near black,
// and the standard deviation of the luminance (0..255). A blank canvas (all
// black, or one flat colour) has a deviation near 0.
function content(png) {
    const n = png.width * png.height;
    let lit = 0, sum = 0, sumSq = 0;
    for (let i = 0; i < n; i++) {
        const d = png.data;
        const y = 0.299 * d[4 * i] + 0.587 * d[4 * i + 1] + 0.114 * d[4 * i + 2];
        if (y > 16) lit++;
        sum += y;
        sumSq += y * y;
    }
    const mean = sum / n;
    return { litShare: lit / n, lumaStdDev: Math.sqrt(Math.max(0, sumSq / n - mean * mean)) };
}

// The 16-bit PCM samples of a WAV file and its format, from its "fmt " and
// "data" chunks.
function readWav(path) {
    const buf = fs.readFileSync(path);
    if (buf.toString('latin1', 0, 4) !== 'RIFF' || buf.toString('latin1', 8, 12) !== 'WAVE') {
        throw new Error(`${path}: not a WAV file`);
    }
    let at = 12, format = null;
    while (at + 8 <= buf.length) {
        const id = buf.toString('latin1', at, at + 4);
        const size = buf.readUInt32LE(at + 4);
        const body = at + 8;
        if (id === 'fmt ') {
            format = { channels: buf.readUInt16LE(body + 2), rate: buf.readUInt32LE(body + 4), bits: buf.readUInt16LE(body + 14) };
        } else if (id === 'data') {
            if (!format || format.bits !== 16) throw new Error(`${path}: not 16-bit PCM`);
            const count = Math.min(size, buf.length - body) >> 1;
            const samples = new Int16Array(count);
            for (let i = 0; i < count; i++) samples[i] = buf.readInt16LE(body + 2 * i);
            return { ...format, samples };
        }
        at = body + size + (size & 1);
    }
    throw new Error(`${path}: no data chunk`);
}

// Compares the page's interleaved samples with the reference over the
// page's length. On a difference it says where the first one is, how many
// differ, and whether the page's samples are the reference's shifted by a
// whole number of stereo frames (a start-up offset rather than other
// samples).
function compareSamples(page, reference, channels) {
    const n = Math.min(page.length, reference.length);
    let first = -1, differing = 0, maxDiff = 0, peak = 0;
    for (let i = 0; i < n; i++) {
        peak = Math.max(peak, Math.abs(page[i]));
        const d = Math.abs(page[i] - reference[i]);
        if (d) {
            if (first < 0) first = i;
            differing++;
            maxDiff = Math.max(maxDiff, d);
        }
    }
    const result = { compared: n, first, differing, maxDiff, peak, shift: null };
    if (differing) {
        const span = Math.min(n, 20000);
        for (let s = -4410; s <= 4410 && result.shift === null; s++) {
            if (!s) continue;
            const o = s * channels;
            let same = true;
            for (let i = Math.max(0, -o); i < span && same; i++) {
                if (i + o >= reference.length) break;
                if (page[i] !== reference[i + o]) same = false;
            }
            if (same) result.shift = s;
        }
    }
    return result;
}

module.exports = { readPng, meanAbsDiff, content, readWav, compareSamples };
