// The athlete's step in the browser the page runs in: the Google Benchmark program built for the
// web, run in headless Chromium from a server of its own on 127.0.0.1. Prints the program's JSON
// on stdout.
//
//   node bench-page.mjs --dir DIR --puppeteer DIR -- ARGS...
//
// DIR holds bench_athlete_page.js and .wasm; ARGS go to the program.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const arg = (name) => {
  const i = process.argv.indexOf("--" + name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error("missing --" + name);
  return process.argv[i + 1];
};
const dir = arg("dir");
const programArgs = process.argv.slice(process.argv.indexOf("--") + 1);
const { default: puppeteer } = await import(
  path.resolve(arg("puppeteer"), "lib/esm/puppeteer/puppeteer-core.js")
);

const page = `<!doctype html><meta charset="utf-8"><script>
var benchLines = [];
var Module = { arguments: ${JSON.stringify(programArgs)},
  print: function (t) { benchLines.push(t); }, printErr: function () {},
  onExit: function (code) { window.benchDone = { code: code, out: benchLines.join("\\n") }; } };
</script><script src="bench_athlete_page.js"></script>`;
const types = { ".js": "text/javascript", ".wasm": "application/wasm" };
const server = http.createServer((req, res) => {
  const name = path.basename(new URL(req.url, "http://x").pathname);
  if (name === "" || name === "index.html") {
    res.writeHead(200, { "Content-Type": "text/html" });
    return res.end(page);
  }
  const file = path.join(dir, name);
  if (!types[path.extname(name)] || !fs.existsSync(file)) {
    res.writeHead(404);
    return res.end();
  }
  res.writeHead(200, { "Content-Type": types[path.extname(name)] });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));

const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox"],
});
let status = 0;
try {
  const tab = await browser.newPage();
  tab.on("pageerror", (e) => process.stderr.write(`bench page: ${e.message}\n`));
  await tab.goto(`http://127.0.0.1:${server.address().port}/`);
  // The benchmark holds the page's thread while it runs; the wait polls between its rounds.
  await tab.waitForFunction(() => window.benchDone, { timeout: 600000, polling: 1000 });
  const done = await tab.evaluate(() => window.benchDone);
  if (done.code !== 0) throw new Error(`the benchmark exited with ${done.code}`);
  process.stdout.write(done.out + "\n");
} catch (e) {
  process.stderr.write(`bench page: ${e.message}\n`);
  status = 1;
} finally {
  await browser.close();
  server.close();
}
process.exit(status);
