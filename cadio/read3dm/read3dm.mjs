// read3dm: the 3DM reader of the CAD import program.
//
//   node read3dm.mjs <3dm file> <output file>
//
// Reads the meshes and the B-rep faces of a 3DM file, in file order, and writes them as a
// little-endian stream of surfaces in millimetres:
//
//   "3DMT", uint32 version 2, uint32 surface count, then per surface uint32 kind and
//   kind 0, triangles: uint32 triangle count, per triangle 9 float64 (three points x, y, z);
//   kind 1, a face the import tessellates: its NURBS surface, then uint32 loop count and per
//     loop (the outer one first) uint32 curve count and its NURBS curves, head to tail in
//     model space. A NURBS surface is uint32 degree u, degree v, count u, count v, then
//     float64 count u + degree u - 1 knots u, count v + degree v - 1 knots v and count u x
//     count v points (x, y, z, weight; point (i, j) at j count u + i). A NURBS curve is uint32
//     degree, count, float64 count + degree - 1 knots and count points (x, y, z, weight).
//
// Mesh objects give one surface of their faces (a quad as two triangles). Brep and extrusion
// objects give one surface of the render meshes stored with their faces, and each face stored
// without one is a face record: its surface and its loops of the edges it runs along (the trims'
// parameter-space curves are not at hand here), which the import trims and tessellates at its
// tolerance.
//
// Blocks: the objects of a block definition are not placed on their own; each block reference
// is one surface of its definition's meshes placed by the reference's transform, references
// inside the definition placed within it. A block that holds itself, and blocks nested deeper
// than kMaxNesting, are left out with a console line.
//
// Coordinates are scaled from the file's model unit to millimetres; a file without a unit, or in
// a custom unit (whose size the library does not give), keeps its numbers.
//
// Exit codes: 0 written, 2 the input is no readable 3DM file, 1 any other failure.
import rhino3dm from 'rhino3dm';
import { closeSync, openSync, readFileSync, writeSync } from 'node:fs';
import { endianness } from 'node:os';

const kExitNotThreeDm = 2;
const kExitFailed = 1;

const kStreamVersion = 2;
const kKindTriangles = 0;
const kKindFace = 1;

// Blocks placed inside blocks deeper than this are left out.
const kMaxNesting = 64;
// The most triangles a model holds.
const kMaxTriangles = 2147483647;

// Millimetres in one unit of each model unit system.
const kMillimetresPerUnit = {
    Angstroms: 1e-7,
    Nanometers: 1e-6,
    Microns: 1e-3,
    Millimeters: 1,
    Centimeters: 10,
    Decimeters: 100,
    Meters: 1e3,
    Dekameters: 1e4,
    Hectometers: 1e5,
    Kilometers: 1e6,
    Megameters: 1e9,
    Gigameters: 1e12,
    Microinches: 25.4e-6,
    Mils: 25.4e-3,
    Inches: 25.4,
    Feet: 304.8,
    Yards: 914.4,
    Miles: 1609344,
    PrinterPoints: 25.4 / 72,
    PrinterPicas: 25.4 / 6,
    NauticalMiles: 1852000,
    AstronomicalUnits: 1.495978707e14,
    LightYears: 9.4607304725808e18,
    Parsecs: 3.08567758149137e19,
};

function usage() {
    console.error('usage: node read3dm.mjs <3dm file> <output file>');
    process.exit(kExitFailed);
}

