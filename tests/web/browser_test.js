// Plays the lessons of the tutorial edition in the browser (the page's
// edition=tutorial) in headless Chromium and checks
// them: every lesson at full speed in both display heights ends with a canvas
// equal, pixel for pixel, to the native headless final.png; Esc during a
// lesson shows "User halt.". The page is served on 127.0.0.1 only, from a
// port the system picks; each browser gets a new empty profile.
//
//   node tests/web/browser_test.js SITE_DIR REFERENCE_DIR [--pace] [--only=vga3]
//
// REFERENCE_DIR holds vga1/final.png ... ega5/final.png of the native build
// (kxtutor headless with CPU_COUNT=0 and KX_SHOTS=REFERENCE_DIR/vgaN).
// --pace also plays one lesson at its own pace and prints its length, the
// time to the first picture and the browser's processor time (measurements
// for docs/performance.md, not a pass/fail test).
"use strict";
const http = require("http");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawn } = require("child_process");

const [siteDir, referenceDir] = process.argv.slice(2, 4);
const options = process.argv.slice(4);
if (!siteDir || !referenceDir) {
  console.error("usage: node browser_test.js SITE_DIR REFERENCE_DIR [--pace] [--only=NAME]");
  process.exit(2);
}
const checkScript = fs.readFileSync(path.join(__dirname, "check.js"));
const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                 ".data": "application/octet-stream", ".png": "image/png" };
const kFullSpeedTimeoutMs = Number(process.env.KX_WEB_TIMEOUT_MS || 120000);
const kPaceTimeoutMs = 400000;

// ---------------------------------------------------------------------------
// The server: the site, the references under /reference/, results by POST
// ---------------------------------------------------------------------------
let waiting = null;  // resolves the running case with its posted result
const server = http.createServer((req, res) => {
  const url = new URL(req.url, "http://127.0.0.1");
  if (req.method === "POST" && url.pathname === "/result") {
    let body = "";
    req.on("data", (chunk) => { body += chunk; });
    req.on("end", () => {
      res.end("ok");
      if (waiting) waiting(JSON.parse(body));
    });
    return;
  }
  let file;
  if (url.pathname.startsWith("/reference/")) file = path.join(referenceDir, url.pathname.slice(11));
  else file = path.join(siteDir, url.pathname === "/" ? "index.html" : url.pathname);
  const inside = (root) => path.resolve(file).startsWith(path.resolve(root) + path.sep);
  if (!(inside(siteDir) || inside(referenceDir)) || !fs.existsSync(file)) {
    res.statusCode = 404;
    res.end();
    return;
  }
  let data = fs.readFileSync(file);
  if (path.basename(file) === "index.html")  // the check goes in before the page's script
    data = Buffer.from(data.toString().replace('<script src="kxtutor-page.js">',
      "<script>" + checkScript + "</script>\n<script src=\"kxtutor-page.js\">"));
  res.setHeader("Content-Type", kTypes[path.extname(file)] || "application/octet-stream");
  res.end(data);
});

// ---------------------------------------------------------------------------
// One page in a fresh headless Chromium
// ---------------------------------------------------------------------------
function processorSeconds(pid) {
  // user + system time of the browser and all its children, from /proc
  let total = 0;
  const ticks = 100;  // USER_HZ on Linux
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const parent = Number(fields[1]), group = Number(fields[2]);
      if (Number(entry) === pid || parent === pid || group === pid)
        total += (Number(fields[11]) + Number(fields[12])) / ticks;
    } catch (e) { /* gone meanwhile */ }
  }
  return total;
}

function runPage(query, timeoutMs) {
  return new Promise((resolve) => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kxweb-"));
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--disable-dev-shm-usage",  // containers often have a small /dev/shm
                  `--user-data-dir=${profile}`];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    if (process.env.KX_WEB_DEBUG) args.push("--enable-logging=stderr");
    args.push(`http://127.0.0.1:${server.address().port}/index.html?${query}`);
    const browser = spawn("chromium", args, { stdio: ["ignore", "ignore", process.env.KX_WEB_DEBUG ? "inherit" : "ignore"],
                                             detached: true });
    const started = Date.now();
    let done = false;
    const finish = (result) => {
      if (done) return;
      done = true;
      waiting = null;
      clearTimeout(timer);
      result.processorSeconds = processorSeconds(browser.pid);
      result.wallSeconds = (Date.now() - started) / 1000;
      try { process.kill(-browser.pid, "SIGTERM"); } catch (e) { /* already ended */ }
      // a browser that does not end on SIGTERM is killed: no run waits for ever
      const kill = setTimeout(() => { try { process.kill(-browser.pid, "SIGKILL"); } catch (e) { /* ended */ } }, 10000);
      browser.on("exit", () => {
        clearTimeout(kill);
        fs.rmSync(profile, { recursive: true, force: true });
        resolve(result);
      });
      if (browser.exitCode !== null) browser.emit("exit");
    };
    const timer = setTimeout(() => finish({ timedOut: true, lines: [] }), timeoutMs);
    waiting = finish;
  });
}

