// Headless Chromium driven through the DevTools protocol over a pipe
// (--remote-debugging-pipe: JSON messages ended by a NUL byte on file
// descriptors 3 and 4), so that no WebSocket library is needed. One browser
// with a fresh profile, one page, and the input of a person: mouse moves,
// presses and releases, key presses.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawn } = require("child_process");

class Browser {
  static async launch(options = {}) {
    const b = new Browser();
    b.profile = fs.mkdtempSync(path.join(os.tmpdir(), "kxcdp-"));
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--remote-debugging-pipe",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--disable-dev-shm-usage", `--user-data-dir=${b.profile}`,
                  `--window-size=${options.width || 1366},${options.height || 768}`];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    args.push("about:blank");
    b.process = spawn("chromium", args, { stdio: ["ignore", "ignore", process.env.KX_WEB_DEBUG ? "inherit" : "ignore",
                                                  "pipe", "pipe"], detached: true });
    Browser.running.add(b);
    b.nextId = 1;
    // every request to the browser is answered within this, else it fails
    b.requestMs = options.requestMs || 30000;
    b.waiting = new Map();
    b.listeners = [];
    let buffer = Buffer.alloc(0);
    b.process.stdio[4].on("data", (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (let end = buffer.indexOf(0); end >= 0; end = buffer.indexOf(0)) {
        const message = JSON.parse(buffer.subarray(0, end).toString());
        buffer = buffer.subarray(end + 1);
        b.dispatch(message);
      }
    });
    const { targetInfos } = await b.send("Target.getTargets");
    const page = targetInfos.find((t) => t.type === "page");
    await b.attach(page.targetId);
    // a page that asks before it is left (unsaved changes) is left
    b.dialogs = [];
    // (answered in the session of the tab that asks, which need not be the one driven)
    b.on("Page.javascriptDialogOpening", (p, sessionId) => {
      b.dialogs.push(p.type);
      b.send("Page.handleJavaScriptDialog", { accept: true }, sessionId || b.session).catch(() => {});
    });
    return b;
  }

  // Drives the page of this target from now on (page(), evaluate(), Person).
  async attach(targetId) {
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    this.sessions = this.sessions || {};
    this.sessions[targetId] = sessionId;
    this.session = sessionId;
    this.target = targetId;
    await this.page("Page.enable");
    await this.page("Runtime.enable");
    return targetId;
  }

  // A second tab of the same browser (the same profile and storage), driven
  // from now on; its target id, to come back to with use().
  async openTab() {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    return this.attach(targetId);
  }

  // Drives (and brings to the front) the tab of this target.
  async use(targetId) {
    this.session = this.sessions[targetId];
    this.target = targetId;
    await this.send("Target.activateTarget", { targetId });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const w = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (!w) return;
      if (message.error) w.reject(new Error(`${w.method}: ${message.error.message}`));
      else w.resolve(message.result);
      return;
    }
    for (const l of this.listeners.slice())
      if (l.method === message.method) l.callback(message.params || {}, message.sessionId);
  }

  // A request; its result, or an error naming it when the browser has not
  // answered within ms (a page that never lets go cannot stall the tests).
  send(method, params = {}, sessionId, ms = this.requestMs) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiting.delete(id);
        reject(new Error(`${method}: no answer from the browser within ${ms} ms`));
      }, ms);
      const done = (f) => (v) => { clearTimeout(timer); f(v); };
      this.waiting.set(id, { resolve: done(resolve), reject: done(reject), method });
      this.process.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  page(method, params = {}, ms) { return this.send(method, params, this.session, ms); }

  on(method, callback) { this.listeners.push({ method, callback }); }

  // The value of an expression in the page (promises awaited).
  async evaluate(expression, ms) {
    const r = await this.page("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true }, ms);
    if (r.exceptionDetails) throw new Error(`${expression.slice(0, 80)}: ${r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Waits until the expression is true; its value, or an error after ms.
  async until(expression, ms, what) {
    const end = Date.now() + ms;
    for (;;) {
      const v = await this.evaluate(expression, Math.max(1000, end - Date.now() + 1000)).catch(() => null);
      if (v) return v;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what || expression}`);
      await sleep(50);
    }
  }

  // Loads a page; an error when its load event has not come within ms.
  async navigate(url, ms = this.requestMs) {
    let l = null;
    const loaded = new Promise((resolve) => {
      l = { method: "Page.loadEventFired", callback: () => resolve(true) };
      this.listeners.push(l);
    });
    try {
      await this.page("Page.navigate", { url }, ms);
      if (!(await Promise.race([loaded, sleep(ms).then(() => false)])))
        throw new Error(`${url}: not loaded within ${ms} ms`);
    } finally {
      this.listeners.splice(this.listeners.indexOf(l), 1);
    }
  }

  // Closes the driven tab (its beforeunload question answered) and waits,
  // bounded, until the browser reports its target gone.
  async closeTab(ms = this.requestMs) {
    const targetId = this.target;
    let l = null;
    const gone = new Promise((resolve) => {
      l = { method: "Target.targetDestroyed", callback: (p) => { if (p.targetId === targetId) resolve(true); } };
      this.listeners.push(l);
    });
    try {
      await this.send("Target.setDiscoverTargets", { discover: true }, undefined, ms);
      await this.send("Target.closeTarget", { targetId }, undefined, ms);
      if (!(await Promise.race([gone, sleep(ms).then(() => false)])))
        throw new Error(`the tab ${targetId} was not closed within ${ms} ms`);
    } finally {
      this.listeners.splice(this.listeners.indexOf(l), 1);
      delete this.sessions[targetId];
    }
  }

  async close() {
    try { await Promise.race([this.send("Browser.close"), sleep(2000)]); } catch (e) { /* gone */ }
    try { process.kill(-this.process.pid, "SIGTERM"); } catch (e) { /* already ended */ }
    if (this.process.exitCode === null && this.process.signalCode === null) {
      const ended = await Promise.race([new Promise((resolve) => this.process.on("exit", () => resolve(true))),
                                        sleep(10000).then(() => false)]);
      if (!ended) try { process.kill(-this.process.pid, "SIGKILL"); } catch (e) { /* ended meanwhile */ }
    }
    fs.rmSync(this.profile, { recursive: true, force: true });
    Browser.running.delete(this);
  }

  // Ends every browser still running at once (a run that gives up).
  static killAll() {
    for (const b of Browser.running) {
      try { process.kill(-b.process.pid, "SIGKILL"); } catch (e) { /* already ended */ }
      fs.rmSync(b.profile, { recursive: true, force: true });
    }
    Browser.running.clear();
  }
}
Browser.running = new Set();

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