// Collects the triangles of one object as float64 coordinates, 9 per triangle, in one growing
// array, so that a large mesh costs its numbers and not an object per triangle.
class Triangles {
    constructor() {
        this.values = new Float64Array(9 * 64);
        this.count = 0;
    }
    push(a, b, c) {
        this.reserve(1);
        this.values.set(a, 9 * this.count);
        this.values.set(b, 9 * this.count + 3);
        this.values.set(c, 9 * this.count + 6);
        ++this.count;
    }
    // Appends the triangles of `other` with each point placed by the 4 x 4 row-major `matrix`
    // (a projective one divides by the point's weight); the number of triangles left out
    // because a point is placed at no finite place.
    // `other` may be this list itself, whose triangles are then placed where they lie.
    appendPlaced(other, matrix) {
        const count = other.count;
        if (other === this)
            this.count = 0;
        else
            this.reserve(count);
        const from = other.values;
        const to = this.values;
        const [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15] = matrix;
        let dropped = 0;
        for (let t = 0; t < count; ++t) {
            const at = 9 * this.count;
            let finite = true;
            for (let v = 0; v < 9; v += 3) {
                const x = from[9 * t + v], y = from[9 * t + v + 1], z = from[9 * t + v + 2];
                const w = m12 * x + m13 * y + m14 * z + m15;
                const px = (m0 * x + m1 * y + m2 * z + m3) / w;
                const py = (m4 * x + m5 * y + m6 * z + m7) / w;
                const pz = (m8 * x + m9 * y + m10 * z + m11) / w;
                to[at + v] = px;
                to[at + v + 1] = py;
                to[at + v + 2] = pz;
                finite = finite && Number.isFinite(px) && Number.isFinite(py) && Number.isFinite(pz);
            }
            if (finite)
                ++this.count;
            else
                ++dropped;
        }
        return dropped;
    }
    reserve(more) {
        if (9 * (this.count + more) <= this.values.length)
            return;
        let length = this.values.length * 2;
        while (9 * (this.count + more) > length)
            length *= 2;
        const larger = new Float64Array(length);
        larger.set(this.values);
        this.values = larger;
    }
    bytes() {
        return Buffer.from(this.values.buffer, 0, 72 * this.count);
    }
}

function addMeshTriangles(mesh, into) {
    const vertices = mesh.vertices();
    const faces = mesh.faces();
    for (let f = 0; f < faces.count; ++f) {
        const [a, b, c, d] = faces.get(f);
        // A face whose corners name no vertex is broken: it is dropped alone.
        if ([a, b, c, d].some((i) => !Number.isInteger(i) || i < 0 || i >= vertices.count))
            continue;
        const pa = vertices.get(a), pb = vertices.get(b), pc = vertices.get(c);
        into.push(pa, pb, pc);
        if (c !== d)
            into.push(pa, pc, vertices.get(d));
    }
}

// The unweighted points of a NURBS point list read by `get` (which gives x w, y w, z w, w) into
// `into` from `at` on; false when a weight is not positive or a point not finite.
function putPoints(get, count, into, at) {
    for (let i = 0; i < count; ++i) {
        const [x, y, z, w] = get(i);
        const point = [x / w, y / w, z / w, w];
        if (!(w > 0) || !point.every(Number.isFinite))
            return false;
        into.set(point, at + 4 * i);
    }
    return true;
}

function nurbsCurveOf(curve) {
    const knots = curve.knots().toList();
    const count = curve.points().count;
    const points = new Float64Array(4 * count);
    if (!putPoints((i) => curve.points().get(i), count, points, 0))
        return null;
    return { degree: curve.degree, count, knots: Float64Array.from(knots), points };
}

// The record of a face without a mesh, or null when its surface or an edge gives no NURBS form.
function faceRecord(rhino, brep, face) {
    const surface = face.toNurbsSurface();
    if (!surface)
        return null;
    const list = surface.points();
    const countU = list.countU, countV = list.countV;
    const points = new Float64Array(4 * countU * countV);
    if (!putPoints((k) => list.get(k % countU, Math.floor(k / countU)), countU * countV, points, 0))
        return null;
    const record = {
        degreeU: surface.degree(0), degreeV: surface.degree(1), countU, countV,
        knotsU: Float64Array.from(surface.knotsU().toList()), knotsV: Float64Array.from(surface.knotsV().toList()),
        points, loops: [],
    };
    const loops = face.loops;
    const ordered = [];
    for (let l = 0; l < loops.count; ++l) {
        const loop = loops.get(l);
        if (loop.loopType === rhino.BrepLoopType.Outer)
            ordered.unshift(loop);
        else if (loop.loopType === rhino.BrepLoopType.Inner)
            ordered.push(loop);
    }
    for (const loop of ordered) {
        const curves = [];
        const trims = loop.trims;
        for (let t = 0; t < trims.count; ++t) {
            const trim = trims.get(t);
            // A trim along a collapsed edge (a pole) has no edge: it is a point in model space.
            if (trim.edgeIndex < 0)
                continue;
            const curve = brep.edges().get(trim.edgeIndex).toNurbsCurve();
            if (!curve)
                return null;
            if (trim.isReversed)
                curve.reverse();
            const nurbs = nurbsCurveOf(curve);
            if (!nurbs)
                return null;
            curves.push(nurbs);
        }
        if (curves.length > 0)
            record.loops.push(curves);
    }
    return record;
}