// ---------------------------------------------------------------------------
// The cases
// ---------------------------------------------------------------------------
async function main() {
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const only = (options.find((o) => o.startsWith("--only=")) || "").slice(7);
  let failures = 0;
  const fail = (name, why) => {
    ++failures;
    console.log(`FAIL ${name}: ${why}`);
  };
  for (const display of ["vga", "ega"]) {
    for (let lesson = 1; lesson <= 5; ++lesson) {
      const name = `${display}${lesson}`;
      if (only && only !== name) continue;
      const reference = `/reference/${name}/final.png`;
      const query = `lesson=${lesson}&edition=tutorial&speed=full${display === "ega" ? "&display=ega" : ""}&reference=${reference}`;
      const r = await runPage(query, kFullSpeedTimeoutMs);
      if (process.env.KX_WEB_DEBUG) console.log(JSON.stringify(r).slice(0, 2000));
      const height = display === "ega" ? 350 : 480;
      if (r.timedOut) fail(name, "no final picture in time");
      else if (!r.compared) fail(name, r.error || "not compared");
      else if (r.width !== 640 || r.height !== height) fail(name, `canvas ${r.width}x${r.height}`);
      else if (r.referenceWidth !== r.width || r.referenceHeight !== r.height)
        fail(name, `reference ${r.referenceWidth}x${r.referenceHeight}`);
      else if (r.differing !== 0) fail(name, `${r.differing} pixels differ from the native final.png`);
      else console.log(`ok   ${name}: final canvas equals final.png (${r.elapsedMs.toFixed(0)} ms, ` +
                       `first picture after ${r.firstPictureMs.toFixed(0)} ms)`);
      const err = r.lines.filter((l) => /^ERR/.test(l));
      if (err.length) fail(name, `printed ${err.join(", ")}`);
    }
  }
  if (!only) {  // the comparison itself: lesson 1 is not lesson 2
    const r = await runPage("lesson=1&edition=tutorial&speed=full&reference=/reference/vga2/final.png", kFullSpeedTimeoutMs);
    if (r.timedOut || !r.compared || !(r.differing > 0)) fail("compare", "lesson 1 was not told from lesson 2");
    else console.log(`ok   compare: lesson 1 differs from lesson 2's final.png in ${r.differing} pixels`);
  }
  if (!only || only === "esc") {
    const r = await runPage("lesson=1&edition=tutorial&esc=1500", kFullSpeedTimeoutMs);
    if (r.timedOut) fail("esc", "the lesson did not end after Esc");
    else if (!r.lines.includes("message: User halt.")) fail("esc", `messages: ${r.lines.join(" | ")}`);
    else console.log(`ok   esc: "User halt." after Esc (${r.elapsedMs.toFixed(0)} ms)`);
  }
  if (options.includes("--pace")) {
    const lesson = (options.find((o) => o.startsWith("--pace-lesson=")) || "--pace-lesson=3").slice(14);
    const r = await runPage(`lesson=${lesson}&edition=tutorial`, kPaceTimeoutMs);
    if (r.timedOut) fail("pace", "no end in time");
    else console.log(`pace lesson ${lesson}: ${(r.elapsedMs / 1000).toFixed(2)} s to the final picture, ` +
                     `first picture after ${r.firstPictureMs.toFixed(0)} ms, browser processor time ` +
                     `${r.processorSeconds.toFixed(2)} s over ${r.wallSeconds.toFixed(1)} s`);
  }
  server.close();
  console.log(failures === 0 ? "browser tests passed" : `${failures} browser test(s) failed`);
  process.exit(failures === 0 ? 0 : 1);
}
main();
