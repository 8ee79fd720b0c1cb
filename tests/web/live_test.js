// The live edition in the browser, driven as a person drives the page: in
// headless Chromium through the DevTools protocol, mouse moves, presses of
// 60-120 ms and key presses at the points the program draws its targets.
// The targets come from small lesson scripts (tests/web/data/*.kxl) that the
// native kxlesson compiles by driving the program itself; their recordings
// are read here and given to the page as human input, not played.
//
//   node tests/web/live_test.js SITE_DIR NATIVE_BIN_DIR [--only=NAME]
//
// Cases: a session (Infinite Source, Compressor, P, T, efficiency, Calculate,
// Save) whose saved bytes, read from the browser's IndexedDB, give kxcalc the
// closed-form exit temperature; after a reload the document is listed and
// opens; an uploaded document opens; ?lesson=1 plays and hands over, and a
// click then changes the diagram; ?play= of a teacher's recording next to the
// page plays and hands over; ?open= and a document in the link's fragment
// open; the page at 1366x768. Also printed (measurements, not checks): the
// first picture, the download and the processor time at rest.
"use strict";
const http = require("http");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { execFileSync, spawnSync } = require("child_process");
const { Browser, Person, sleep } = require("./cdp");

const [siteDir, nativeBin] = process.argv.slice(2, 4).map((p) => p && path.resolve(p));
const options = process.argv.slice(4);
if (!siteDir || !nativeBin) {
  console.error("usage: node live_test.js SITE_DIR NATIVE_BIN_DIR [--only=NAME] [--shots=DIR]");
  process.exit(2);
}
const only = (options.find((o) => o.startsWith("--only=")) || "").slice(7);
const shots = (options.find((o) => o.startsWith("--shots=")) || "").slice(8);
const dataDir = path.join(__dirname, "data");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "kxlive-"));
const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
const kStartMs = 60000;
// a native program (kxlesson, kalvex, kxcalc) that runs longer has failed
const kProgramMs = 180000;
// the whole run: past this it fails and ends, whatever it waits for
const kWholeRunMs = Number(process.env.KX_WEB_LIVE_TIMEOUT_MS || 1200000);

// Closed form: air of the built-in table (constant cp) from 300 K through a
// pressure ratio of 10 at an isentropic efficiency of 0.85.
const kAirCp = 1029.6, kAirR = 8314.34 / 28.97;
const kExitT = 300 + (300 * Math.pow(10, kAirR / kAirCp) - 300) / 0.85;
const kExitTolerance = 2.0;  // K

