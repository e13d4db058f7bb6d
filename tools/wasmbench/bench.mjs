// The benchmark shot set on Box2D 2.4.1 compiled to WebAssembly (box2d-wasm),
// the yardstick for pocketpool-sim bench. The same table as physics/: the
// cushion loop, the six pocket sensors, the rail box and sixteen bullet balls
// with the game's damping, friction, restitution and density; steps of
// 1/60 s with 120 velocity and 120 position iterations, until every ball
// is slower than the stop speed. A ball whose centre enters a pocket goes to
// the rail. The library keeps its stock constants (it is prebuilt), and the
// game's spin rules are left out, so step counts differ a little from the
// game's; compare steps per second.
//   node bench.mjs [SHOTS.json] [--reps N] [--sim PATH]
// With --sim it then runs PATH bench on the same shots (on the same cores,
// under the same taskset) and prints each set's rate against this one.
import Box2DFactory from 'box2d-wasm';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';

const PX = 270;
const BALL_RADIUS = 14.625 / PX;
const POCKET_RADIUS = 15.75 / PX;
const STOP_SPEED = 5 / PX;
const STEP = 1 / 60;
const MAX_STEPS = 60 * 600;

const CUSHION = [
  [320.25, 684.25], [364.0, 721.75], [400.75, 685.0], [365.5, 637.5],
  [365.5, 400.5], [376.0, 396.0], [412.0, 394.0], [412.0, 332.5],
  [376.0, 329.0], [365.5, 323.75], [365.5, 92.0], [400.75, 46.0],
  [364.0, 8.5], [320.25, 44.5], [94.25, 44.5], [46.0, 8.5],
  [10.75, 46.0], [48.25, 92.0], [48.25, 323.75], [37.75, 329.0],
  [4.0, 325.0], [4.0, 394.0], [37.75, 396.0], [48.25, 400.5],
  [48.25, 637.5], [10.75, 685.0], [46.0, 721.75], [94.25, 684.25],
];
const POCKETS = [
  [48.25, 679.0], [29.5, 363.25], [361.75, 679.0],
  [361.75, 46.0], [381.25, 363.25], [48.25, 46.0],
];
const POCKET_ORDER = [0, 2, 3, 5, 1, 4];
const RACK = [
  [240.0, 220.0],
  [205.0, 563.5], [133.0, 533.5], [181.0, 473.5], [229.0, 533.5], [253.0, 503.5],
  [301.0, 563.5], [157.0, 563.5], [205.0, 503.5], [205.0, 443.5], [157.0, 503.5],
  [181.0, 533.5], [253.0, 563.5], [229.0, 473.5], [277.0, 533.5], [107.5, 563.5],
];
const RAIL_EDGES = [
  [5.0, 1024.0, 38.25, 1024.0], [5.0, 1024.0, 5.0, 1689.0],
  [5.0, 1689.0, 38.25, 1689.0], [38.25, 1024.0, 38.25, 1689.0],
];

function args(argv) {
  const out = { shots: null, reps: 5, sim: null };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--reps') out.reps = Number(argv[++i]);
    else if (argv[i] === '--sim') out.sim = argv[++i];
    else if (argv[i] === '--help') {
      console.log('usage: node bench.mjs [SHOTS.json] [--reps N] [--sim PATH]\n' +
        'SHOTS.json  the shot file pocketpool-sim bench reads (default: build/bench/shots.json)\n' +
        '--reps N    repetitions of the set (default 5)\n' +
        '--sim PATH  then run PATH bench (pocketpool-sim) on the same shots and print the\n' +
        '            ratio of its steps per second to this engine\'s, set by set');
      process.exit(0);
    } else out.shots = argv[i];
  }
  if (!Number.isInteger(out.reps) || out.reps < 1) {
    console.error('bench.mjs: --reps must be a whole number of at least 1');
    process.exit(2);
  }
  out.shots ??= new URL('../../build/bench/shots.json', import.meta.url).pathname;
  return out;
}