// The triangles of one object's own geometry, the records of its faces without a mesh, and
// how many of those give no record.
function meshOf(rhino, geometry, type) {
    const triangles = new Triangles();
    const faces = [];
    let missing = 0;
    const addBrep = (brep) => {
        const list = brep.faces();
        for (let f = 0; f < list.count; ++f) {
            const face = list.get(f);
            const mesh = face.getMesh(rhino.MeshType.Any);
            if (mesh) {
                addMeshTriangles(mesh, triangles);
                continue;
            }
            const record = faceRecord(rhino, brep, face);
            if (record)
                faces.push(record);
            else
                ++missing;
        }
    };
    if (type === rhino.ObjectType.Mesh) {
        addMeshTriangles(geometry, triangles);
    } else if (type === rhino.ObjectType.Brep) {
        addBrep(geometry);
    } else if (type === rhino.ObjectType.Extrusion) {
        const mesh = geometry.getMesh(rhino.MeshType.Any);
        const brep = mesh ? null : geometry.toBrep(true);
        if (mesh)
            addMeshTriangles(mesh, triangles);
        else if (brep)
            addBrep(brep);
        else
            missing = 1;
    }
    return { triangles, faces, missing };
}

// The face record placed by the 4 x 4 row-major `matrix`, or null when the matrix is
// projective (a NURBS point placed so would need a new weight) or places a point at no finite
// place.
function placedFace(face, matrix) {
    if (matrix[12] !== 0 || matrix[13] !== 0 || matrix[14] !== 0 || matrix[15] !== 1)
        return null;
    const place = (points) => {
        const out = Float64Array.from(points);
        for (let at = 0; at < out.length; at += 4) {
            const x = points[at], y = points[at + 1], z = points[at + 2];
            for (let r = 0; r < 3; ++r)
                out[at + r] = matrix[4 * r] * x + matrix[4 * r + 1] * y + matrix[4 * r + 2] * z + matrix[4 * r + 3];
        }
        return out.every(Number.isFinite) ? out : null;
    };
    const points = place(face.points);
    const loops = face.loops.map((curves) => curves.map((curve) => ({ ...curve, points: place(curve.points) })));
    if (!points || loops.some((curves) => curves.some((curve) => !curve.points)))
        return null;
    return { ...face, points, loops };
}

// Appends the face records placed by `matrix` to `into`; false when some could not be placed
// (those are left out).
function placeFaces(faces, matrix, into) {
    let all = true;
    for (const face of faces) {
        const placed = placedFace(face, matrix);
        if (placed)
            into.push(placed);
        all = all && placed !== null;
    }
    return all;
}

// Transforms are 4 x 4 row-major arrays of 16 numbers.
function scaling(factor) {
    return [factor, 0, 0, 0, 0, factor, 0, 0, 0, 0, factor, 0, 0, 0, 0, 1];
}

function matrixOf(xform) {
    return [xform.m00, xform.m01, xform.m02, xform.m03, xform.m10, xform.m11, xform.m12, xform.m13,
            xform.m20, xform.m21, xform.m22, xform.m23, xform.m30, xform.m31, xform.m32, xform.m33];
}

function multiply(a, b) {
    const product = new Array(16).fill(0);
    for (let row = 0; row < 4; ++row) {
        for (let column = 0; column < 4; ++column) {
            for (let k = 0; k < 4; ++k)
                product[4 * row + column] += a[4 * row + k] * b[4 * k + column];
        }
    }
    return product;
}

function objectName(index, typeName, attributes) {
    const name = attributes && attributes.name ? ` "${attributes.name}"` : '';
    return `3DM object ${index + 1} (${typeName}${name})`;
}

function typeNameOf(rhino, type) {
    for (const [key, value] of Object.entries(rhino.ObjectType)) {
        if (value === type)
            return key;
    }
    return 'unknown';
}

