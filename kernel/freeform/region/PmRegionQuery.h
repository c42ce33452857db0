// Copies, comparisons, boxes and free-square searches on region graphs, and the common part of
// two regions. Boxes are (u0, w0, u1, w1).
#pragma once

#include "kernel/freeform/region/PmRegion.h"

/// Number of live regions of the module.
int pm_region__count();
/// Box of f's boundary vertices: 1, or -1 for an outer face.
int pm_region__face_box(Body2d* r, Loop2d* f, double* box);
/// Union of the boxes of the marked top-level faces: 1, or -1 when there is none.
int pm_region__marked_box(Body2d* r, double* box);
/// 1 when a boundary edge of f has a part inside the box, else -1.
int pm_region__face_meets_box(Body2d* r, Loop2d* f, const double* box);
/// The same over f and its hole chain (outer faces skipped).
int pm_region__face_chain_meets_box(Body2d* r, Loop2d* f, const double* box);
/// 1 when any edge of r has a part inside the box, else -1.
int pm_region__box_meets_edges(Body2d* r, const double* box);
/// 0 when the box meets the chain's boundaries, else the side of its centre (1 in, -1 out).
int pm_region__box_in_face_chain(Body2d* r, Loop2d* f, const double* box, double x);
/// 0 when the box meets an edge of r, else the side of its centre in the marked faces.
int pm_region__box_in_marked(Body2d* r, const double* box, double x);
/// A cell inside f found by halving its box down to cells of size x: 1 with the cell, 0 when
/// only boundary cells were left, -1 when every cell was outside.
int pm_region__find_square(Body2d* r, Loop2d* f, double x, double* cell);
/// Where fB's boundary vertices lie against fA: 1 some inside and none outside, -1 none inside
/// and some outside, else 0.
int pm_region__face_vertices_side(Body2d* rA, Loop2d* fA, Body2d* rB, Loop2d* fB);
/// 1 when fB lies inside fA and fA outside fB, -1 the reverse, else 0.
int pm_region__compare_faces(Body2d* rA, Loop2d* fA, Body2d* rB, Loop2d* fB);
/// 1 when at both ends of every edge both wings are the same edge (simple loops), else -1.
int pm_region__is_simple_loops(Body2d* r);
/// 0 sound; 10 a kind other than face or outer face; 20 an edge record of another kind; 30 f
/// on neither side of its edge.
int pm_region__check_face(Loop2d* f);
/// Inserts the edges of f and its hole chain into dst, then cleans, nests and marks dst's
/// main face (the raw form only inserts).
void pm_region__copy_face_chain(Body2d* src, Loop2d* f, Body2d* dst);
void pm_region__copy_face_chain_raw(Body2d* src, Loop2d* f, Body2d* dst);
/// A new region of the marked top-level faces (cleaned, or raw).
Body2d* pm_region__copy_marked(Body2d* r);
Body2d* pm_region__copy_marked_raw(Body2d* r);
/// A new region: rA's marked faces with rB's marked edges added; a top-level face stays marked
/// only when it is at least x wide and x^2 in area and holds a cell inside both regions.
Body2d* pm_region__common_part(Body2d* rA, Body2d* rB, double x);

// Lookups on the graph.

/// The first edge (incident or not) crossing p-q, boxes grown by the tolerance: 1 with the
/// crossing, -1 when none.
int pm_region__find_edge_crossing_points(Body2d* r, const double* p, const double* q, double* x);
/// The first edge not incident to v whose interior holds v, with the foot; null when none.
Edge2d* pm_region__find_edge_through_vertex(Body2d* r, Vertex2d* v, double* foot);
/// The first vertex inside the segment p-q, with the foot; null when none.
Vertex2d* pm_region__find_vertex_on_points(Body2d* r, const double* p, const double* q, double* foot);
/// The boundary vertex of f nearest p (the first of equally near ones); null for no boundary.
Vertex2d* pm_region__nearest_face_vertex(Body2d* r, Loop2d* f, const double* p);
/// The vertex after v along f's boundary; with v null the first one.
Vertex2d* pm_region__next_face_vertex(Body2d* r, Vertex2d* v, Loop2d* f);
/// The next edge clockwise round v after e (v's edge when e is null).
Edge2d* pm_region__edge_around_vertex_cw(Edge2d* e, Vertex2d* v);
/// Turn at v from e1's far end to e2's far end, in [0, 2pi).
double pm_region__angle_at_vertex(Edge2d* e1, Edge2d* e2, Vertex2d* v);
/// Runs e the other way (ends, faces and wings exchanged).
void pm_region__reverse_edge(Edge2d* e);
/// A new outer face.
Loop2d* pm_region__new_outer_face(Body2d* r);
/// Splits e at p: the vertex already at p (newEdge null), or a new vertex at which e now ends
/// and a new edge (into newEdge) runs on to e's old end with e's faces and wings there.
Vertex2d* pm_region__split_edge_at(Body2d* r, Edge2d* e, const double* p, Edge2d** newEdge);
/// For every marked face of positive area that some edge has on its right: deletes the first
/// edge having it on the left, or having a face of negative area on the left.
void pm_region__drop_reversed_edges(Body2d* r);
/// Joins face a to face b by the first pair of their boundary vertices whose segment crosses
/// no edge and passes through no vertex: 1 joined, 0 no such pair.
int pm_region__bridge_faces(Body2d* r, Loop2d* a, Loop2d* b);
/// Bridges the main face to its holes one at a time until it has none, so that it becomes
/// one loop through all of them.
void pm_region__bridge_holes(Body2d* r);
