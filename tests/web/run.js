// run.js -- drives the intro's web page in headless Chromium through its test
// hooks (index.html?test=1, window.invtroTest) and checks it against the
// desktop tools: the frames against invtro-frame's at the same song times,
// the samples against xmrender's render of the song.
//
//   node run.js --url http://127.0.0.1:PORT/ --shots DIR --frame-tool PATH
//               --data-root DIR --wav RENDER.wav [--chromium PATH]
//               [--only NAME,NAME]
//
// --data-root is the folder whose Data/ holds the pictures (the
// repository): invtro-frame reads them relative to its working directory.
//
// Prints one line per check and a closing "N passed, N failed" line; exits 1
// when anything failed.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { readPng, meanAbsDiff, content, readWav, compareSamples } = require('./compare');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const need of ['url', 'shots', 'frame-tool', 'data-root', 'wav']) {
    if (!args[need]) {
        console.error(`run.js: --${need} is needed`);
        process.exit(2);
    }
}
const only = args.only ? args.only.split(',') : null;
fs.mkdirSync(args.shots, { recursive: true });

// The Chromium flags: software GL (SwiftShader through ANGLE) and no traffic
// of its own. The "GO!" click is what starts the sound, as for a visitor, so
// no autoplay flag is given.
const CHROMIUM_FLAGS = ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--window-size=1024,768'];

// A frame of the page matches the desktop frame at the same song time when
// the mean absolute difference, averaged over R, G and B, stays below this
// (on 0..255). The page draws through Emscripten's GL emulation and
// SwiftShader, the desktop through Mesa: edges, blending and texture
// filtering round a little differently. The desktop draws the frames the
// page drew, at the same song times, so what carries over from frame to
// frame (the typed text, its flying character, trails) is the same. The
// same frame scored about 1 to 3 here; the frame without its pictures (a
// Data/ that was not found) scored 38, another scene 60 and more, and the
// invitation drawn after other frame times (its flying character ten times
// its size) 40.
const FRAME_THRESHOLD = 8;
// The positions screenshotted: the opening picture, the credits over the
// grid, the title's polyhedron over the blocks, the block floor under the
// invitation's panel as its first characters fly in.
const SCENES = [
    { name: 'opening', order: 0, row: 40 },
    { name: 'credits', order: 1, row: 8 },
    { name: 'title', order: 3, row: 24 },
    { name: 'invitation', order: 7, row: 4 },
];
// The end of the show and how long the whole of it may take in real time
// (about 140 s, with the loading and a slow machine's margin).
const END = { order: 17, row: 95 };
// The last frame drawn before it, on a page drawing at 4 frames a second or
// more (about 59 ms of song time a row).
const LAST_FRAME_BY = { order: 17, row: 91 };
// The page records the song's first 10 s; they are compared once the show
// has played past them.
const SOUND_COMPARED_BY = { order: 2, row: 0 };
const SHOW_LIMIT_MS = 300000;

let passed = 0, failed = 0;
function check(name, ok, detail) {
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
    if (ok) passed++; else failed++;
    return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const seconds = (t0) => ((Date.now() - t0) / 1000).toFixed(1);
const atOrAfter = (p, q) => p.order > q.order || (p.order === q.order && p.row >= q.row);
const pos = (p) => (p && typeof p === 'object' ? `${p.order}:${p.row} (${p.ms} ms)` : String(p || 'none'));

async function hook(page, expr) {
    return page.evaluate(`window.invtroTest.${expr}`);
}

// For the figures of a message: "no answer" where the page gives none.
async function tell(page, expr) {
    return hook(page, expr).catch(() => 'no answer');
}

async function waitState(page, wanted, timeoutMs) {
    const list = Array.isArray(wanted) ? wanted : [wanted];
    try {
        await page.waitForFunction((l) => window.invtroTest && l.includes(window.invtroTest.state()),
            { timeout: timeoutMs, polling: 100 }, list);
        return true;
    } catch (e) {
        return false;
    }
}

// Clicks a control of the dialog or of a message box at its centre, as a
// person would.
async function clickControl(page, name) {
    const r = await hook(page, `controlRect(${JSON.stringify(name)})`);
    if (!r) throw new Error(`control "${name}" is not visible (state ${await hook(page, 'state()')})`);
    await page.mouse.click(r.x + r.w / 2, r.y + r.h / 2);
}

async function openPage(browser, query) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768 });
    // Keys go to the page in front.
    await page.bringToFront();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(args.url.replace(/\/?$/, '/') + 'index.html' + query, { waitUntil: 'load' });
    return { page, errors };
}

