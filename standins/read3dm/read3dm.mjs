// read3dm: the 3DM reader of the CAD import program.
//
//   node read3dm.mjs <3dm file> <output file>
//
// Reads the meshes of a 3DM file, in file order, and writes them as a little-endian stream of
// triangle surfaces, one surface per object:
//
//   "3DMT", uint32 version 1, uint32 surface count,
//   per surface: uint32 triangle count, then per triangle 9 float64 (three points x, y, z).
//
// Mesh objects give their faces (a quad as two triangles); Brep and extrusion objects give the
// render meshes stored with them. An object without a mesh is named on the console and skipped:
// meshing of free-form surfaces is not available here.
//
// Exit codes: 0 written, 2 the input is no readable 3DM file, 1 any other failure.
import rhino3dm from 'rhino3dm';
import { closeSync, openSync, readFileSync, writeSync } from 'node:fs';
import { endianness } from 'node:os';

const kExitNotThreeDm = 2;
const kExitFailed = 1;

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
        if (9 * (this.count + 1) > this.values.length) {
            const larger = new Float64Array(this.values.length * 2);
            larger.set(this.values);
            this.values = larger;
        }
        this.values.set(a, 9 * this.count);
        this.values.set(b, 9 * this.count + 3);
        this.values.set(c, 9 * this.count + 6);
        ++this.count;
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

    const surfaces = [];
    const objects = file.objects();
    for (let i = 0; i < objects.count; ++i) {
        const object = objects.get(i);
        const geometry = object.geometry();
        const type = geometry ? geometry.objectType : rhino.ObjectType.None;
        const triangles = new Triangles();
        let missing = 0;
        if (type === rhino.ObjectType.Mesh) {
            addMeshTriangles(geometry, triangles);
        } else if (type === rhino.ObjectType.Brep) {
            const faces = geometry.faces();
            for (let f = 0; f < faces.count; ++f) {
                const mesh = faces.get(f).getMesh(rhino.MeshType.Any);
                if (mesh)
                    addMeshTriangles(mesh, triangles);
                else
                    ++missing;
            }
        } else if (type === rhino.ObjectType.Extrusion) {
            const mesh = geometry.getMesh(rhino.MeshType.Any);
            if (mesh)
                addMeshTriangles(mesh, triangles);
            else
                missing = 1;
        }
        const name = objectName(i, typeNameOf(rhino, type), object.attributes());
        if (triangles.count === 0) {
            console.log(`${name} has no mesh: skipped`);
            continue;
        }
        if (missing > 0)
            console.log(`${name}: ${missing} faces without a mesh are skipped`);
        surfaces.push(triangles);
    }

    const header = Buffer.alloc(12);
    header.write('3DMT', 0, 'latin1');
    header.writeUInt32LE(1, 4);
    header.writeUInt32LE(surfaces.length, 8);
    const descriptor = openSync(output, 'w');
    writeSync(descriptor, header);
    for (const triangles of surfaces) {
        const count = Buffer.alloc(4);
        count.writeUInt32LE(triangles.count, 0);
        writeSync(descriptor, count);
        writeSync(descriptor, triangles.bytes());
    }
    closeSync(descriptor);
}

main().catch((error) => {
    console.error(`read3dm: ${error && error.message ? error.message : error}`);
    process.exit(kExitFailed);
});
