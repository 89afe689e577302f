// three.js in headless Chromium renders a saved mesh seen from straight above, north up on the
// screen, and writes the picture as PNG. An OBJ brings its material library and texture along.
//
//   node render.mjs MODEL.glb|MODEL.obj OUT.png        (CHROMIUM: the browser, /usr/bin/chromium)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const model = path.resolve(process.argv[2]);
const out = process.argv[3];
const roots = { '/three/': path.join(here, 'node_modules/three/'), '/model/': path.dirname(model) + '/' };
const types = { '.js': 'text/javascript', '.html': 'text/html', '.png': 'image/png', '.bmp': 'image/bmp' };

const page_html = `<!doctype html><html><body style="margin:0;background:#000">
<script type="importmap">{"imports":{"three":"/three/build/three.module.js","three/addons/":"/three/examples/jsm/"}}</script>
<script type="module">
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { OBJLoader } from 'three/addons/loaders/OBJLoader.js';
import { MTLLoader } from 'three/addons/loaders/MTLLoader.js';
const name = ${JSON.stringify(path.basename(model))};
async function load() {
  if (name.toLowerCase().endsWith('.glb')) return (await new GLTFLoader().loadAsync('/model/' + name)).scene;
  const text = await (await fetch('/model/' + name)).text();
  const objLoader = new OBJLoader();
  const lib = text.match(/^mtllib (.+)$/m);
  if (lib) {
    const materials = await new MTLLoader().setPath('/model/').loadAsync(lib[1]);
    materials.preload();
    objLoader.setMaterials(materials);
  }
  return objLoader.parse(text);
}
try {
  const renderer = new THREE.WebGLRenderer({ antialias: false, preserveDrawingBuffer: true });
  renderer.setSize(240, 240);
  document.body.appendChild(renderer.domElement);
  const scene = new THREE.Scene();
  scene.add(new THREE.AmbientLight(0xffffff, 1.0));
  const sun = new THREE.DirectionalLight(0xffffff, 2.0);
  sun.position.set(0, 1, 0);
  scene.add(sun);
  const object = await load();
  scene.add(object);
  // An MTL's textures load on their own: wait until every map has its image.
  const maps = [];
  object.traverse((o) => {
    for (const m of [].concat(o.material ?? [])) if (m.map) maps.push(m.map);
  });
  for (let i = 0; i < 200 && !maps.every((t) => t.image && t.image.width > 0); i++)
    await new Promise((r) => setTimeout(r, 50));
  if (!maps.every((t) => t.image && t.image.width > 0)) throw new Error('a texture did not load');
  maps.forEach((t) => (t.needsUpdate = true));
  const box = new THREE.Box3().setFromObject(object);
  const c = box.getCenter(new THREE.Vector3()), s = box.getSize(new THREE.Vector3());
  const camera = new THREE.OrthographicCamera(-s.x / 2, s.x / 2, s.z / 2, -s.z / 2, 0.1, s.y + 1000);
  camera.position.set(c.x, box.max.y + 100, c.z);
  camera.up.set(0, 0, -1);  // north (-z) up on the screen, so east (+x) is to the right
  camera.lookAt(c.x, c.y, c.z);
  renderer.render(scene, camera);
  window.done = 'ok';
} catch (e) {
  window.done = 'error: ' + e;
}
</script></body></html>`;

const server = http.createServer((req, res) => {
  const url = decodeURIComponent(req.url.split('?')[0]);
  if (url === '/') {
    res.writeHead(200, { 'Content-Type': 'text/html' });
    return res.end(page_html);
  }
  for (const [prefix, dir] of Object.entries(roots)) {
    if (!url.startsWith(prefix)) continue;
    const file = path.join(dir, url.slice(prefix.length));
    if (!file.startsWith(dir) || !fs.existsSync(file)) break;
    res.writeHead(200, { 'Content-Type': types[path.extname(file).toLowerCase()] ?? 'application/octet-stream' });
    return res.end(fs.readFileSync(file));
  }
  res.writeHead(404);
  res.end();
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});
let status = 0;
try {
  const page = await browser.newPage();
  const messages = [];
  page.on('console', (m) => messages.push(m.text()));
  page.on('pageerror', (e) => messages.push(String(e)));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction('window.done !== undefined', { timeout: 60000 });
  const done = await page.evaluate('window.done');
  if (done !== 'ok') throw new Error(done + '\n' + messages.join('\n'));
  await (await page.$('canvas')).screenshot({ path: out });
} catch (e) {
  console.error(String(e));
  status = 1;
} finally {
  await browser.close();
  server.close();
}
process.exit(status);