// The loader picks the SIMD build where the engine validates SIMD; the same
// check picks the binary handed to it (node's fetch cannot read a file path).
const simd = WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3,
  2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]));
const wasmFile = createRequire(import.meta.url).resolve(`box2d-wasm/dist/umd/Box2D${simd ? '.simd' : ''}.wasm`);
const box2d = await Box2DFactory({ wasmBinary: readFileSync(wasmFile) });
const { b2World, b2Vec2, b2BodyDef, b2FixtureDef, b2CircleShape, b2ChainShape, b2EdgeShape,
  b2_staticBody, b2_dynamicBody } = box2d;

function fixture(body, shape, friction, restitution, density, sensor) {
  const def = new b2FixtureDef();
  def.set_shape(shape);
  def.set_friction(friction);
  def.set_restitution(restitution);
  def.set_restitutionThreshold(0);
  def.set_density(density);
  def.set_isSensor(sensor);
  body.CreateFixture(def);
  box2d.destroy(def);
}

function makeTable(cueX, cueY) {
  const gravity = new b2Vec2(0, 0);
  const world = new b2World(gravity);
  box2d.destroy(gravity);
  world.SetAllowSleeping(false);
  world.SetWarmStarting(true);
  world.SetContinuousPhysics(true);
  world.SetSubStepping(false);

  const staticDef = new b2BodyDef();
  staticDef.set_type(b2_staticBody);
  const table = world.CreateBody(staticDef);
  const buffer = box2d._malloc(CUSHION.length * 8);
  CUSHION.forEach(([x, y], i) => {
    box2d.HEAPF32[(buffer >> 2) + 2 * i] = x / PX;
    box2d.HEAPF32[(buffer >> 2) + 2 * i + 1] = y / PX;
  });
  const chain = new b2ChainShape();
  chain.CreateLoop(buffer, CUSHION.length);
  box2d._free(buffer);
  fixture(table, chain, 0.17, 1.0, 1.0, false);
  box2d.destroy(chain);
  for (const p of POCKET_ORDER) {
    const circle = new b2CircleShape();
    circle.get_m_p().Set(POCKETS[p][0] / PX, POCKETS[p][1] / PX);
    circle.set_m_radius(POCKET_RADIUS);
    fixture(table, circle, 0.2, 0.0, 0.0, true);
    box2d.destroy(circle);
  }
  const railBox = world.CreateBody(staticDef);
  for (const [x1, y1, x2, y2] of RAIL_EDGES) {
    const edge = new b2EdgeShape();
    const a = new b2Vec2(x1 / PX, y1 / PX);
    const b = new b2Vec2(x2 / PX, y2 / PX);
    edge.SetTwoSided(a, b);
    fixture(railBox, edge, 1.0, 1.0, 1.0, false);
    box2d.destroy(a); box2d.destroy(b); box2d.destroy(edge);
  }
  box2d.destroy(staticDef);

  const balls = [];
  const ballDef = new b2BodyDef();
  ballDef.set_type(b2_dynamicBody);
  ballDef.set_bullet(true);
  ballDef.set_linearDamping(1.1);
  ballDef.set_angularDamping(0.01);
  const circle = new b2CircleShape();
  circle.set_m_radius(BALL_RADIUS);
  for (let i = 0; i < 16; ++i) {
    const [x, y] = i === 0 ? [cueX, cueY] : RACK[i];
    ballDef.get_position().Set(x / PX, y / PX);
    const body = world.CreateBody(ballDef);
    fixture(body, circle, 0.06, 1.0, 101.0, false);
    balls.push({ body, onTable: true });
  }
  box2d.destroy(circle);
  box2d.destroy(ballDef);
  return { world, balls, rail: 0 };
}

