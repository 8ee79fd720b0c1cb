// The page around kxtutor in the browser: a lesson (1-5) and a display
// height (640x480 or 640x350) chosen by link, the canvas scaled by whole
// numbers to fit the window, the page's keys and mouse buttons handed to the
// program, and Web Audio for its beeps. Everything runs in the browser.
//
//   index.html?lesson=3              lesson 3 at its own pace, 640x480
//   index.html?lesson=3&display=ega  the same on the 640x350 display
//   index.html?lesson=3&speed=full   no pauses (what the tests use)
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const lesson = /^[1-5]$/.test(params.get("lesson") || "") ? params.get("lesson") : null;
  const ega = params.get("display") === "ega";
  const full = params.get("speed") === "full";
  const canvas = document.getElementById("screen");
  const note = document.getElementById("note");

  function link(text, query, current) {
    const a = document.createElement("a");
    a.textContent = text;
    a.href = "?" + new URLSearchParams(query).toString();
    if (current) a.className = "current";
    return a;
  }
  function withDisplay(query, isEga) {
    if (isEga) query.display = "ega";
    return query;
  }
  const lessons = document.getElementById("lessons");
  for (let n = 1; n <= 5; ++n)
    lessons.appendChild(link("Lesson " + n, withDisplay({ lesson: String(n) }, ega), lesson === String(n)));
  const displays = document.getElementById("displays");
  const here = lesson ? { lesson: lesson } : {};
  displays.appendChild(link("640\u00d7480", withDisplay(Object.assign({}, here), false), !ega));
  displays.appendChild(link("640\u00d7350", withDisplay(Object.assign({}, here), true), ega));
  if (!lesson) return;

  // The largest whole-number scale that fits the window (at least 1).
  function fit() {
    const top = canvas.getBoundingClientRect().top + window.scrollY;
    const room = Math.min((window.innerWidth - 8) / canvas.width, (window.innerHeight - top - 8) / canvas.height);
    const scale = Math.max(1, Math.floor(room));
    canvas.style.width = canvas.width * scale + "px";
    canvas.style.height = canvas.height * scale + "px";
  }
  window.addEventListener("resize", fit);

  // Browsers start sound only after the page has been touched.
  function wakeAudio() {
    if (!Module.audio && window.AudioContext) Module.audio = new AudioContext();
    if (Module.audio && Module.audio.state === "suspended") Module.audio.resume();
  }

  const Module = {
    canvas: canvas,
    arguments: [lesson],
    thisProgram: "/kx/kxtutor",
    preRun: [function () {
      Module.ENV.KX_DISPLAY = "window";
      if (ega) Module.ENV.KX_ADAPTER = "ega";
      if (full) Module.ENV.CPU_COUNT = "0";
    }],
    print: function (line) { console.log(line); if (Module.onPrint) Module.onPrint(line); },
    printErr: function (line) { console.warn(line); },
    onCanvasSize: function () { fit(); },
    onTextMode: function () {
      canvas.hidden = true;
      note.hidden = false;
      note.textContent = "The lesson has ended. Choose a lesson.";
    },
  };
  window.Module = Module;

  // Keys go to the program, except those the browser needs (with Ctrl, Alt, Meta).
  document.addEventListener("keydown", function (e) {
    wakeAudio();
    if (e.ctrlKey || e.altKey || e.metaKey || !Module.calledRun) return;
    Module.ccall("kxWebKey", null, ["string"], [e.key]);
    if (e.key.length === 1 || e.key === "Escape" || e.key === "Enter" || e.key === "Backspace" || e.key === "Tab" ||
        e.key.startsWith("Arrow") || e.key.startsWith("Page") || e.key === " ")
      e.preventDefault();
  });
  function buttons(e) {
    wakeAudio();
    if (Module.calledRun) Module.ccall("kxWebButtons", null, ["number"], [e.buttons]);
  }
  canvas.addEventListener("mousedown", buttons);
  window.addEventListener("mouseup", buttons);
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });

  canvas.hidden = false;
  note.hidden = true;
  fit();
  if (window.kxPageReady) window.kxPageReady(Module);  // an embedding page's (or a test's) hook
  const script = document.createElement("script");
  script.src = "kxtutor.js";
  document.body.appendChild(script);
})();