// ---------------------------------------------------------------------------
// The recordings of the scripts: where each press goes
// ---------------------------------------------------------------------------
// Compiles a script in a folder holding these documents (the file dialog
// lists them as the page's would); the events of its 640x480 recording.
// The compiler also leaves the document of its 640x480 run (document.kx1)
// and, with shots, every screen of that run (shots/vga/NNNNNN.png).
//
// The compiler drives the program as a recording plays it, through the
// tutorial's widgets; a person in the live edition meets the live ones. Where
// they differ, `events` are a person's in the live edition and `recorded` the
// recording's: the live file dialog takes the Enter that ends its name as OK,
// so the press on the dialog's button that the script makes next (the
// tutorial's dialog waits for it) finds the dialog gone and is not given.
function compile(script, documents = [], withShots = false) {
  const folder = fs.mkdtempSync(path.join(work, script + "-"));
  for (const [name, from] of documents) fs.copyFileSync(from, path.join(folder, name));
  const env = Object.assign({}, process.env, { KX_LESSON_TRACE: "1" });
  if (withShots) env.KX_LESSON_SHOTS = path.join(folder, "shots");
  const run = spawnSync(path.join(nativeBin, "kxlesson"), ["-o", folder, "--document", path.join(folder, "document.kx1"),
                                                            path.join(dataDir, script + ".kxl")],
                        { cwd: folder, env, stdio: ["ignore", "ignore", "pipe"], timeout: kProgramMs,
                          maxBuffer: 64 << 20 });
  if (run.status !== 0)
    throw new Error(`kxlesson ${script}.kxl: ${run.error ? run.error.message : "status " + run.status}\n` +
                    String(run.stderr).split("\n").filter((l) => !/^(event|state|process|  )/.test(l)).join("\n"));
  const recorded = readRecording(path.join(folder, "vga" + script + ".rec"));
  return { folder, recorded, events: liveEvents(recorded, scriptSteps(String(run.stderr), script)) };
}
// The commands of the 640x480 run (the first the trace tells) and the
// event (counted from 1) at which each starts.
function scriptSteps(trace, script) {
  const lines = fs.readFileSync(path.join(dataDir, script + ".kxl"), "utf8").split("\n");
  const steps = [];
  for (const m of trace.matchAll(/^event (\d+): line (\d+) (\w+)$/gm)) {
    const step = { event: Number(m[1]) - 1, line: Number(m[2]), command: m[3], text: (lines[Number(m[2]) - 1] || "").trim() };
    if (steps.length && step.line <= steps[steps.length - 1].line) break;  // the 640x350 run
    steps.push(step);
  }
  return steps;
}
function liveEvents(recorded, steps) {
  const dropped = new Set();
  for (let i = 1; i < steps.length; ++i) {
    if (steps[i - 1].command !== "file" || steps[i].command !== "button") continue;
    const end = i + 1 < steps.length ? steps[i + 1].event : recorded.length;
    for (let e = steps[i].event; e < end; ++e) dropped.add(e);
  }
  return recorded.filter((e, i) => !dropped.has(i));
}
function readRecording(file) {
  const raw = fs.readFileSync(file);
  const events = [];
  for (let at = 4; at + 10 <= raw.length; at += 10)
    events.push({ kind: raw.readInt16LE(at), data: raw.readInt16LE(at + 2), x: raw.readInt16LE(at + 4),
                  y: raw.readInt16LE(at + 6), pause: raw.readInt16LE(at + 8) });
  return events;
}
const kScanKeys = { 72: "ArrowUp", 80: "ArrowDown", 75: "ArrowLeft", 77: "ArrowRight", 71: "Home", 79: "End",
                    73: "PageUp", 81: "PageDown", 82: "Insert", 83: "Delete" };
function keyName(data) {
  const c = data & 0xff, scan = (data >> 8) & 0xff;
  if (c === 13) return "Enter";
  if (c === 27) return "Escape";
  if (c === 8) return "Backspace";
  if (c === 9) return "Tab";
  if (c === 0) return kScanKeys[scan] || `F${scan - 58}`;
  return String.fromCharCode(c);
}

// The events given by a person. A recording keeps a press as one button
// event, and a button still held as the pointer events that follow it with
// the button's bit; a person presses, holds at least 80 ms (or as long as
// those pointer events last) and lets go. The pointer moves to every press;
// pauses as recorded, at most 250 ms.
async function perform(b, person, events) {
  const rect = await b.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect();" +
                                " return { left: r.left, top: r.top, width: r.width, height: r.height }; })()");
  const css = (x, y) => [rect.left + ((x + 0.5) * rect.width) / 640, rect.top + ((y + 0.5) * rect.height) / 480];
  const held = (e) => e && e.kind === -1 && (e.data & 1) !== 0;
  let pressedAt = 0;
  const letGo = async () => {
    if (!person.buttons) return;
    await sleep(Math.max(0, 80 - (Date.now() - pressedAt)));
    await person.release();
  };
  for (let i = 0; i < events.length; ++i) {
    const e = events[i];
    await sleep(Math.min(Math.max(e.pause, 0) * 10, 250));
    if (e.kind === 0) {
      await letGo();
      await person.key(keyName(e.data));
      continue;
    }
    const [x, y] = css(e.x, e.y);
    if (e.kind === 1 && (e.data & 1)) {
      await letGo();
      await person.moveTo(x, y);
      await person.press();
      pressedAt = Date.now();
    } else if (held(e)) {
      await person.moveTo(x, y, 2);
    } else {
      await letGo();
      await person.moveTo(x, y, 2);
    }
    if (!held(events[i + 1])) await letGo();
  }
  await letGo();
}

