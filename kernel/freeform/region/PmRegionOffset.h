// Offsets of region faces: each boundary moved by a distance along its left normal (a
// counter-clockwise face shrinks for d > 0), corners turning away from the offset side rounded
// by chords that touch the circle of radius d round the corner, and the recursive generator of
// nested offset rings.
#pragma once

#include "kernel/freeform/region/PmRegion.h"

/// The first edge of r crossing the segment p-q: 1 with the crossing in x, -1 when none.
int pm_region__find_crossing_segment(Body2d* r, const double* p, const double* q, double* x);
/// The edge of r nearest p (the first of equally near ones) with its nearest point; null for a
/// region without edges.
Edge2d* pm_region__nearest_edge(Body2d* r, const double* p, double* foot);
/// Deletes the boundary edge of every face (outer faces excepted) whose area is below the
/// region tolerance in magnitude.
void pm_region__drop_tiny_faces(Body2d* r);
/// Frees r's child tree, then its sibling tree, then r.
void pm_region__free_tree(Body2d* r);
/// 1 when a boundary vertex of f (or of its holes) of rB lies in or on rA's first top-level
/// marked face, or one of their edges crosses an edge of rA; else -1.
int pm_region__chain_overlaps_main_face(Body2d* rA, Body2d* rB, Loop2d* f);

/// Inserts the offset of f's boundary by d into target; an outer face adds an outer face.
void pm_region__offset_boundary(Body2d* r, Loop2d* f, double d, Body2d* target);
/// The offset of f with its holes into target, cleaned, nested and marked (outer faces and
/// the faces of positive area whose holes fall out of them).
void pm_region__offset_face(Body2d* r, Loop2d* f, double d, Body2d* target);
/// `pm_region__offset_face` of every marked top-level face of positive area.
void pm_region__offset_marked(Body2d* r, double d, Body2d* target);
/// Nested rings below r, one level per offset by d, split where the material splits: 0; -1
/// when other is given and does not overlap r's first marked face.
int pm_region__offset_rings(Body2d* r, double d, double x, Body2d* other);
/// The largest chord angle of rounded corners (degrees) and its divisor of the chord count.
double& pm_region__offset_step_degrees();
double& pm_region__offset_step_scale();