// Millimetres per unit of the file's model unit system; 1 when it has none or a custom one.
function unitScale(rhino, file) {
    const system = file.settings().modelUnitSystem;
    for (const [name, millimetres] of Object.entries(kMillimetresPerUnit)) {
        if (rhino.UnitSystem[name] === system)
            return millimetres;
    }
    if (system === rhino.UnitSystem.CustomUnits)
        console.log('3DM file in a custom unit of unknown size: its coordinates are taken as millimetres');
    return 1;
}

// The objects of a file and its block definitions, looked up by id as references are placed.
class Model {
    constructor(rhino, file) {
        this.rhino = rhino;
        this.objects = file.objects();
        this.indexById = new Map();
        this.definitions = new Map();
        this.meshes = new Map(); // member index -> what member() read of it
        this.counts = new Map(); // definition id -> triangles placed by one reference
        this.total = 0;
        const definitions = file.instanceDefinitions();
        for (let d = 0; d < definitions.count; ++d) {
            const definition = definitions.get(d);
            this.definitions.set(definition.id.toLowerCase(),
                                 Array.from(definition.getObjectIds(), (id) => String(id).toLowerCase()));
        }
    }

    noteObject(index, attributes) {
        this.indexById.set(String(attributes.id).toLowerCase(), index);
    }

    // A member object of a definition: the definition it refers to and its transform, or its own
    // mesh; read once however often it is placed.
    member(index) {
        let found = this.meshes.get(index);
        if (found)
            return found;
        const geometry = this.objects.get(index).geometry();
        const type = geometry ? geometry.objectType : this.rhino.ObjectType.None;
        if (type === this.rhino.ObjectType.InstanceReference)
            found = { reference: String(geometry.parentIdefId).toLowerCase(), matrix: matrixOf(geometry.xform) };
        else
            found = meshOf(this.rhino, geometry, type);
        this.meshes.set(index, found);
        return found;
    }

    membersOf(id) {
        const members = [];
        for (const memberId of this.definitions.get(id)) {
            const index = this.indexById.get(memberId);
            if (index !== undefined)
                members.push(this.member(index));
        }
        return members;
    }

    // Triangles one reference to definition `id` places, with blocks that hold themselves
    // counting nothing; memoised, so that blocks placed within each other cost their number.
    count(id, open = new Set()) {
        if (this.counts.has(id))
            return this.counts.get(id);
        if (!this.definitions.has(id) || open.has(id))
            return 0;
        open.add(id);
        let sum = 0;
        for (const member of this.membersOf(id)) {
            sum += member.reference !== undefined ? this.count(member.reference, open)
                                                  : member.triangles.count + member.faces.length;
        }
        open.delete(id);
        this.counts.set(id, sum);
        return sum;
    }

    // Adds the meshes of definition `id` placed by `matrix` to `into` and its face records to
    // `faces`; what is left out goes into `problems`.
    place(id, matrix, into, faces, problems, open = []) {
        if (!this.definitions.has(id)) {
            problems.add('refers to a block definition the file does not hold');
            return;
        }
        if (open.includes(id)) {
            problems.add('a block that holds itself is left out');
            return;
        }
        if (open.length >= kMaxNesting) {
            problems.add(`blocks nested deeper than ${kMaxNesting} levels are left out`);
            return;
        }
        if (this.count(id) === 0)
            return;
        open.push(id);
        for (const member of this.membersOf(id)) {
            if (member.reference !== undefined) {
                this.place(member.reference, multiply(matrix, member.matrix), into, faces, problems, open);
                continue;
            }
            this.take(member.triangles.count);
            if (into.appendPlaced(member.triangles, matrix) > 0)
                problems.add('triangles placed at no finite point are left out');
            if (!placeFaces(member.faces, matrix, faces))
                problems.add('faces placed by a projective transform or at no finite point are left out');
            if (member.missing > 0)
                problems.add('faces without a mesh or a NURBS form are skipped');
        }
        open.pop();
    }

    // Counts `triangles` more into the model; throws when it would hold more than it can.
    take(triangles) {
        this.total += triangles;
        if (this.total > kMaxTriangles)
            throw new Error('the file places more triangles than a model can hold');
    }
}