// ---------------------------------------------------------------------------
// The server: the site, and the fixtures beside the page (a teacher's files)
// ---------------------------------------------------------------------------
const fixtures = path.join(work, "site-fixtures");
fs.mkdirSync(fixtures);
const server = http.createServer((req, res) => {
  const url = new URL(req.url, "http://127.0.0.1");
  const name = decodeURIComponent(url.pathname === "/" ? "/index.html" : url.pathname);
  let file = null;
  for (const root of [siteDir, fixtures]) {
    const candidate = path.join(root, name);
    if (path.resolve(candidate).startsWith(path.resolve(root) + path.sep) && fs.existsSync(candidate) &&
        fs.statSync(candidate).isFile()) {
      file = candidate;
      break;
    }
  }
  if (!file) {
    res.statusCode = 404;
    res.end();
    return;
  }
  res.setHeader("Content-Type", kTypes[path.extname(file)] || "application/octet-stream");
  res.end(fs.readFileSync(file));
});
const origin = () => `http://127.0.0.1:${server.address().port}`;

// ---------------------------------------------------------------------------
// Helpers on the page
// ---------------------------------------------------------------------------
async function openPage(b, query, lines) {
  lines.length = 0;
  await b.navigate(`${origin()}/index.html${query}`);
}
function watchConsole(b, lines) {
  b.on("Runtime.exceptionThrown", (p) => lines.push("exception: " + (p.exceptionDetails.exception && p.exceptionDetails.exception.description) + " at " + ((p.exceptionDetails.stackTrace && p.exceptionDetails.stackTrace.callFrames) || []).map((f) => f.functionName + ":" + f.columnNumber).join(" < ")));
  b.on("Runtime.consoleAPICalled", (p) => {
    if (p.args && p.args[0] && typeof p.args[0].value === "string") lines.push(p.args[0].value);
  });
}
const editorUp = (b) => b.until("/ - Kalvex/.test(document.title) && !/playing/.test(document.title)", kStartMs, "the editor");
// A hash of the drawing area's pixels (between the palette and the scroll
// bar, below the menu bar, above the narration and the status boxes).
async function canvasHash(b) {
  return b.evaluate(`(() => { const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(40, 30, 560, 400).data; let h = 0;
    for (let i = 0; i < d.length; i += 4) h = (h * 31 + d[i] * 7 + d[i + 1] * 3 + d[i + 2]) | 0; return h; })()`);
}
async function screenshot(b, name) {
  if (!shots) return;
  fs.mkdirSync(shots, { recursive: true });
  const { data } = await b.page("Page.captureScreenshot", { format: "png" });
  fs.writeFileSync(path.join(shots, name + ".png"), Buffer.from(data, "base64"));
}
// A file of the page's IndexedDB store of /documents (written by FS.syncfs).
async function storedFile(b, name) {
  const base64 = await b.evaluate(`new Promise((resolve, reject) => {
    const open = indexedDB.open('/documents');
    open.onerror = () => reject(new Error('no database'));
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/documents/${name}');
      get.onsuccess = () => {
        const v = get.result; if (!v || !v.contents) { resolve(null); return; }
        let s = ''; const bytes = new Uint8Array(v.contents);
        for (let i = 0; i < bytes.length; ++i) s += String.fromCharCode(bytes[i]);
        resolve(btoa(s));
      };
      get.onerror = () => reject(new Error('no store'));
    };
  })`);
  return base64 ? Buffer.from(base64, "base64") : null;
}
// A press on one line of a file dialog's list, the line of `name` in the
// page's folder (null: the line after its files, where the page offers "a
// file from this computer..."). The script presses two lines, a.EXT and b.EXT
// (valid files of that kind, copied from `sample`); those presses give the
// first line and the line pitch, and one press on the wanted line replaces
// them.
async function pressListLine(b, person, script, extension, sample, name) {
  const compiled = compile(script, [["a" + extension, sample], ["b" + extension, sample]]);
  const events = compiled.events;
  const presses = events.map((e, i) => (e.kind === 1 && (e.data & 1) ? i : -1)).filter((i) => i >= 0);
  const [first, second] = presses.slice(-3, -1);
  const pitch = events[second].y - events[first].y;
  const names = await b.evaluate(`Module.FS.readdir('/documents').filter((n) => !n.startsWith('.') &&
    n.toLowerCase().endsWith('${extension.slice(0, -1)}'.toLowerCase(), n.length - 1)).sort()`);
  const index = name === null ? names.length : names.indexOf(name);
  if (index < 0) throw new Error(`${name} is not in the page's folder: ${names.join(", ")}`);
  const line = Object.assign({}, events[first], { y: events[first].y + index * pitch });
  await perform(b, person, events.slice(0, first).concat([line], events.slice(second + 1)));
}
function exitTemperature(bytes) {
  const file = path.join(work, "saved.kx1");
  fs.writeFileSync(file, bytes);
  const json = JSON.parse(execFileSync(path.join(nativeBin, "kxcalc"), ["--no-calc", "--json", file], { timeout: kProgramMs }).toString());
  return json.states[1].var[1];
}

