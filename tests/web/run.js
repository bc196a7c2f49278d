// run.js -- drives the intro's web page in a browser, Chromium (headless) or
// Firefox (on the X server of DISPLAY), through its test hooks
// (index.html?test=1, window.invtroTest) and checks it against the desktop
// tools: the frames against invtro-frame's at the same song times, the
// samples against xmrender's render of the song.
//
//   node run.js --url http://127.0.0.1:PORT/ --shots DIR --frame-tool PATH
//               --data-root DIR --wav RENDER.wav --timeline TIMELINE.json
//               [--browser chromium|firefox] [--browser-path PATH]
//               [--only NAME,NAME]
//
// --data-root is the folder whose Data/ holds the pictures (the
// repository): invtro-frame reads them relative to its working directory.
// --timeline is invtro-timeline's output: the show's positions come from the
// program.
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
for (const need of ['url', 'shots', 'frame-tool', 'data-root', 'wav', 'timeline']) {
    if (!args[need]) {
        console.error(`run.js: --${need} is needed`);
        process.exit(2);
    }
}
const only = args.only ? args.only.split(',') : null;
const engine = args.browser || 'chromium';
if (!['chromium', 'firefox'].includes(engine)) {
    console.error(`run.js: --browser is chromium or firefox, not ${engine}`);
    process.exit(2);
}
fs.mkdirSync(args.shots, { recursive: true });
const timeline = JSON.parse(fs.readFileSync(args.timeline, 'utf8'));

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
// Positions of the show: rows counted from a place on the program's
// timeline (invtro-timeline), as {order, row}.
const rowIndex = (p) => p.order * timeline.rowsPerOrder + p.row;
const atRow = (i) => ({ order: Math.floor(i / timeline.rowsPerOrder), row: i % timeline.rowsPerOrder });
const rowsAfter = (name, rows) => atRow(rowIndex(timeline[name]) + rows);
const audioMsPerRow = timeline.showEnd.audioMs / rowIndex(timeline.showEnd);
// The positions screenshotted: the opening picture, the credits over the
// grid, the title's polyhedron over the blocks, the block wall under the
// invitation's panel as its first characters fly in.
const SCENES = [
    { name: 'opening', ...rowsAfter('openingStart', 40) },
    { name: 'credits', ...rowsAfter('creditsStart', 8) },
    { name: 'title', ...rowsAfter('titleTextStart', 24) },
    { name: 'invitation', ...rowsAfter('invitationTextStart', 4) },
];
// The end of the show: the program stops on the first frame at or past it.
const END = rowsAfter('showEnd', 0);
// The last frame drawn before it, on a page drawing at 4 frames a second or
// more (about 59 ms of song time a row).
const LAST_FRAME_BY = rowsAfter('showEnd', -4);
// The page records the song's first 10 s as it sends them to Web Audio,
// up to a queue ahead of what is heard; they are compared once 11 s have
// been heard.
const SOUND_COMPARED_BY = atRow(Math.ceil(11000 / audioMsPerRow));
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

const pageUrl = (query) => args.url.replace(/\/?$/, '/') + 'index.html' + query;

// Puppeteer sends a screen orientation override with every viewport, a
// command that Firefox 140 (Debian 12's point release; its security updates
// bring a newer one) does not know. The viewport and touch commands go out
// beside it, so the page gets its size all the same: it is checked here
// rather than trusted.
async function setViewport(page, viewport) {
    try {
        await page.setViewport(viewport);
        return;
    } catch (e) {
        if (!/setScreenOrientationOverride/.test(String(e))) throw e;
    }
    let seen = [];
    for (let waited = 0; waited <= 2000; waited += 100) {
        seen = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
        if (seen[0] === viewport.width && seen[1] === viewport.height) return;
        await sleep(100);
    }
    throw new Error(`the viewport is ${seen[0]} x ${seen[1]}, not ${viewport.width} x ${viewport.height}`);
}

