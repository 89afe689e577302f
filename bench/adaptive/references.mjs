// Delatin and Martini on a grid that bench_adaptive wrote (float32, SIDE rows of SIDE).
//
//   node references.mjs GRID.f32 SIDE BOUND...
//
// Delatin: time of the constructor and run(bound). Martini: the grid padded to the 2^n + 1
// points a side it needs (the last row and column repeated), the time of new Martini(size) and
// createTile (its set-up), then of getMesh(bound).
import fs from 'node:fs';
import Delatin from 'delatin';
import Martini from '@mapbox/martini';

const [file, sideText, ...boundTexts] = process.argv.slice(2);
const side = Number(sideText);
const grid = new Float32Array(fs.readFileSync(file).buffer.slice(0));
if (grid.length !== side * side) throw new Error(`${file}: not ${side} x ${side}`);

let size = 2;
while (size + 1 < side) size *= 2;
size += 1;
const padded = new Float32Array(size * size);
for (let y = 0; y < size; y++)
  for (let x = 0; x < size; x++)
    padded[y * size + x] = grid[Math.min(y, side - 1) * side + Math.min(x, side - 1)];

const ms = (t) => Number(process.hrtime.bigint() - t) / 1e6;
for (const b of boundTexts.map(Number)) {
  let t = process.hrtime.bigint();
  const tin = new Delatin(grid, side, side);
  tin.run(b);
  const delatinMs = ms(t);
  console.log(`delatin  ${String(side).padStart(5)}^2  ${String(b).padStart(4)} m  ` +
              `${delatinMs.toFixed(1).padStart(9)} ms  ${String(tin.triangles.length / 3).padStart(9)} triangles`);
  t = process.hrtime.bigint();
  const martini = new Martini(size);
  const tile = martini.createTile(padded);
  const setupMs = ms(t);
  t = process.hrtime.bigint();
  const mesh = tile.getMesh(b);
  const meshMs = ms(t);
  console.log(`martini  ${String(side).padStart(5)}^2  ${String(b).padStart(4)} m  ` +
              `${setupMs.toFixed(1).padStart(9)} ms set-up + ${meshMs.toFixed(1)} ms mesh  ` +
              `${String(mesh.triangles.length / 3).padStart(9)} triangles (grid ${size}^2)`);
}