// ---------------------------------------------------------------------------
// The cases
// ---------------------------------------------------------------------------
let failures = 0;
function check(name, ok, why) {
  if (ok) console.log(`ok   ${name}`);
  else {
    ++failures;
    console.log(`FAIL ${name}: ${why}`);
  }
}
const want = (name) => !only || only === name;

async function sessionCases(examples) {
  const b = await Browser.launch();
  const lines = [];
  watchConsole(b, lines);
  try {
    const person = new Person(b);
    await openPage(b, "", lines);
    await editorUp(b);
    const shown = await b.evaluate("window.kxFirstPictureMs || null");
    console.log(`info first picture ${shown === null ? "?" : shown.toFixed(0)} ms after the navigation`);
    const focused = await b.evaluate("document.activeElement.id + ' | ' + document.getElementById('status').textContent");
    check("focus: the canvas has the keys and the page says so", focused === "screen | Keys go to Kalvex.", focused);
    await screenshot(b, "live-start");

    // a second tab of the page, opened before the first saves anything
    const first = b.target;
    const second = await b.openTab();
    await b.navigate(`${origin()}/index.html`);
    await editorUp(b);
    await b.use(first);

    // a person's session, then the saved bytes from IndexedDB
    const session = compile("session", examples, true);
    await perform(b, person, session.events);
    await b.until("/^mine\\.kx1 - Kalvex/.test(document.title)", 20000, "the title of the saved document").catch(() => {});
    await b.until("document.getElementById('files').textContent.includes('mine.kx1 is kept in this browser')", 10000,
                  "the page's note of the saved file").catch(() => {});
    await screenshot(b, "live-saved");
    let saved = null;
    for (let i = 0; i < 40 && !saved; ++i) {
      saved = await storedFile(b, "mine.kx1");
      if (!saved) await sleep(100);
    }
    const messages = lines.filter((l) => /^(message|question): /.test(l));
    if (!saved) check("session: mine.kx1 in the browser's storage", false, `title ${await b.evaluate("document.title")}; ${messages.join(" | ")}; ` +
                      lines.filter((l) => /exception|Abort|rror|^page:/.test(l)).join(" | "));
    else {
      const t = exitTemperature(saved);
      check(`session: the saved exit temperature ${t.toFixed(2)} K is the closed form ${kExitT.toFixed(2)} K`,
            Math.abs(t - kExitT) <= kExitTolerance, `${t} K; ${messages.join(" | ")}`);
    }
    if (saved) {
      const native = fs.readFileSync(path.join(session.folder, "document.kx1"));
      check("session: the saved document is the native program's, byte for byte, after the same presses and keys",
            saved.equals(native), `${saved.length} bytes against ${native.length}`);
    }
    // the canvas against the native kalvex given the same events (its
    // recording played headless: the final picture once it has handed over)
    const native = path.join(session.folder, "native");
    fs.mkdirSync(native);
    for (const [name, from] of examples) fs.copyFileSync(from, path.join(native, name));  // as the page's folder
    execFileSync(path.join(nativeBin, "kalvex"), ["--play", path.join(session.folder, "vgasession.rec")],
                 { cwd: native, env: Object.assign({}, process.env, { KX_DISPLAY: "headless", CPU_COUNT: "0",
                                                                       KX_SHOTS: path.join(native, "shots") }),
                   stdio: ["ignore", "ignore", "inherit"], timeout: kProgramMs });
    fs.copyFileSync(path.join(native, "shots", "final.png"), path.join(fixtures, "native-final.png"));
    // where each picture's pointer rests: the native one at the recording's
    // last point, the page's at the last point a person's events reached
    const lastPoint = (events) => events.filter((e) => e.kind !== 0).slice(-1).map((e) => [e.x, e.y])[0] || [0, 0];
    const pointers = [lastPoint(session.recorded), lastPoint(session.events)];
    const differing = await b.evaluate(`new Promise((resolve) => {
      const pointers = ${JSON.stringify(pointers)};
      const nearPointer = (px, py) => pointers.some(([x, y]) => px >= x - 12 && px < x + 28 && py >= y - 12 && py < y + 28);
      const c = document.getElementById('screen'); const shown = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const image = new Image();
      image.onload = () => { const o = document.createElement('canvas'); o.width = image.width; o.height = image.height;
        const x = o.getContext('2d'); x.drawImage(image, 0, 0); const want = x.getImageData(0, 0, o.width, o.height).data;
        if (o.width !== c.width || o.height !== c.height) { resolve(null); return; }
        const box = { count: 0, elsewhere: 0, left: c.width, top: c.height, right: -1, bottom: -1 };
        for (let i = 0; i < want.length; i += 4) {
          if (want[i] === shown[i] && want[i + 1] === shown[i + 1] && want[i + 2] === shown[i + 2]) continue;
          const p = i / 4, px = p % c.width, py = Math.floor(p / c.width);
          ++box.count; if (!nearPointer(px, py)) ++box.elsewhere;
          box.left = Math.min(box.left, px); box.right = Math.max(box.right, px);
          box.top = Math.min(box.top, py); box.bottom = Math.max(box.bottom, py);
        }
        resolve(box); };
      image.onerror = () => resolve(null);
      image.src = '/native-final.png?' + Date.now();
    })`);
    if (shots) {
      const url = await b.evaluate("document.getElementById('screen').toDataURL('image/png')");
      fs.writeFileSync(path.join(shots, "live-saved-canvas.png"), Buffer.from(url.split(",")[1], "base64"));
      fs.copyFileSync(path.join(native, "shots", "final.png"), path.join(shots, "live-saved-native.png"));
    }
    // the pointers differ: the native one, with the shape the hand-over
    // left, rests where the recording's last press was, the page's where the
    // person's last event was (40x40 pixels around each point)
    const pointerOnly = differing && differing.elsewhere === 0;
    check(`session: the canvas equals native kalvex's picture after the same events, pixel for pixel but the pointers ` +
          `(${differing ? differing.count : "?"} pixels, ${differing ? differing.elsewhere : "?"} away from the pointers ` +
          `at ${pointers.map((p) => p.join(",")).join(" and ")})`,
          pointerOnly, JSON.stringify(differing));
    const offered = await b.evaluate("Array.from(document.querySelectorAll('#files a')).map(a => a.download).join(',')");
    check("session: the page offers mine.kx1 for download", offered === "mine.kx1", offered);

    // the second tab saves a document of its own: the first tab's stays
    if (want("tabs") || !only) {
      await b.use(second);
      await perform(b, new Person(b), compile("other", examples).events);
      await b.until("/^other\\.kx1 - Kalvex/.test(document.title)", 10000, "the second tab's save").catch(() => {});
      let other = null;
      for (let i = 0; i < 40 && !other; ++i) {
        other = await storedFile(b, "other.kx1");
        if (!other) await sleep(100);
      }
      const mine = await storedFile(b, "mine.kx1");
      check("tabs: a second tab of the page saves other.kx1 and mine.kx1 of the first stays in the browser",
            other !== null && mine !== null && saved !== null && mine.equals(saved),
            `other ${other !== null}, mine ${mine !== null}`);
      await b.closeTab();
      await b.use(first);
      await sleep(1500);  // its processes are gone before the measurement below
    }

    // File > Write ASCII: the report is downloaded
    if (want("report") || !only) {
      const downloads = path.join(work, "downloads");
      fs.mkdirSync(downloads, { recursive: true });
      await b.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
      const done = new Promise((resolve) => b.on("Browser.downloadProgress", (p) => { if (p.state === "completed") resolve(p); }));
      const report = compile("report", examples);
      // the name's Enter accepts it (the script, made in the tutorial's dialog, cancels there)
      await perform(b, person, report.events);
      const finished = await Promise.race([done, sleep(10000).then(() => null)]);
      const file = path.join(downloads, "mine.txt");
      const text = finished && fs.existsSync(file) ? fs.readFileSync(file, "latin1") : "";
      check("report: Write ASCII downloads mine.txt with the exit temperature", /State Parameters/.test(text) && /6\.176e\+02/.test(text),
            finished ? text.slice(0, 300) : "no download");
    }

    // at rest: the browser's processor time over 5 s
    const before = processorSeconds(b.process.pid);
    await sleep(5000);
    console.log(`info at rest: ${(((processorSeconds(b.process.pid) - before) / 5) * 100).toFixed(1)} % of a core`);

    // a reload: the document is listed and opens
    if (want("reload")) {
      await openPage(b, "", lines);
      await editorUp(b);
      const again = await b.evaluate("window.kxFirstPictureMs || null");
      console.log(`info first picture ${again === null ? "?" : again.toFixed(0)} ms after the navigation, second visit`);
      const listed = await b.evaluate("Array.from(document.querySelectorAll('#stored a')).map(a => a.textContent).join(',')");
      check("reload: the page lists mine.kx1", listed.split(",").includes("mine.kx1"), listed);
      await pressListLine(b, person, "open-lines", ".kx1", path.join(nativeBin, "brayton.kx1"), "mine.kx1");
      const title = await b.until("/^mine\\.kx1 - Kalvex/.test(document.title) && document.title", 10000, "mine.kx1 open")
        .catch(() => b.evaluate("document.title"));
      await screenshot(b, "live-reopened");
      check("reload: File > Open lists mine.kx1 and opens it", /^mine\.kx1 - Kalvex/.test(title),
            `${title}; ${lines.filter((l) => /^message/.test(l)).join(" | ")}`);
    }

    // an uploaded document: the last line of File > Open, the file picker
    if (want("upload")) {
      await openPage(b, "", lines);
      await editorUp(b);
      await b.page("Page.setInterceptFileChooserDialog", { enabled: true });
      const chooser = new Promise((resolve) => b.on("Page.fileChooserOpened", resolve));
      const upload = path.join(work, "my cycle.kx1");
      fs.copyFileSync(path.join(nativeBin, "closed.kx1"), upload);
      await pressListLine(b, person, "open-lines", ".kx1", path.join(nativeBin, "brayton.kx1"), null);
      const opened = await Promise.race([chooser, sleep(10000).then(() => null)]);
      if (!opened) check("upload: File > Open offers the file picker", false, "no file chooser opened");
      else {
        await b.page("DOM.setFileInputFiles", { files: [upload], backendNodeId: opened.backendNodeId });
        const title = await b.until("/^my_cycle\\.kx1 - Kalvex/.test(document.title) && document.title", 10000, "the upload open")
          .catch(() => b.evaluate("document.title"));
        await screenshot(b, "live-uploaded");
        check("upload: a file from this computer opens", /^my_cycle\.kx1 - Kalvex/.test(title),
              `${title}; ${lines.filter((l) => /^message/.test(l)).join(" | ")}`);
      }
      await b.page("Page.setInterceptFileChooserDialog", { enabled: false });
    }

    // Read Specie Data of an uploaded species file, then the table saved with a document
    if (want("species") || !only) {
      await openPage(b, "", lines);
      await editorUp(b);
      await b.page("Page.setInterceptFileChooserDialog", { enabled: true });
      const chooser = new Promise((resolve) => b.on("Page.fileChooserOpened", resolve));
      const upload = path.join(work, "my gases.sp1");
      fs.copyFileSync(path.join(nativeBin, "gases.sp1"), upload);
      await pressListLine(b, person, "species-lines", ".sp1", path.join(nativeBin, "gases.sp1"), null);
      const opened = await Promise.race([chooser, sleep(10000).then(() => null)]);
      let names = [];
      if (opened) {
        await b.page("DOM.setFileInputFiles", { files: [upload], backendNodeId: opened.backendNodeId });
        await b.until("document.getElementById('files').textContent.includes('as my_gases.sp1')", 10000, "the upload");
        await sleep(300);
        await perform(b, person, compile("species-save", examples).events);
        let saved = null;
        for (let i = 0; i < 40 && !saved; ++i) {
          saved = await storedFile(b, "species.kx1");
          if (!saved) await sleep(100);
        }
        if (saved) {
          const file = path.join(work, "species.kx1");
          fs.writeFileSync(file, saved);
          names = JSON.parse(execFileSync(path.join(nativeBin, "kxcalc"), ["--no-calc", "--json", file], { timeout: kProgramMs }).toString())
            .species.map((sp) => sp.name);
        }
      }
      await b.page("Page.setInterceptFileChooserDialog", { enabled: false });
      check("species: Read Specie Data reads a species file from this computer (its 11 gases saved with the diagram)",
            names.length === 11 && names.includes("C3H8"), opened ? `species ${names.join(",")}` : "no file chooser opened");
    }
  } finally {
    await b.close();
  }
}