// A new page at the query; `before` runs in the page ahead of its scripts
// (a browser without WebGL, say); `viewport` replaces the desktop's.
async function openPage(browser, query, options = {}) {
    const page = await browser.newPage();
    await setViewport(page, options.viewport || { width: 1024, height: 768 });
    // Keys go to the page in front.
    await page.bringToFront();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    if (options.before) await page.evaluateOnNewDocument(options.before);
    await page.goto(pageUrl(query), { waitUntil: 'load' });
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

// A page thread busy for 300 ms in the middle of the show, with the sound
// on the worklet (which must play on without a gap) and, for the figure, on
// the fallback script node (fed by that thread).
async function busyCase(browser) {
    for (const path of ['script', 'worklet']) {
        const { page, errors } = await openPage(browser, path === 'script' ? '?test=1&audio=script' : '?test=1');
        if (!(await startShow(page, `busy ${path}`))) continue;
        check(`busy ${path}: the sound plays on the ${path}`, (await hook(page, 'audioPath()')) === path,
            `it plays on the ${await hook(page, 'audioPath()')}`);
        await sleep(4000);
        const before = { underruns: await hook(page, 'underruns()'), at: await hook(page, 'position()') };
        await hook(page, 'busy(300)');
        await sleep(2000);
        const after = { underruns: await hook(page, 'underruns()'), at: await hook(page, 'position()') };
        const gaps = after.underruns - before.underruns;
        const detail = `${gaps} underruns across the busy 300 ms (${before.underruns} before it), ` +
            `from ${pos(before.at)} to ${pos(after.at)}`;
        // The script node runs on the busy thread: its figure is the
        // comparison, not a requirement.
        if (path === 'worklet') check('busy worklet: no gap in the sound', gaps === 0, detail);
        else console.log(`     busy script: ${detail}`);
        check(`busy ${path}: the show goes on`, after.at.ms > before.at.ms, detail);
        check(`busy ${path}: no script errors`, errors.length === 0, errors.join(' | '));
        await page.close();
    }
}

// A phone in landscape: the whole stage in the window at 4:3, the dialog
// and "GO!" by touch, the show running.
async function phoneCase(browser) {
    const viewport = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };
    const { page, errors } = await openPage(browser, '?test=1', { viewport });
    if (!check('phone: the dialog appears', await waitState(page, 'dialog', 60000),
        `state ${await hook(page, 'state()')}`)) return;
    const stage = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return { x: r.left, y: r.top, w: r.width, h: r.height, vw: window.innerWidth, vh: window.innerHeight };
    });
    const inside = stage.x >= 0 && stage.y >= 0 && stage.x + stage.w <= stage.vw + 0.5 && stage.y + stage.h <= stage.vh + 0.5;
    check('phone: the whole stage fits the window at 4:3', inside && Math.abs(stage.w / stage.h - 4 / 3) < 0.01,
        `canvas ${stage.w.toFixed(0)} x ${stage.h.toFixed(0)} at ${stage.x.toFixed(0)},${stage.y.toFixed(0)} ` +
        `in ${stage.vw} x ${stage.vh}`);
    await page.screenshot({ path: path.join(args.shots, 'phone-dialog.png') });
    for (const control of ['windowed', 'go']) {
        const r = await hook(page, `controlRect(${JSON.stringify(control)})`);
        if (r) await page.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
    }
    if (check('phone: tapping "Windowed" and "GO!" starts the show', await waitState(page, 'show', 60000),
        `state ${await hook(page, 'state()')}`)) {
        await sleep(6000);
        await hook(page, 'hold(true)');
        await page.screenshot({ path: path.join(args.shots, 'phone-show.png') });
        const at = await hook(page, 'position()');
        await hook(page, 'hold(false)');
        console.log(`     phone: the show screenshotted at ${pos(at)}`);
    }
    check('phone: no script errors', errors.length === 0, errors.join(' | '));
    await page.close();
}

// A browser without WebGL, or without Web Audio: the page says so instead
// of staying blank, and loads nothing more.
const MISSING_CASES = [
    { name: 'no-webgl', said: /WebGL/, before: () => {
        const real = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function(kind, ...rest) {
            return /webgl/.test(kind) ? null : real.call(this, kind, ...rest);
        };
    } },
    { name: 'no-web-audio', said: /Web Audio/, before: () => {
        delete window.AudioContext;
        delete window.webkitAudioContext;
    } },
];

