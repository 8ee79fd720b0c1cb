// Injected by browser_test.js before the page's own script: reads the final
// canvas back when the program writes its final shot (KX_WINDOW_SHOT), compares
// it pixel for pixel with the native headless final.png, and posts the result
// with every line the program printed. With ?esc=MS it presses Esc MS
// milliseconds after the first picture, and Enter once "User halt." shows
// (the box waits for a key, as it does in a window).
"use strict";
window.kxPageReady = function (Module) {
  const params = new URLSearchParams(location.search);
  const started = performance.now();
  const lines = [];
  let firstPicture = null;
  Module.preRun.push(function () { Module.ENV.KX_WINDOW_SHOT = "final"; });
  const press = function (key) { document.dispatchEvent(new KeyboardEvent("keydown", { key: key, bubbles: true })); };
  Module.onPrint = function (line) {
    lines.push(line);
    if (params.get("esc") && line === "message: User halt.") setTimeout(function () { press("Enter"); }, 300);
  };
  Module.onFirstPicture = function () {
    firstPicture = performance.now() - started;
    const esc = params.get("esc");
    if (esc) setTimeout(function () { press("Escape"); }, Number(esc));
  };
  function post(result) {
    result.lines = lines;
    result.firstPictureMs = firstPicture;
    result.elapsedMs = performance.now() - started;
    fetch("/result", { method: "POST", body: JSON.stringify(result) });
  }
  Module.onWindowShot = function () {
    const canvas = Module.canvas;
    const w = canvas.width, h = canvas.height;
    const shown = canvas.getContext("2d").getImageData(0, 0, w, h).data;
    const reference = params.get("reference");
    if (!reference) {
      post({ width: w, height: h, compared: false });
      return;
    }
    const image = new Image();
    image.onload = function () {
      const c = document.createElement("canvas");
      c.width = image.width;
      c.height = image.height;
      const context = c.getContext("2d");
      context.drawImage(image, 0, 0);
      const expected = context.getImageData(0, 0, c.width, c.height).data;
      let differing = 0;
      if (c.width === w && c.height === h) {
        for (let i = 0; i < w * h; ++i) {
          const k = 4 * i;
          if (shown[k] !== expected[k] || shown[k + 1] !== expected[k + 1] || shown[k + 2] !== expected[k + 2]) ++differing;
        }
      }
      post({ width: w, height: h, referenceWidth: c.width, referenceHeight: c.height, compared: true, differing: differing });
    };
    image.onerror = function () { post({ width: w, height: h, compared: false, error: "no reference " + reference }); };
    image.src = reference;
  };
};