// A person's mouse and keys on the page, in CSS pixels.
class Person {
  constructor(browser) {
    this.b = browser;
    this.x = 5;
    this.y = 5;
    this.buttons = 0;
  }
  mouse(type, x, y, extra = {}) {
    return this.b.page("Input.dispatchMouseEvent", Object.assign({ type, x, y, buttons: this.buttons }, extra));
  }
  // moves in steps of about 16 ms, as a mouse reports
  async moveTo(x, y, steps = 6) {
    const x0 = this.x, y0 = this.y;
    for (let i = 1; i <= steps; ++i) {
      await this.mouse("mouseMoved", x0 + ((x - x0) * i) / steps, y0 + ((y - y0) * i) / steps,
                       this.buttons ? { button: "left" } : {});
      await sleep(16);
    }
    this.x = x;
    this.y = y;
  }
  async press() {
    this.buttons = 1;
    await this.mouse("mousePressed", this.x, this.y, { button: "left", clickCount: 1 });
  }
  async release() {
    this.buttons = 0;
    await this.mouse("mouseReleased", this.x, this.y, { button: "left", clickCount: 1 });
  }
  async click(x, y, holdMs = 90) {
    await this.moveTo(x, y);
    await this.press();
    await sleep(holdMs);
    await this.release();
  }
  // one key: a name of KeyboardEvent.key ("Enter", "Escape", "a")
  async key(name, holdMs = 40) {
    const special = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39,
                      ArrowDown: 40, Home: 36, End: 35, PageUp: 33, PageDown: 34, Insert: 45, Delete: 46, " ": 32 };
    const code = special[name] || name.toUpperCase().charCodeAt(0);
    const down = { type: "keyDown", key: name, windowsVirtualKeyCode: code };
    if (name.length === 1) {
      down.type = "keyDown";
      down.text = name;
    } else if (name === "Enter") {
      down.text = "\r";
    }
    await this.b.page("Input.dispatchKeyEvent", down);
    await sleep(holdMs);
    await this.b.page("Input.dispatchKeyEvent", { type: "keyUp", key: name, windowsVirtualKeyCode: code });
  }
}

module.exports = { Browser, Person, sleep };