async function missingCase(browser, c) {
    const { page, errors } = await openPage(browser, '?test=1', { before: c.before });
    await sleep(1000);
    const seen = await page.evaluate(() => ({
        text: document.getElementById('stage').innerText.trim(),
        program: !!(window.Module && window.Module.invtro),
    }));
    check(`${c.name}: the page says what is missing`, c.said.test(seen.text), JSON.stringify(seen.text.slice(0, 140)));
    check(`${c.name}: the program is not started`, !seen.program, `program ${seen.program ? 'started' : 'not started'}`);
    await page.screenshot({ path: path.join(args.shots, `${c.name}.png`) });
    check(`${c.name}: no script errors`, errors.length === 0, errors.join(' | '));
    await page.close();
}

// What a shared link shows: the title and description, the still (a picture
// of the show, there to fetch), the icon; the progress bar done by the dialog.
async function shareCase(browser) {
    const { page, errors } = await openPage(browser, '?test=1');
    const meta = await page.evaluate(() => {
        const get = (sel) => { const e = document.querySelector(sel); return e ? e.getAttribute('content') || e.getAttribute('href') : null; };
        return { title: get('meta[property="og:title"]'), description: get('meta[property="og:description"]'),
            image: get('meta[property="og:image"]'), icon: get('link[rel="icon"]') };
    });
    check('share: a title and a description for link previews', !!(meta.title && meta.description && meta.description.length > 40),
        JSON.stringify(meta));
    for (const [what, file] of [['still', meta.image], ['icon', meta.icon]]) {
        const got = file ? await fetch(new URL(file, pageUrl('')).href) : null;
        const body = got && got.ok ? Buffer.from(await got.arrayBuffer()) : null;
        if (what === 'still' && body) {
            fs.writeFileSync(path.join(args.shots, 'share.png'), body);
            const c = content(readPng(path.join(args.shots, 'share.png')));
            check('share: the still is a picture of the show', c.lumaStdDev > 10 && c.litShare > 0.05,
                `${file}: ${body.length} bytes, luminance deviation ${c.lumaStdDev.toFixed(1)}, ${(100 * c.litShare).toFixed(1)} % lit`);
        } else {
            check(`share: the ${what} is served`, !!body && body.length > 100,
                `${file}: ${got ? got.status + ', ' + (body ? body.length : 0) + ' bytes' : 'not named'}`);
        }
    }
    if (check('share: the dialog appears', await waitState(page, 'dialog', 60000), `state ${await hook(page, 'state()')}`)) {
        const bar = await page.evaluate(() => ({ hidden: document.getElementById('loading').hidden,
            width: document.querySelector('#progress > div').style.width }));
        check('share: the progress bar filled and went away', bar.hidden && bar.width === '100%', JSON.stringify(bar));
    }
    check('share: no script errors', errors.length === 0, errors.join(' | '));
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

// Chromium headless with software GL; Firefox, whose headless mode has no
// WebGL here, in a window on the X server of DISPLAY, driven through
// WebDriver BiDi. Both are Debian's; nothing is downloaded.
function launch() {
    // A page busy drawing a slow frame answers late.
    const common = { protocolTimeout: 120000 };
    if (engine === 'firefox') {
        return puppeteer.launch({ ...common, browser: 'firefox', executablePath: args['browser-path'] || '/usr/bin/firefox-esr',
            headless: false, args: ['--width=1024', '--height=768'] });
    }
    return puppeteer.launch({ ...common, executablePath: args['browser-path'] || '/usr/bin/chromium', headless: true,
        args: CHROMIUM_FLAGS });
}

(async () => {
    const t0 = Date.now();
    const browser = await launch();
    console.log(`     ${await browser.version()} started in ${seconds(t0)} s`);
    try {
        const run = (name) => !only || only.includes(name);
        if (run('share')) await shareCase(browser);
        for (const c of MISSING_CASES) if (run(c.name)) await missingCase(browser, c);
        for (const c of SIMPLE_CASES) if (run(c.name)) await simpleCase(browser, c);
        if (run('escape')) await escapeCase(browser);
        if (run('busy')) await busyCase(browser);
        if (run('phone')) await phoneCase(browser);
        if (run('show')) await showCase(browser);
    } catch (e) {
        check('the run', false, e.stack || String(e));
    } finally {
        await browser.close();
    }
    console.log(`     ${engine}: all in ${seconds(t0)} s; screenshots in ${args.shots}`);
    console.log(`${engine}: ${passed} passed, ${failed} failed`);
    process.exit(failed ? 1 : 0);
})();
