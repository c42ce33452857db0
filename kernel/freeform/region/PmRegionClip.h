// Cleaning of a region graph, hole nesting, point inclusion and clipping to grid cells: the
// steps between the trimming loops of a patch and the faces that are painted.
#pragma once

#include "kernel/freeform/region/PmRegion.h"

#include <vector>

/// The vertices of f's boundary in walk order (f on the left), each where its edge side
/// begins; empty for a face without edge.
std::vector<Vertex2d*> pm_region__boundary_vertices(Body2d* region, Loop2d* f);
/// Joins two edges meeting at a vertex with no other edge: drop and the vertex are freed.
void pm_region__merge_edges(Body2d* region, Edge2d* keep, Edge2d* drop);
/// Joins consecutive boundary edges of the face that are collinear within 1e-6 rad.
void pm_region__merge_face_collinear(Body2d* region, Loop2d* f);
void pm_region__merge_collinear_edges(Body2d* region);
/// Rebuilds the hole chains: every face of negative area hangs into the smallest face that
/// contains it.
void pm_region__nest_holes(Body2d* region);
/// The first outer face, else the face of largest positive area, else null.
Loop2d* pm_region__main_face(Body2d* region);
/// Clears every mark and marks the main face; returns it.
Loop2d* pm_region__first_face(Body2d* region);
/// Signed angle the face's boundary sweeps around p, exactly pi when p lies on it within x.
double pm_region__boundary_winding(Body2d* region, Loop2d* f, const double* p, double x);
/// 1 inside the face (its hole chain counted), -1 outside, 0 on the boundary within x.
int pm_region__point_in_face(Body2d* region, Loop2d* f, const double* p, double x);
/// The first answer other than -1 over the marked top-level faces; -1 when none.
int pm_region__point_in_marked(Body2d* region, const double* p, double x);
/// A new region of the marked faces' edges inside rect (u0, w0, u1, w1), closed by the sides,
/// cleaned, nested and marked (a face is marked when every loop round it has it on its left);
/// empty when the cell lies outside the material, null when the source has no faces. status
/// (optional) receives the first failure of the insertions.
Body2d* pm_region__clip_to_rect(Body2d* source, const double* rect, int* status = nullptr);