async function linkCases(examples) {
  const b = await Browser.launch();
  const lines = [];
  watchConsole(b, lines);
  const person = new Person(b);
  try {
    if (want("lesson")) {
      await openPage(b, "?lesson=1&speed=full", lines);
      await b.until("document.getElementById('files').textContent.includes('Lesson 1 has ended: the diagram is yours now. Press Enter')", 120000, "the hand-over");
      await screenshot(b, "lesson1-handover");
      await person.key("Enter");
      await b.until("document.getElementById('files').textContent === 'Lesson 1 has ended: the diagram is yours now.'",
                    5000, "the hand-over box closed");
      // the pointer is part of the picture: it rests at one point for both looks
      const rest = await b.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect();" +
                                    " return [r.left + r.width * 0.9, r.top + r.height * 0.85]; })()");
      await person.moveTo(rest[0], rest[1]);
      await sleep(300);
      const before = await canvasHash(b);
      const after = compile("after", examples);
      await perform(b, person, after.events);
      await person.moveTo(rest[0], rest[1]);
      await sleep(500);
      const changed = (await canvasHash(b)) !== before;
      await screenshot(b, "lesson1-after-click");
      const errors = lines.filter((l) => /^ERR|Bad playback/.test(l));
      check("lesson: ?lesson=1 plays, hands over, and a click changes the diagram", changed && errors.length === 0,
            `changed ${changed}; ${errors.join(" | ")}`);
      const asked = b.dialogs.length;
      await openPage(b, "?open=nothing-here.kx1", lines);
      check("lesson: leaving the page with the diagram not saved asks first", b.dialogs.length === asked + 1 &&
            b.dialogs[asked] === "beforeunload", b.dialogs.join(","));
    }
    if (want("play")) {
      const teacher = compile("teacher");
      fs.copyFileSync(path.join(teacher.folder, "vgateacher.rec"), path.join(fixtures, "vgateacher.rec"));
      fs.copyFileSync(path.join(teacher.folder, "egateacher.rec"), path.join(fixtures, "egateacher.rec"));
      await openPage(b, "?play=teacher", lines);
      const ok = await b.until("document.getElementById('files').textContent.includes('The recording has ended: the diagram is yours now.')", 60000,
                               "the teacher's recording").then(() => true).catch(() => false);
      await screenshot(b, "play-teacher");
      const playedTitle = lines.filter((l) => /^message/.test(l));
      check("play: ?play= of a teacher's recording beside the page plays and hands over",
            ok && playedTitle.includes("message: The recording has ended: the diagram is yours now."), playedTitle.join(" | "));
    }
    if (want("open")) {
      fs.copyFileSync(path.join(nativeBin, "brayton.kx1"), path.join(fixtures, "cycle.kx1"));
      await openPage(b, "?open=cycle.kx1", lines);
      const title = await b.until("/ - Kalvex/.test(document.title) && document.title", kStartMs, "the document");
      check("open: ?open= of a document beside the page opens it", /^cycle\.kx1 - Kalvex/.test(title), title);
      await openPage(b, "?open=https://example.org/x.kx1", lines);
      await editorUp(b);
      const said = await b.evaluate("document.getElementById('files').textContent");
      check("open: a document of another site is refused, the editor starts empty",
            /Only files of this site/.test(said) && /^untitled - Kalvex/.test(await b.evaluate("document.title")), said);
    }
    if (want("fragment")) {
      const bytes = fs.readFileSync(path.join(nativeBin, "closed.kx1"));
      const text = zlib.deflateSync(bytes).toString("base64").replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
      await openPage(b, `#name=shared.kx1&kx1=${text}`, lines);
      const title = await b.until("/ - Kalvex/.test(document.title) && document.title", kStartMs, "the document");
      check(`fragment: a document carried in the link (${text.length} characters) opens`, /^shared\.kx1 - Kalvex/.test(title), title);
    }
  } finally {
    await b.close();
  }
}

