// The page around Kalvex in the browser. Without a query it runs the live
// edition (kalvex): the student draws, calculates, opens and saves. The
// page's mouse and keyboard go into the program's input queue, the canvas
// is scaled to the window, the student's documents are kept in this browser
// (IndexedDB under /documents, the program's working folder) and offered for
// download, and Web Audio plays the beeps. Everything runs in the browser;
// nothing leaves it but the files the student downloads.
//
//   index.html                       the live edition, an empty diagram
//   index.html?lesson=3              lesson 3, then the diagram is the student's (kalvex --lesson 3)
//   index.html?play=vgamine.rec      a teacher's recording next to the page, then the student's
//   index.html?play=mine             the same: vgamine.rec (egamine.rec on the 640x350 display)
//   index.html?open=cycle.kx1        a document next to the page
//   index.html#name=c.kx1&kx1=TEXT   a document carried in the link (deflated, base64url)
//   ...&display=ega                  the 640x350 display
//   index.html?lesson=3&edition=tutorial   the tutorial edition (kxtutor 3): the lesson, then the end
//   ...&speed=full                   no pauses (what the tests use)
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const fragment = new URLSearchParams(location.hash.slice(1));
  const lesson = /^[1-9]$/.test(params.get("lesson") || "") ? params.get("lesson") : null;
  const tutorial = params.get("edition") === "tutorial" && lesson !== null;
  const ega = params.get("display") === "ega";
  const full = params.get("speed") === "full";
  const play = !tutorial && !lesson ? params.get("play") : null;
  const open = !tutorial && !lesson && !play ? params.get("open") : null;
  const linked = !tutorial && !lesson && !play && !open && fragment.get("kx1") ? fragment.get("kx1") : null;
  const kDocuments = "/documents";
  const kShared = "/shared";
  const titles = window.kxLessonTitles || [];

  const canvas = document.getElementById("screen");
  const note = document.getElementById("note");
  const status = document.getElementById("status");
  const files = document.getElementById("files");
  const stored = document.getElementById("stored");
  const picker = document.getElementById("picker");

  // ---------------------------------------------------------------------
  // Links: the lessons and the two displays
  // ---------------------------------------------------------------------
  function query(fields) {
    const q = new URLSearchParams();
    for (const k of Object.keys(fields)) if (fields[k] !== null && fields[k] !== undefined) q.set(k, fields[k]);
    if (ega) q.set("display", "ega");
    const text = q.toString();
    return text ? "?" + text : "./";
  }
  function link(text, href, current) {
    const a = document.createElement("a");
    a.textContent = text;
    a.href = href;
    if (current) a.className = "current";
    return a;
  }
  const nav = document.getElementById("lessons");
  nav.appendChild(link("Start drawing", query({}), !lesson && !play && !open && !linked));
  const list = document.getElementById("lesson-list");
  for (let n = 1; n <= 5; ++n) {
    nav.appendChild(link("Lesson " + n, query({ lesson: n }), lesson === String(n)));
    const li = document.createElement("li");
    li.appendChild(link(titles[n - 1] || "Lesson " + n, query({ lesson: n }), lesson === String(n)));
    list.appendChild(li);
  }
  const displays = document.getElementById("displays");
  function displayLink(text, isEga) {
    const q = new URLSearchParams(location.search);
    if (isEga) q.set("display", "ega");
    else q.delete("display");
    return link(text, "?" + q.toString() + location.hash, isEga === ega);
  }
  displays.appendChild(displayLink("640\u00d7480", false));
  displays.appendChild(displayLink("640\u00d7350", true));

  // ---------------------------------------------------------------------
  // The canvas: the largest scale that fits, in steps of a half
  // ---------------------------------------------------------------------
  function fit() {
    const top = canvas.getBoundingClientRect().top + window.scrollY;
    const stage = document.getElementById("stage");
    const roomWidth = Math.max(stage.clientWidth, 320) / canvas.width;
    const roomHeight = (window.innerHeight - top - 40) / canvas.height;
    const scale = Math.max(1, Math.floor(Math.min(roomWidth, roomHeight) * 2) / 2);
    canvas.style.width = canvas.width * scale + "px";
    canvas.style.height = canvas.height * scale + "px";
  }
  window.addEventListener("resize", fit);

  // ---------------------------------------------------------------------
  // Status line: where the keys go
  // ---------------------------------------------------------------------
  let running = false;
  let ended = false;
  function showFocus() {
    if (ended) return;
    const focused = document.activeElement === canvas;
    status.className = focused || tutorial ? "" : "away";
    if (tutorial) status.textContent = "Keys: f faster, s slower, Esc stops the lesson.";
    else status.textContent = focused ? "Keys go to Kalvex." : "Click the picture to use Kalvex with the keys.";
  }
  canvas.addEventListener("focus", showFocus);
  canvas.addEventListener("blur", showFocus);
  document.getElementById("start").addEventListener("click", function () {
    if (lesson || play || open || linked) {
      location.href = query({});
      return;
    }
    canvas.focus();
    canvas.scrollIntoView({ block: "nearest" });
  });

  // Browsers start sound only after the page has been touched.
  function wakeAudio() {
    if (!Module.audio && window.AudioContext) Module.audio = new AudioContext();
    if (Module.audio && Module.audio.state === "suspended") Module.audio.resume();
  }

  // ---------------------------------------------------------------------
  // Files: the student's documents in IndexedDB, uploads, downloads
  // ---------------------------------------------------------------------
  function say(text) {
    const span = document.createElement("span");
    span.textContent = text;
    return span;
  }
  // A link that downloads the file as the folder holds it when pressed.
  function download(name) {
    const a = document.createElement("a");
    a.href = "#";
    a.download = name;
    a.textContent = "Download " + name;
    a.addEventListener("click", function () {
      let bytes;
      try { bytes = Module.FS.readFile(kDocuments + "/" + name); } catch (e) { return; }
      const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
      a.href = url;
      setTimeout(function () { URL.revokeObjectURL(url); a.href = "#"; }, 60000);
    });
    return a;
  }
  function exists(path) {
    try { Module.FS.stat(path); return true; } catch (e) { return false; }
  }
  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  // A plain short name for a file from elsewhere, one the folder does not
  // hold with other contents (the student's own files are never replaced).
  function storeNew(folder, wanted, bytes, extension) {
    let name = (wanted.split(/[\\/]/).pop() || "").replace(/[^A-Za-z0-9._-]/g, "_").replace(/^[._]+/, "");
    if (extension && !/\.[A-Za-z0-9]{1,4}$/.test(name)) name += extension;
    if (!name || name.startsWith(".")) name = "document" + (extension || "");
    const dot = name.lastIndexOf(".");
    let stem = dot > 0 ? name.slice(0, dot) : name;
    const ext = dot > 0 ? name.slice(dot) : "";
    stem = stem.slice(0, 40);
    for (let n = 1; n < 1000; ++n) {
      const candidate = stem + (n === 1 ? "" : "-" + n) + ext;
      const path = folder + "/" + candidate;
      if (!exists(path)) {
        Module.FS.writeFile(path, bytes);
        return candidate;
      }
      if (sameBytes(Module.FS.readFile(path), bytes)) return candidate;
    }
    return null;
  }

  // The documents live in IndexedDB in the store the toolchain's IDBFS
  // reads at start-up (one entry per file: its bytes, mode and time). The page
  // writes each file the program wrote, and never deletes one: another tab
  // of the page may have saved files this one has not seen (a whole-folder
  // sync would take them away).
  let storage = "none";  // "browser" once IndexedDB answered, "memory" when it cannot keep files
  let database = null;
  function openDatabase() {
    if (database) return database;
    database = new Promise(function (resolve, reject) {
      const request = indexedDB.open(kDocuments);
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
    });
    return database;
  }
  function persist(names) {
    if (storage !== "browser" || names.length === 0) return Promise.resolve();
    const entries = names.map(function (name) {
      const path = kDocuments + "/" + name;
      const st = Module.FS.stat(path);
      return [path, { timestamp: st.mtime, mode: st.mode, contents: Module.FS.readFile(path) }];
    });
    return openDatabase().then(function (db) {
      return new Promise(function (resolve, reject) {
        const transaction = db.transaction(["FILE_DATA"], "readwrite");
        const store = transaction.objectStore("FILE_DATA");
        for (const [path, entry] of entries) store.put(entry, path);
        transaction.oncomplete = function () { resolve(); };
        transaction.onerror = function () { reject(transaction.error); };
        transaction.onabort = function () { reject(transaction.error || new Error("aborted")); };
      });
    }).then(function () {
      if (Module.onPersisted) Module.onPersisted(null);
    }).catch(function (err) {
      files.replaceChildren(say("This browser could not keep " + names.join(", ") + " (" + err + "); download it to keep it."));
      if (Module.onPersisted) Module.onPersisted(err);
    });
  }

  // What the documents folder held when last looked at: name -> "mtime:size".
  const known = new Map();
  const kKept = /\.(kx\d|sp\d|rec)$/i;  // documents, species tables, recordings: kept and offered
  function openForWriting(path) {
    return Module.FS.streams.some(function (s) { return s && s.path === path && (s.flags & 3) !== 0; });
  }
  function scanDocuments(announce) {
    if (!live) return;
    let names;
    try { names = Module.FS.readdir(kDocuments); } catch (e) { return; }
    const changed = [];
    const present = new Set();
    for (const name of names) {
      // hidden names are the program's files being written (".NAME.kxtmp-XXXXXX")
      if (name.startsWith(".") || /\.kxtmp/.test(name)) continue;
      const path = kDocuments + "/" + name;
      let st;
      try { st = Module.FS.stat(path); } catch (e) { continue; }
      if (!Module.FS.isFile(st.mode)) continue;
      present.add(name);
      if (openForWriting(path)) continue;
      const key = st.mtime.getTime() + ":" + st.size;
      if (known.get(name) !== key) changed.push(name);
      known.set(name, key);
    }
    let removed = false;
    for (const name of Array.from(known.keys())) if (!present.has(name)) { known.delete(name); removed = true; }
    if (changed.length === 0 && !removed) return;
    persist(changed);
    listStored();
    if (!announce) return;
    const items = [];
    for (const name of changed) {
      if (kKept.test(name)) {
        items.push(say(storage === "browser" ? name + " is kept in this browser." : name + " is written (this browser does not keep files: download it)."));
        items.push(download(name));
        if (/\.kx1$/i.test(name)) items.push(shareButton(name, Module.FS.readFile(kDocuments + "/" + name)));
      } else {
        const a = download(name);
        items.push(say(name + " is written:"), a);
        a.click();  // a report or a print file: the student asked for the file itself
      }
    }
    if (items.length) files.replaceChildren.apply(files, items);
    if (Module.onFilesChanged) Module.onFilesChanged(changed);
  }
  function listStored() {
    const items = [];
    for (const name of Array.from(known.keys()).sort()) {
      const li = document.createElement("li");
      li.appendChild(download(name));
      li.firstChild.textContent = name;
      items.push(li);
    }
    stored.replaceChildren.apply(stored, items);
  }

  // A link that carries a small document in its fragment.
  const kMaxLinkText = 6000;
  function base64url(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }
  function unbase64url(text) {
    const plain = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    const bytes = new Uint8Array(plain.length);
    for (let i = 0; i < plain.length; ++i) bytes[i] = plain.charCodeAt(i);
    return bytes;
  }
  async function through(stream, bytes) {
    return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
  }
  function shareButton(name, bytes) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = "Link to this diagram";
    button.addEventListener("click", async function () {
      if (!window.CompressionStream) { button.textContent = "This browser cannot make the link"; return; }
      const text = base64url(await through(new CompressionStream("deflate"), bytes));
      if (text.length > kMaxLinkText) { button.textContent = "Too large for a link: share the download"; return; }
      const url = location.origin + location.pathname + "#" + new URLSearchParams({ name: name, kx1: text }).toString();
      const field = document.createElement("input");
      field.value = url;
      field.size = 40;
      field.readOnly = true;
      field.setAttribute("aria-label", "Link to " + name);
      button.replaceWith(field);
      field.select();
      if (navigator.clipboard) navigator.clipboard.writeText(url).catch(function () {});
    });
    return button;
  }

  // The browser's file picker for the program's file dialog (its last line,
  // "a file from this computer..."). A picker opens only right after a click
  // or a key, so the page also offers a button of its own.
  function acceptOf(pattern) {
    const m = /\*\.([A-Za-z0-9?]+)$/.exec(pattern || "");
    if (!m || m[1] === "*") return "";
    return "." + m[1].replace(/\?/g, "1");
  }
  function pickFile(pattern) {
    return new Promise(function (resolve) {
      const input = document.createElement("input");
      input.type = "file";
      input.accept = acceptOf(pattern);
      let done = false;
      const finish = function (name) {
        if (done) return;
        done = true;
        picker.style.display = "none";
        canvas.focus();
        resolve(name);
      };
      input.addEventListener("change", async function () {
        const file = input.files && input.files[0];
        if (!file) { finish(null); return; }
        const bytes = new Uint8Array(await file.arrayBuffer());
        const name = storeNew(kDocuments, file.name, bytes, "");
        files.replaceChildren(say(name ? file.name + " is copied into this browser as " + name + "." : "No room for " + file.name + "."));
        scanDocuments(false);
        finish(name);
      });
      input.addEventListener("cancel", function () { finish(null); });
      document.getElementById("picker-choose").onclick = function () { input.click(); };
      document.getElementById("picker-cancel").onclick = function () { finish(null); };
      picker.style.display = "block";
      if (!navigator.userActivation || navigator.userActivation.isActive) input.click();
    });
  }

  // ---------------------------------------------------------------------
  // The program
  // ---------------------------------------------------------------------
  const live = !tutorial;
  const fetches = [];  // files the start needs from the site: { folder, name, bytes } once fetched
  let startArguments = live ? [] : [lesson];
  let startProblem = null;
  function sameSite(value) {
    try {
      const url = new URL(value, location.href);
      return url.origin === location.origin ? url : null;
    } catch (e) { return null; }
  }
  function fetchInto(folder, value, extension, then) {
    const url = sameSite(value);
    if (!url) {
      startProblem = "Only files of this site open from a link: " + value;
      return;
    }
    fetches.push(fetch(url).then(function (r) {
      if (!r.ok) throw new Error(r.status + " " + r.statusText);
      return r.arrayBuffer();
    }).then(function (buffer) {
      then(new Uint8Array(buffer), decodeURIComponent(url.pathname.split("/").pop() || ""), extension);
    }).catch(function (e) { startProblem = "Could not fetch " + value + ": " + e.message; }));
  }
  let pending = null;  // the file to put in place once the file system is up
  if (lesson && live) {
    startArguments = ["--lesson", lesson];
  } else if (play) {
    let value = play;
    if (!/\.rec$/i.test(value)) value = (ega ? "ega" : "vga") + value + ".rec";
    else if (ega) value = value.replace(/(^|\/)vga([^/]*)$/, "$1ega$2");
    fetchInto(kShared, value, ".rec", function (bytes, name) { pending = { folder: kShared, name: name, bytes: bytes, play: true }; });
  } else if (open) {
    fetchInto(kDocuments, open, ".kx1", function (bytes, name) { pending = { folder: kDocuments, name: name, bytes: bytes }; });
  } else if (linked) {
    fetches.push((async function () {
      if (!window.DecompressionStream) throw new Error("this browser cannot read documents from links");
      const bytes = await through(new DecompressionStream("deflate"), unbase64url(linked));
      pending = { folder: kDocuments, name: fragment.get("name") || "linked.kx1", bytes: bytes };
    })().catch(function (e) { startProblem = "The document in the link cannot be read: " + e.message; }));
  }

  let handingOver = false;  // the program shows that a lesson or recording has ended
  function handOverText() {
    return (lesson ? "Lesson " + lesson : "The recording") + " has ended: the diagram is yours now.";
  }

  const Module = {
    canvas: canvas,
    arguments: startArguments,
    thisProgram: live ? "/kx/kalvex" : "/kx/kxtutor",
    preRun: [function () {
      Module.ENV.KX_DISPLAY = "window";
      if (ega) Module.ENV.KX_ADAPTER = "ega";
      if (full) Module.ENV.CPU_COUNT = "0";
      if (!live) return;
      const FS = Module.FS;
      FS.mkdir(kDocuments);
      FS.mkdir(kShared);
      try {
        FS.mount(FS.filesystems.IDBFS, {}, kDocuments);
      } catch (e) { storage = "memory"; }
      if (storage !== "memory") {
        Module.addRunDependency("kx-documents");
        FS.syncfs(true, function (err) {
          storage = err ? "memory" : "browser";
          Module.removeRunDependency("kx-documents");
        });
      }
      if (fetches.length) {
        Module.addRunDependency("kx-fetch");
        Promise.all(fetches).then(function () { Module.removeRunDependency("kx-fetch"); });
      }
    }],
    onRuntimeInitialized: function () {
      running = true;
      if (!live) return;
      const FS = Module.FS;
      // the example documents and species files, unless the student has files of those names
      for (const name of FS.readdir("/kx")) {
        if (!/\.(kx1|sp1)$/i.test(name) || exists(kDocuments + "/" + name)) continue;
        FS.writeFile(kDocuments + "/" + name, FS.readFile("/kx/" + name));
      }
      FS.chdir(kDocuments);
      if (pending) {
        const name = storeNew(pending.folder, pending.name, pending.bytes, pending.play ? ".rec" : ".kx1");
        if (name && pending.play) startArguments.push("--play", pending.folder + "/" + name);
        else if (name) startArguments.push(name);
      }
      scanDocuments(false);
      if (startProblem) files.replaceChildren(say(startProblem));
    },
    print: function (line) {
      console.log(line);
      if (line === "message: The recording has ended: the diagram is yours now.") {
        files.replaceChildren(say(handOverText() + " Press Enter or click the box."));
        handingOver = true;
      }
      if (Module.onPrint) Module.onPrint(line);
    },
    printErr: function (line) { console.warn(line); },
    onCanvasSize: function () { fit(); },
    onFirstPicture: function () { window.kxFirstPictureMs = performance.now(); },
    onEventHandled: function () { scanDocuments(true); },
    pickFile: pickFile,
    onTextMode: function () {
      scanDocuments(true);
      ended = true;
      running = false;
      canvas.hidden = true;
      note.hidden = false;
      status.textContent = "";
      note.replaceChildren();
      if (tutorial) {
        note.textContent = "The lesson has ended. Choose a lesson, or Start drawing.";
        return;
      }
      const again = document.createElement("button");
      again.type = "button";
      again.textContent = "Start Kalvex again";
      again.addEventListener("click", function () { location.href = query({}); });
      note.append(say("Kalvex has ended. Your saved documents stay in this browser. "), again);
    },
  };
  window.Module = Module;
  if (startProblem) files.replaceChildren(say(startProblem));

  // ---------------------------------------------------------------------
  // Keys and mouse into the program
  // ---------------------------------------------------------------------
  // A key or a press closes the box that says a recording has ended.
  function wake(closesBox) {
    if (handingOver && closesBox) {
      handingOver = false;
      files.replaceChildren(say(handOverText()));
    }
    if (Module.kxWake) Module.kxWake();
  }
  // Keys the browser keeps, with Ctrl: reload, address bar, tabs, windows.
  const kBrowserCtrl = new Set(["r", "l", "t", "w", "n", "tab"]);
  const kBrowserKeys = new Set(["F5", "F11", "F12"]);
  document.addEventListener("keydown", function (e) {
    if (!running || !Module.calledRun) return;
    // the live edition takes keys while the canvas has the focus; the
    // tutorial edition takes the pace keys from anywhere on the page
    if (live && document.activeElement !== canvas) return;
    wakeAudio();
    // AltGr (Ctrl+Alt on some systems) makes characters such as @ on many keyboards
    const altGraph = e.key.length === 1 && ((e.getModifierState && e.getModifierState("AltGraph")) || (e.ctrlKey && e.altKey));
    const ctrl = e.ctrlKey && !altGraph;
    if (e.metaKey || (e.altKey && !altGraph) || kBrowserKeys.has(e.key)) return;
    if (ctrl && (e.shiftKey || kBrowserCtrl.has(e.key.toLowerCase()))) return;
    // Shift+Tab is its own key to the program (the PC gives it without a character)
    const key = e.key === "Tab" && e.shiftKey ? "ShiftTab" : e.key;
    const taken = Module.ccall("kxWebKey", "number", ["string", "number", "number"],
                               [key, ctrl ? 1 : 0, Math.max(0, performance.now() - e.timeStamp)]);
    if (taken) {
      e.preventDefault();
      wake(true);
    }
  });

  let buttons = 0, lastX = 0, lastY = 0;
  function pointer(e) {
    if (!running || !Module.calledRun) return;
    const r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return;
    lastX = Math.min(canvas.width - 1, Math.max(0, Math.floor((e.clientX - r.left) * canvas.width / r.width)));
    lastY = Math.min(canvas.height - 1, Math.max(0, Math.floor((e.clientY - r.top) * canvas.height / r.height)));
    const now = e.buttons & 7;
    const kind = now !== buttons ? 1 : 0;
    buttons = now;
    Module.ccall("kxWebPointer", null, ["number", "number", "number", "number", "number"],
                 [kind, lastX, lastY, buttons, Math.max(0, performance.now() - e.timeStamp)]);
    wake(kind === 1 && buttons !== 0);
  }
  function release() {
    if (!buttons || !running) return;
    buttons = 0;
    Module.ccall("kxWebPointer", null, ["number", "number", "number", "number", "number"], [1, lastX, lastY, 0, 0]);
    wake();
  }
  canvas.addEventListener("pointerdown", function (e) {
    wakeAudio();
    canvas.focus();
    if (e.pointerId !== undefined) canvas.setPointerCapture(e.pointerId);
    e.preventDefault();
    pointer(e);
  });
  canvas.addEventListener("pointermove", pointer);
  canvas.addEventListener("pointerup", pointer);
  canvas.addEventListener("pointercancel", release);
  canvas.addEventListener("lostpointercapture", function (e) { if (e.buttons === 0) release(); });
  window.addEventListener("blur", release);  // a button let go elsewhere is let go here
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });

  // Leaving the page with changes that are not saved: the program's title
  // carries a "*" then.
  window.addEventListener("beforeunload", function (e) {
    if (live && running && / \* - /.test(document.title)) {
      e.preventDefault();
      e.returnValue = "";
    }
  });

  fit();
  if (live) canvas.focus();
  showFocus();
  if (window.kxPageReady) window.kxPageReady(Module);  // an embedding page's (or a test's) hook
  const script = document.createElement("script");
  script.src = "kxtutor.js";
  document.body.appendChild(script);
})();