// From the dialog to the running show with "Windowed" and "GO!".
async function startShow(page, name) {
    if (!check(`${name}: the dialog appears`, await waitState(page, 'dialog', 60000),
        `state ${await hook(page, 'state()')}`)) return false;
    await clickControl(page, 'windowed');
    await clickControl(page, 'go');
    return check(`${name}: "Windowed" + "GO!" starts the show`, await waitState(page, 'show', 60000),
        `state ${await hook(page, 'state()')}`);
}

// Holds the drawing, screenshots the canvas and reads the frame's position;
// the position is read before and after the screenshot, and both must agree.
async function holdAndShoot(page, file) {
    await hook(page, 'hold(true)');
    const before = await hook(page, 'position()');
    const canvas = await page.$('#canvas');
    await canvas.screenshot({ path: file });
    const after = await hook(page, 'position()');
    // Every frame's song time up to the one held, for the desktop to draw
    // the same frames.
    const times = await hook(page, 'frameTimes()');
    await hook(page, 'hold(false)');
    return { before, after, times };
}

// The simple cases share one shape: a query, what is clicked in the dialog,
// what must follow.
//   state: the state the page must reach; message: the message box's text;
//   text: what the page must show (its visible text); then: a step after.
const SIMPLE_CASES = [
    { name: 'cancel', query: '?test=1', clicks: ['cancel'], state: 'cancelled', text: /cancel/i },
    { name: 'no-audio', query: '?test=1&noaudio=1', clicks: ['windowed', 'go'], state: 'message',
        message: 'Could not initialize sound system!', then: 'ok' },
];

async function simpleCase(browser, c) {
    const t0 = Date.now();
    const { page, errors } = await openPage(browser, c.query);
    if (!check(`${c.name}: the dialog appears`, await waitState(page, 'dialog', 60000),
        `state ${await hook(page, 'state()')}`)) return;
    for (const control of c.clicks) await clickControl(page, control);
    const reached = await waitState(page, c.state, 60000);
    const state = await hook(page, 'state()');
    check(`${c.name}: state ${c.state}`, reached, `state ${state} after ${seconds(t0)} s`);
    await page.screenshot({ path: path.join(args.shots, `${c.name}.png`) });
    if (c.message !== undefined) {
        const message = await hook(page, 'message()');
        check(`${c.name}: the box says "${c.message}"`, message === c.message, `it says ${JSON.stringify(message)}`);
    }
    if (c.text) {
        const text = await page.evaluate(() => document.body.innerText);
        check(`${c.name}: the page says so`, c.text.test(text), JSON.stringify(text.trim().slice(0, 120)));
    }
    if (c.then === 'ok' && reached) {
        // The box's "OK" ends the program: the show must not start.
        await clickControl(page, 'ok');
        await sleep(2000);
        const after = await hook(page, 'state()');
        check(`${c.name}: "OK" closes the box and the show does not start`,
            !['message', 'show', 'loading'].includes(after), `state ${after}`);
    }
    check(`${c.name}: no script errors`, errors.length === 0, errors.join(' | '));
    await page.close();
}

async function escapeCase(browser) {
    const { page, errors } = await openPage(browser, '?test=1');
    if (!(await startShow(page, 'escape'))) return;
    await sleep(5000);
    const before = await hook(page, 'position()');
    // Held until the show ends, as a person holds a key: the program looks
    // at whether Escape is down once per frame, so a press and release
    // between two frames of a slow page would go unseen (as on the desktop).
    await page.keyboard.down('Escape');
    const reached = await waitState(page, 'ended', 10000);
    await page.keyboard.up('Escape');
    const ended = await hook(page, 'ended()');
    check('escape: Escape ends the show', reached && ended && ended.how === 'escape',
        `state ${await hook(page, 'state()')}, ended ${JSON.stringify(ended)}, playing at ${pos(before)} before`);
    await page.screenshot({ path: path.join(args.shots, 'escape-ended.png') });
    check('escape: no script errors', errors.length === 0, errors.join(' | '));
    await page.close();
}

// The whole show in real time: the dialog, the scenes screenshotted on the
// way, the first seconds of sound, the end. The frames taken are compared
// with the desktop's afterwards, also when the show fails later on.
async function showCase(browser) {
    const t0 = Date.now();
    const shots = [];
    try {
        await playShow(browser, shots);
    } finally {
        if (shots.length) compareFrames(shots);
        console.log(`     the show case took ${seconds(t0)} s`);
    }
}