// The game's strike: local x against the shot, local y to its right.
function strike(table, s) {
  const cue = table.balls[0].body;
  const ix = s.forceX * 25 / PX;
  const iy = s.forceY * 25 / PX;
  const a = Math.atan2(-iy, ix) * 57.29578;
  cue.SetTransform(cue.GetPosition(), Math.abs(180 - a) * 0.017453292);
  const local = new b2Vec2(s.vert / PX, s.side / PX);
  const point = cue.GetWorldPoint(local);
  const impulse = new b2Vec2(ix, iy);
  cue.ApplyLinearImpulse(impulse, point, true);
  box2d.destroy(local); box2d.destroy(impulse);
}

const zero = new b2Vec2(0, 0);
const spot = new b2Vec2(0, 0);

// Steps until every ball on the table is slower than the stop speed.
function runShot(table) {
  let steps = 0;
  for (;;) {
    table.world.Step(STEP, 120, 120);
    ++steps;
    let moving = false;
    for (const ball of table.balls) {
      if (!ball.onTable) continue;
      const p = ball.body.GetPosition();
      const px = p.get_x(), py = p.get_y();
      for (const [x, y] of POCKETS) {
        const dx = px - x / PX, dy = py - y / PX;
        if (dx * dx + dy * dy < POCKET_RADIUS * POCKET_RADIUS) {
          ball.onTable = false;
          spot.Set(21.625 / PX, (1040.625 + 33.25 * table.rail++) / PX);
          ball.body.SetTransform(spot, 0);
          ball.body.SetLinearVelocity(zero);
          ball.body.SetAngularVelocity(0);
          break;
        }
      }
      if (!ball.onTable) continue;
      const v = ball.body.GetLinearVelocity();
      if (Math.hypot(v.get_x(), v.get_y()) > STOP_SPEED) moving = true;
      else {
        ball.body.SetLinearVelocity(zero);
        ball.body.SetAngularVelocity(0);
      }
    }
    if (!moving || steps >= MAX_STEPS) return steps;
  }
}

function runSet(name, shots, reps) {
  let steps = 0, seconds = 0, stepsOneRep = 0;
  for (let rep = 0; rep < reps; ++rep) {
    for (const s of shots) {
      const table = makeTable(s.cueX, s.cueY);
      const start = process.hrtime.bigint();
      strike(table, s);
      const n = runShot(table);
      seconds += Number(process.hrtime.bigint() - start) / 1e9;
      box2d.destroy(table.world);
      steps += n;
      if (rep === 0) stepsOneRep += n;
    }
  }
  return { name, shots: shots.length, reps, totalSteps: stepsOneRep, stepsPerSecond: steps / seconds };
}

const opts = args(process.argv.slice(2));
const shots = JSON.parse(readFileSync(opts.shots, 'utf8')).shots;
const cue = { cueX: 240, cueY: 220, side: 0, vert: 0 };
const nine = [RACK[9][0] - 240, RACK[9][1] - 220];
const len = Math.hypot(nine[0], nine[1]);
const result = {
  engine: `box2d-wasm (Box2D 2.4.1, ${simd ? 'SIMD' : 'plain'} build), node ${process.version}`,
  shotFile: opts.shots,
  sets: [
    runSet('shots', shots, opts.reps),
    runSet('break_straight', [{ ...cue, forceX: 0, forceY: 100 }], opts.reps),
    runSet('break_at_nine', [{ ...cue, forceX: 60 * nine[0] / len, forceY: 60 * nine[1] / len }], opts.reps),
  ],
};
if (opts.sim) {
  const native = JSON.parse(execFileSync(opts.sim, ['bench', '--shots', opts.shots, '--reps', String(opts.reps)],
    { encoding: 'utf8' }));
  result.native = native.sets.map((set) => {
    const wasm = result.sets.find((w) => w.name === set.name);
    return { name: set.name, totalSteps: set.totalSteps, stepsPerSecond: set.stepsPerSecond,
      timesWasm: wasm ? set.stepsPerSecond / wasm.stepsPerSecond : null };
  });
}
console.log(JSON.stringify(result, null, 2));