// Writes all of `bytes`: one write takes less than 2 GiB, and may write less than it is given.
function writeAll(descriptor, bytes) {
    const kMaxWrite = 1 << 30;
    for (let at = 0; at < bytes.length;)
        at += writeSync(descriptor, bytes, at, Math.min(kMaxWrite, bytes.length - at));
}

async function main() {
    const [input, output] = process.argv.slice(2);
    if (!input || !output || process.argv.length !== 4)
        usage();
    // The coordinates go out as the machine stores them, which must be little-endian.
    if (endianness() !== 'LE') {
        console.error('read3dm: this machine is not little-endian');
        process.exit(kExitFailed);
    }
    const rhino = await rhino3dm();
    let bytes;
    try {
        bytes = readFileSync(input);
    } catch (error) {
        console.error(`cannot read ${input}: ${error.message}`);
        process.exit(kExitFailed);
    }
    const file = rhino.File3dm.fromByteArray(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.length));
    if (!file) {
        console.error(`${input} is not a 3DM file`);
        process.exit(kExitNotThreeDm);
    }

    const model = new Model(rhino, file);
    const objects = model.objects;
    const placed = []; // indices of the objects placed on their own
    for (let i = 0; i < objects.count; ++i) {
        const attributes = objects.get(i).attributes();
        model.noteObject(i, attributes);
        // Block definition members appear through the references to their definition.
        if (!attributes.isInstanceDefinitionObject)
            placed.push(i);
    }

    const toMillimetres = scaling(unitScale(rhino, file));
    const surfaces = [];
    for (const i of placed) {
        const object = objects.get(i);
        const geometry = object.geometry();
        const type = geometry ? geometry.objectType : rhino.ObjectType.None;
        const name = objectName(i, typeNameOf(rhino, type), object.attributes());
        let triangles = new Triangles();
        let faces = [];
        const problems = new Set();
        if (type === rhino.ObjectType.InstanceReference) {
            const matrix = multiply(toMillimetres, matrixOf(geometry.xform));
            model.place(String(geometry.parentIdefId).toLowerCase(), matrix, triangles, faces, problems);
        } else {
            const own = meshOf(rhino, geometry, type);
            model.take(own.triangles.count);
            triangles = own.triangles;
            if (triangles.appendPlaced(triangles, toMillimetres) > 0)
                problems.add('triangles at no finite point are left out');
            if (!placeFaces(own.faces, toMillimetres, faces))
                problems.add('faces at no finite point are left out');
            if (own.missing > 0)
                problems.add(`${own.missing} faces without a mesh or a NURBS form are skipped`);
        }
        for (const problem of problems)
            console.log(`${name}: ${problem}`);
        if (triangles.count === 0 && faces.length === 0) {
            console.log(`${name} has no mesh: skipped`);
            continue;
        }
        if (triangles.count > 0)
            surfaces.push(triangles);
        surfaces.push(...faces);
    }

    const header = Buffer.alloc(12);
    header.write('3DMT', 0, 'latin1');
    header.writeUInt32LE(kStreamVersion, 4);
    header.writeUInt32LE(surfaces.length, 8);
    const descriptor = openSync(output, 'w');
    writeAll(descriptor, header);
    const words = (...values) => {
        const bytes = Buffer.alloc(4 * values.length);
        values.forEach((v, i) => bytes.writeUInt32LE(v, 4 * i));
        writeAll(descriptor, bytes);
    };
    const doubles = (array) => writeAll(descriptor, Buffer.from(array.buffer, array.byteOffset, array.byteLength));
    for (const surface of surfaces) {
        if (surface instanceof Triangles) {
            words(kKindTriangles, surface.count);
            writeAll(descriptor, surface.bytes());
            continue;
        }
        words(kKindFace, surface.degreeU, surface.degreeV, surface.countU, surface.countV);
        doubles(surface.knotsU);
        doubles(surface.knotsV);
        doubles(surface.points);
        words(surface.loops.length);
        for (const curves of surface.loops) {
            words(curves.length);
            for (const curve of curves) {
                words(curve.degree, curve.count);
                doubles(curve.knots);
                doubles(curve.points);
            }
        }
    }
    closeSync(descriptor);
}

main().catch((error) => {
    console.error(`read3dm: ${error && error.message ? error.message : error}`);
    process.exit(kExitFailed);
});
