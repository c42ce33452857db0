// Writes the 3DM fixtures of the 3DM conversion tests with rhino3dm:
//
//   node make3dm.mjs <rhino3dm module file> <folder>
//
// quad.3dm           one mesh of one quad 10 x 10 at z = 0
// small-quad.3dm     one mesh of one quad 2 x 2
// two-meshes.3dm     a mesh of one triangle at z = 1, then a mesh of one quad at z = 2
// sphere-and-mesh.3dm a sphere Brep without a render mesh, then the quad at z = 3
// blocks.3dm         block "inner" (the quad 10 x 10 at z = 0) placed at x = 20 in block "outer"
//                    with a triangle; the quad at z = 5, then "outer" moved up 100, then "outer"
//                    turned a quarter about z and moved up 200
// odd-blocks.3dm     the quad in a block inside 69 more blocks, placed once; the quad's block
//                    placed by an unset transform; then the quad at z = 3
// breps.3dm         Breps without render meshes, as rhino3dm writes them: a cylinder of radius 5
//                    and height 10 with its caps, a sphere of radius 5, a box 30 x 20 x 8, an
//                    extrusion of a circle of radius 3 by 4 with its caps, a whole torus of radii
//                    20 and 6 about z, then block "can" (the cylinder) placed 100 up
// metres.3dm, inches.3dm, no-unit.3dm, custom-unit.3dm
//                    in that unit: the unit quad with its first corner at (1, 2, 3), then a block
//                    of it placed 1 unit along x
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

function write(name, geometries, file = new rhino.File3dm()) {
    for (const g of geometries)
        file.objects().add(g, null);
    writeFileSync(join(folder, name), file.toByteArray());
}

// Adds a block of `geometries` to `file`; its id.
function block(file, name, geometries) {
    const attributes = geometries.map(() => new rhino.ObjectAttributes());
    const index = file.instanceDefinitions().add(name, '', '', '', [0, 0, 0], geometries, attributes);
    return file.instanceDefinitions().get(index).id;
}

const reference = (id, xform) => new rhino.InstanceReference(id, xform);
const moved = (x, y, z) => rhino.Transform.translationXYZ(x, y, z);

write('quad.3dm', [mesh(square(10, 0))]);
write('small-quad.3dm', [mesh(square(2, 0))]);
write('two-meshes.3dm', [mesh([[0, 0, 1], [10, 0, 1], [0, 10, 1]]), mesh(square(10, 2))]);
write('sphere-and-mesh.3dm', [new rhino.Sphere([0, 0, 0], 5).toBrep(), mesh(square(10, 3))]);

{
    const file = new rhino.File3dm();
    file.objects().add(mesh(square(10, 5)), null);
    const inner = block(file, 'inner', [mesh(square(10, 0))]);
    const outer = block(file, 'outer', [reference(inner, moved(20, 0, 0)), mesh([[0, 0, 0], [10, 0, 0], [0, 10, 0]])]);
    const turned = rhino.Transform.multiply(moved(0, 0, 200), rhino.Transform.rotationVectors([1, 0, 0], [0, 1, 0], [0, 0, 0]));
    file.objects().addInstanceObject(reference(outer, moved(0, 0, 100)), null);
    file.objects().addInstanceObject(reference(outer, turned), null);
    write('blocks.3dm', [], file);
}
{
    const file = new rhino.File3dm();
    const bottom = block(file, 'level 0', [mesh(square(10, 0))]);
    let id = bottom;
    for (let level = 1; level < 70; ++level)
        id = block(file, `level ${level}`, [reference(id, rhino.Transform.identity())]);
    file.objects().addInstanceObject(reference(id, rhino.Transform.identity()), null);
    file.objects().addInstanceObject(reference(bottom, rhino.Transform.unset()), null);
    write('odd-blocks.3dm', [mesh(square(10, 3))], file);
}
{
    const file = new rhino.File3dm();
    file.settings().modelUnitSystem = rhino.UnitSystem.Millimeters;
    const cylinder = () => new rhino.Cylinder(new rhino.Circle(5), 10).toBrep(true, true);
    const tube = new rhino.Circle(6).toNurbsCurve();
    tube.transform(rhino.Transform.rotation(Math.PI / 2, [1, 0, 0], [0, 0, 0]));
    tube.transform(moved(20, 0, 0));
    const torus = rhino.RevSurface.create(tube, new rhino.Line([0, 0, 0], [0, 0, 1]), 0, 2 * Math.PI);
    const breps = [cylinder(), new rhino.Sphere([0, 0, 0], 5).toBrep(),
                   rhino.Brep.createFromBoundingBox(new rhino.BoundingBox([0, 0, 0], [30, 20, 8])),
                   rhino.Extrusion.create(new rhino.Circle(3).toNurbsCurve(), 4, true),
                   rhino.Brep.createFromRevSurface(torus, false, false)];
    for (const brep of breps)
        file.objects().add(brep, null);
    file.objects().addInstanceObject(reference(block(file, 'can', [cylinder()]), moved(0, 0, 100)), null);
    write('breps.3dm', [], file);
}
for (const [name, unit] of [['metres.3dm', 'Meters'], ['inches.3dm', 'Inches'], ['no-unit.3dm', 'None'],
                            ['custom-unit.3dm', 'CustomUnits']]) {
    const file = new rhino.File3dm();
    file.settings().modelUnitSystem = rhino.UnitSystem[unit];
    const unitQuad = () => mesh([[1, 2, 3], [2, 2, 3], [2, 3, 3], [1, 3, 3]]);
    file.objects().add(unitQuad(), null);
    file.objects().addInstanceObject(reference(block(file, 'unit quad', [unitQuad()]), moved(1, 0, 0)), null);
    write(name, [], file);
}
