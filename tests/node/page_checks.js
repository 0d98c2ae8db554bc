// The web page in the system's Chromium, driven through puppeteer-core: axe-core's WCAG 2
// A and AA rules in the light and the dark look, the page's width against the window's at
// each width asked for (no sideways scrolling), and a full-page screenshot at each width.
//
// node page_checks.js CHROMIUM PAGE.html OUT_PREFIX WIDTH...
// Prints one JSON object: {"axe": {"light": [...], "dark": [...]}, "widths": {"360": {...}}}
// where each axe list holds the violations (rule id, impact, the nodes' selectors) and each
// width its scrollWidth, clientWidth and the screenshot's path.
"use strict";

const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");

async function main() {
  const [browserPath, page, prefix, ...widthArgs] = process.argv.slice(2);
  const widths = widthArgs.map(Number);
  const args = ["--disable-gpu", "--no-first-run", "--disable-extensions", "--mute-audio"];
  // Chromium refuses to start its sandbox as root; as any other user it keeps it.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: browserPath, headless: true, args});
  const axeSource = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
  const url = "file://" + path.resolve(page);
  const result = {axe: {}, widths: {}};
  try {
    const tab = await browser.newPage();
    for (const scheme of ["light", "dark"]) {
      await tab.emulateMediaFeatures([{name: "prefers-color-scheme", value: scheme}]);
      await tab.setViewport({width: 1280, height: 900});
      await tab.goto(url, {waitUntil: "load"});
      await tab.addScriptTag({content: axeSource});
      const found = await tab.evaluate(async () => {
        const r = await window.axe.run(document, {runOnly: {type: "tag", values: ["wcag2a", "wcag2aa"]}});
        return r.violations.map(v => ({id: v.id, impact: v.impact, nodes: v.nodes.map(n => n.target.join(" "))}));
      });
      result.axe[scheme] = found;
    }
    await tab.emulateMediaFeatures([{name: "prefers-color-scheme", value: "light"}]);
    for (const width of widths) {
      await tab.setViewport({width, height: 800});
      await tab.goto(url, {waitUntil: "load"});
      const size = await tab.evaluate(() => ({
        scrollWidth: document.documentElement.scrollWidth,
        clientWidth: document.documentElement.clientWidth,
      }));
      const shot = `${prefix}-${width}.png`;
      await tab.screenshot({path: shot, fullPage: true});
      result.widths[width] = {...size, screenshot: shot};
    }
  } finally {
    await browser.close();
  }
  process.stdout.write(JSON.stringify(result) + "\n");
}

main().catch(e => {
  process.stderr.write(String(e && e.stack || e) + "\n");
  process.exit(1);
});
