// Writes the 3DM fixtures of the 3DM conversion tests with rhino3dm:
//
//   node make3dm.mjs <rhino3dm module file> <folder>
//
// quad.3dm           one mesh of one quad 10 x 10 at z = 0
// small-quad.3dm     one mesh of one quad 2 x 2
// two-meshes.3dm     a mesh of one triangle at z = 1, then a mesh of one quad at z = 2
// sphere-and-mesh.3dm a sphere Brep without a render mesh, then the quad at z = 3
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modulePath, folder] = process.argv.slice(2);
const rhino = await (await import(pathToFileURL(modulePath).href)).default();

function mesh(points) {
    const m = new rhino.Mesh();
    for (const [x, y, z] of points)
        m.vertices().add(x, y, z);
    if (points.length === 4)
        m.faces().addQuadFace(0, 1, 2, 3);
    else
        m.faces().addTriFace(0, 1, 2);
    return m;
}

const square = (size, z) => [[0, 0, z], [size, 0, z], [size, size, z], [0, size, z]];

function write(name, geometries) {
    const file = new rhino.File3dm();
    for (const g of geometries)
        file.objects().add(g, null);
    writeFileSync(join(folder, name), file.toByteArray());
}

write('quad.3dm', [mesh(square(10, 0))]);
write('small-quad.3dm', [mesh(square(2, 0))]);
write('two-meshes.3dm', [mesh([[0, 0, 1], [10, 0, 1], [0, 10, 1]]), mesh(square(10, 2))]);
write('sphere-and-mesh.3dm', [new rhino.Sphere([0, 0, 0], 5).toBrep(), mesh(square(10, 3))]);