// The page at 1366x768: the canvas at its largest fitting scale, the
// landing's text readable, nothing beyond the window's width.
async function layoutCase() {
  const b = await Browser.launch({ width: 1366, height: 768 });
  try {
    await b.navigate(`${origin()}/index.html`);
    await editorUp(b);
    const m = await b.evaluate(`(() => { const c = document.getElementById('screen').getBoundingClientRect();
      const s = getComputedStyle(document.getElementById('landing'));
      return { w: c.width, h: c.height, bottom: c.bottom, right: c.right, innerW: innerWidth, innerH: innerHeight,
               scrollW: document.documentElement.scrollWidth, color: s.color, font: parseFloat(s.fontSize),
               start: document.getElementById('start').getBoundingClientRect().bottom }; })()`);
    await screenshot(b, "page-1366x768");
    check(`page: 1366x768 shows the canvas at ${m.w}x${m.h} within the window and the landing beside it`,
          m.bottom <= m.innerH && m.right <= m.innerW && m.scrollW <= m.innerW && m.w >= 640 && m.w % 320 === 0 &&
          m.start <= m.innerH && m.font >= 14 && m.color === "rgb(232, 232, 232)", JSON.stringify(m));
  } finally {
    await b.close();
  }
}

function processorSeconds(pid) {
  let total = 0;
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (Number(entry) === pid || Number(fields[1]) === pid || Number(fields[2]) === pid)
        total += (Number(fields[11]) + Number(fields[12])) / 100;
    } catch (e) { /* gone meanwhile */ }
  }
  return total;
}

async function main() {
  setTimeout(() => {
    console.log(`FAIL the live browser tests did not end within ${kWholeRunMs / 1000} s`);
    Browser.killAll();
    fs.rmSync(work, { recursive: true, force: true });
    process.exit(1);
  }, kWholeRunMs).unref();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  // the example documents the page copies into its folder: every .kx1 of the program's data
  const examples = fs.readdirSync(nativeBin).filter((n) => /\.kx1$/.test(n)).map((n) => [n, path.join(nativeBin, n)]);
  try {
    if (!only || ["session", "tabs", "report", "reload", "upload", "species"].includes(only)) await sessionCases(examples);
    if (!only || ["lesson", "play", "open", "fragment"].includes(only)) await linkCases(examples);
    if (want("page")) await layoutCase();
  } catch (e) {
    ++failures;
    console.log(`FAIL ${e.stack || e}`);
  }
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
  console.log(failures === 0 ? "live browser tests passed" : `${failures} live browser test(s) failed`);
  process.exit(failures === 0 ? 0 : 1);
}
main();