async function playShow(browser, shots) {
    const t0 = Date.now();
    const { page, errors } = await openPage(browser, '?test=1');
    if (!check('show: the dialog appears', await waitState(page, 'dialog', 60000),
        `state ${await tell(page, 'state()')} after ${seconds(t0)} s`)) return;
    await page.screenshot({ path: path.join(args.shots, 'dialog.png') });
    console.log(`     page ready with its dialog after ${seconds(t0)} s`);
    const controls = {};
    for (const c of ['fullscreen', 'windowed', 'go', 'cancel']) controls[c] = await hook(page, `controlRect("${c}")`);
    check('show: the dialog has its four controls', Object.values(controls).every((r) => r && r.w > 0 && r.h > 0),
        JSON.stringify(controls));
    await clickControl(page, 'windowed');
    await clickControl(page, 'go');
    const t1 = Date.now();
    if (!check('show: "Windowed" + "GO!" starts the show', await waitState(page, 'show', 60000),
        `state ${await tell(page, 'state()')} ${seconds(t1)} s after "GO!"`)) return;
    console.log(`     the show started ${seconds(t1)} s after "GO!"; the AudioContext runs at ${await tell(page, 'sampleRate()')} Hz`);

    // Waits until the show's last frame is at or after a position; false
    // when the show stopped or the time ran out first.
    const framesSeen = new Set();
    const reach = async (target) => {
        while (Date.now() - t1 < SHOW_LIMIT_MS) {
            let p, state;
            try {
                p = await hook(page, 'position()');
                state = await hook(page, 'state()');
            } catch (e) {
                // Not answering for the protocol's time-out: try again
                // while the show's time lasts.
                console.log(`     the page did not answer (${String(e).split('\n')[0].slice(0, 60)}), ${seconds(t1)} s after "GO!"`);
                continue;
            }
            framesSeen.add(p.ms);
            if (atOrAfter(p, target)) return true;
            if (state !== 'show') return false;
            await sleep(20);
        }
        return false;
    };

    for (const scene of SCENES) {
        const reached = await reach(scene);
        if (!check(`show: the show reaches ${scene.name} (${scene.order}:${scene.row})`, reached,
            `at ${pos(await tell(page, 'position()'))}, state ${await tell(page, 'state()')}, ${seconds(t1)} s after "GO!"`)) break;
        const file = path.join(args.shots, `scene-${scene.name}.png`);
        let before, after, times;
        try {
            ({ before, after, times } = await holdAndShoot(page, file));
        } catch (e) {
            // A page that stops answering fails this scene; the show goes on.
            check(`show: ${scene.name} screenshotted`, false, `${String(e).split('\n')[0]}, ${seconds(t1)} s after "GO!"`);
            await hook(page, 'hold(false)').catch(() => {});
            continue;
        }
        check(`show: ${scene.name} held for its screenshot`, before.ms === after.ms,
            `${pos(before)} before, ${pos(after)} after, ${seconds(t1)} s after "GO!"`);
        // A page that fell far behind shows another scene than the one meant.
        check(`show: ${scene.name} screenshotted in its order`, after.order === scene.order,
            `at ${pos(after)}, meant ${scene.order}:${scene.row}`);
        shots.push({ scene, file, at: after, times });
        // The page records the song's first 10 s: compare them once heard.
        if (scene === SCENES[1]) {
            if (await reach(SOUND_COMPARED_BY)) await compareSound(page);
            else check('show: the sound is compared', false, `the show did not reach ${SOUND_COMPARED_BY.order}:${SOUND_COMPARED_BY.row}`);
        }
    }
    const frameMs = framesSeen.size > 1 ? (Math.max(...framesSeen) - Math.min(...framesSeen)) / (framesSeen.size - 1) : 0;
    console.log(`     the page drew a frame every ${frameMs.toFixed(1)} ms of song time or less, on average`);

    // The end by itself.
    const ended = await waitState(page, 'ended', Math.max(0, SHOW_LIMIT_MS - (Date.now() - t1)));
    const how = await hook(page, 'ended()').catch(() => null);
    // The program stops when the song reaches the end without drawing that
    // frame (as on the desktop): the last frame drawn is shortly before it.
    check('show: the whole show reaches its end', ended && how && how.how === 'end' &&
        atOrAfter(how.position, LAST_FRAME_BY) && !atOrAfter(how.position, { order: END.order, row: END.row + 1 }),
        `state ${await tell(page, 'state()')}, ended ${JSON.stringify(how)}, at ${pos(await tell(page, 'position()'))}, ` +
        `${seconds(t1)} s after "GO!"`);
    try {
        await page.screenshot({ path: path.join(args.shots, 'show-ended.png') });
    } catch (e) {
        check('show: the page answers after the end', false, String(e).split('\n')[0]);
    }
    check('show: no script errors', errors.length === 0, errors.join(' | '));
    await page.close();
}

