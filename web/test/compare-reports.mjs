// Compares the reports of the same input scripts from two builds of the game: every key must
// be equal, final body poses to the bit. Prints a line per script (score, finish step, the
// largest difference of a body's position) and exits 1 when any report differs.
//
//   node compare-reports.mjs DIR_A DIR_B     (the same trackN.json names in both)
import fs from "node:fs";
import path from "node:path";

const [dirA, dirB] = process.argv.slice(2);
if (!dirA || !dirB) {
  console.error("usage: compare-reports.mjs DIR_A DIR_B");
  process.exit(2);
}
const names = fs.readdirSync(dirA).filter((n) => n.endsWith(".json")).sort();
if (names.length === 0) {
  console.error(`no reports in ${dirA}`);
  process.exit(2);
}

// The keys whose values differ, body poses left to the distance below.
function differingKeys(a, b) {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  return [...keys].filter((k) => JSON.stringify(a[k]) !== JSON.stringify(b[k])).sort();
}
function maxBodyDistance(a, b) {
  const pa = a.bodies || [], pb = b.bodies || [];
  if (pa.length !== pb.length) return Infinity;
  let worst = 0;
  pa.forEach((p, i) => {
    const q = pb[i];
    if (p.name !== q.name) worst = Infinity;
    else worst = Math.max(worst, Math.hypot(...p.p.map((v, k) => v - q.p[k])));
  });
  return worst;
}

let differ = 0;
for (const name of names) {
  const file = path.join(dirB, name);
  if (!fs.existsSync(file)) {
    console.log(`${name}: no report in ${dirB}`);
    differ++;
    continue;
  }
  const a = JSON.parse(fs.readFileSync(path.join(dirA, name)));
  const b = JSON.parse(fs.readFileSync(file));
  const keys = differingKeys(a, b);
  const d = maxBodyDistance(a, b);
  const pair = (k) => (a[k] === b[k] ? `${a[k]}` : `${a[k]} / ${b[k]}`);
  console.log(
    `${name}: ${keys.length ? "DIFFERENT" : "identical"}; total ${pair("total")}, ` +
      `finish step ${pair("finish_step")}, bodies apart by at most ${(d * 1000).toFixed(3)} mm` +
      (keys.length ? `; keys ${keys.join(", ")}` : ""),
  );
  if (keys.length) differ++;
}
process.exit(differ ? 1 : 0);