// The sound of the first seconds (recorded by the page from the song's
// start) against xmrender's render.
async function compareSound(page) {
    const audio = await page.evaluate(() => {
        const a = window.invtroTest.audio();
        const bytes = new Uint8Array(a.buffer, a.byteOffset, a.byteLength);
        let s = '';
        for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(s);
    });
    const raw = Buffer.from(audio, 'base64');
    const pageSamples = new Int16Array(raw.buffer, raw.byteOffset, raw.length >> 1);
    const wav = readWav(args.wav);
    const r = compareSamples(pageSamples, wav.samples, wav.channels);
    const rate = await hook(page, 'sampleRate()');
    const frames = r.compared / wav.channels;
    check('show: the page records the first seconds of sound', frames >= 5 * wav.rate,
        `${frames} frames (${(frames / wav.rate).toFixed(2)} s at ${wav.rate} Hz)`);
    check('show: the sound is not silence', r.peak > 1000, `peak ${r.peak}`);
    check('show: the samples equal xmrender --embedded\'s', r.differing === 0 && r.compared > 0,
        `${r.compared} samples compared, ${r.differing} differ` +
        (r.differing ? `, the first at sample ${r.first} (frame ${r.first / wav.channels}), at most by ${r.maxDiff}` +
            (r.shift !== null ? `; the page's are the render's shifted by ${r.shift} frames` : '') : ''));
    check('show: the AudioContext runs at the mixer\'s rate', rate === wav.rate, `${rate} Hz, the render's ${wav.rate} Hz`);
}

// The desktop frames at the song times of the page's frames, and the
// differences. Some scenes carry state from frame to frame (the typed text
// and its flying character, the logos' trails), so invtro-frame draws every
// frame the page drew, at the same song times, from the song's start.
function compareFrames(shots) {
    const desktop = path.resolve(args.shots, 'desktop');
    fs.mkdirSync(desktop, { recursive: true });
    for (const f of fs.readdirSync(desktop)) fs.unlinkSync(path.join(desktop, f));
    const timesFile = path.join(desktop, 'frame-times.txt');
    fs.writeFileSync(timesFile, (shots[shots.length - 1].times || []).join('\n') + '\n');
    execFileSync(path.resolve(args['frame-tool']), ['--out', desktop, '--warmup', '1000000', '--frame-times', timesFile,
        ...shots.map((s) => `song:${s.at.ms}ms`)], { cwd: args['data-root'], stdio: ['ignore', 'ignore', 'inherit'] });
    const written = fs.readdirSync(desktop).filter((f) => f.endsWith('.png')).sort((a, b) => msOf(a) - msOf(b));
    const pictures = shots.map((s, i) => ({ ...s, page: readPng(s.file), desk: written[i] && readPng(path.join(desktop, written[i])), deskFile: written[i] }));
    for (const p of pictures) {
        const c = content(p.page);
        check(`frame ${p.scene.name}: not blank`, c.lumaStdDev > 10 && c.litShare > 0.05,
            `luminance deviation ${c.lumaStdDev.toFixed(1)}, ${(100 * c.litShare).toFixed(1)} % of the pixels lit`);
        if (!p.desk) {
            check(`frame ${p.scene.name}: matches the desktop frame`, false, `invtro-frame wrote no frame for ${p.at.ms} ms`);
            continue;
        }
        const d = meanAbsDiff(p.page, p.desk);
        // The same page frame against the other scenes' desktop frames: what
        // a wrong picture scores, to show the measure tells them apart.
        const others = pictures.filter((q) => q !== p && q.desk).map((q) => meanAbsDiff(p.page, q.desk).mean);
        check(`frame ${p.scene.name}: matches the desktop frame`, d.mean < FRAME_THRESHOLD,
            `page at ${pos(p.at)}, desktop ${p.deskFile}: mean absolute difference ` +
            `${d.mean.toFixed(2)} (R ${d.perChannel[0].toFixed(2)}, G ${d.perChannel[1].toFixed(2)}, B ${d.perChannel[2].toFixed(2)}), ` +
            `threshold ${FRAME_THRESHOLD}; against the other scenes' frames ${others.map((v) => v.toFixed(1)).join(', ') || '-'}`);
    }
}

function msOf(file) {
    const m = /-(\d+)ms\.png$/.exec(file);
    return m ? Number(m[1]) : 0;
}

(async () => {
    const t0 = Date.now();
    const browser = await puppeteer.launch({
        executablePath: args.chromium || '/usr/bin/chromium',
        headless: true,
        // A page busy drawing a slow frame answers late.
        protocolTimeout: 120000,
        args: CHROMIUM_FLAGS,
    });
    console.log(`     ${await browser.version()} started in ${seconds(t0)} s`);
    try {
        const run = (name) => !only || only.includes(name);
        for (const c of SIMPLE_CASES) if (run(c.name)) await simpleCase(browser, c);
        if (run('escape')) await escapeCase(browser);
        if (run('show')) await showCase(browser);
    } catch (e) {
        check('the run', false, e.stack || String(e));
    } finally {
        await browser.close();
    }
    console.log(`     all in ${seconds(t0)} s; screenshots in ${args.shots}`);
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed ? 1 : 0);
})();
