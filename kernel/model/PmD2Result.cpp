// Crossing-interval lists: bubble passes that sort and merge in one go.
#include "kernel/model/PmD2Result.h"

#include "kernel/evalcore/PmCurveSubdivide.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Axis 1 sorts and merges by y, axis 0 by x.
template <int Axis> double lo(const Pm_d2_result_type1* n)
{
    return Axis == 1 ? n->ymin : n->xmin;
}
template <int Axis> double hi(const Pm_d2_result_type1* n)
{
    return Axis == 1 ? n->ymax : n->xmax;
}

template <int Axis> Pm_d2_result_type1* sortMerge(Pm_d2_result_type1* head)
{
    if (head == nullptr || head->next == nullptr)
        return head;
    bool changed = true;
    while (changed) {
        changed = false;
        Pm_d2_result_type1** link = &head; // the pointer that holds `node`
        while (*link != nullptr && (*link)->next != nullptr) {
            Pm_d2_result_type1* node = *link;
            Pm_d2_result_type1* next = node->next;
            if (hi<Axis>(next) < lo<Axis>(node)) {
                // next lies wholly before node: swap them and keep comparing node.
                node->next = next->next;
                next->next = node;
                *link = next;
                link = &next->next;
                changed = true;
            } else if (hi<Axis>(node) >= lo<Axis>(next)) {
                node->xmin = std::min(node->xmin, next->xmin);
                node->ymin = std::min(node->ymin, next->ymin);
                node->xmax = std::max(node->xmax, next->xmax);
                node->ymax = std::max(node->ymax, next->ymax);
                node->next = next->next;
                std::free(next);
                changed = true;
            } else {
                link = &node->next;
            }
        }
    }
    return head;
}

} // namespace

Pm_d2_result_type1* d2_result__sort_merge_vertical(Pm_d2_result_type1* list)
{
    return sortMerge<1>(list);
}

Pm_d2_result_type1* d2_result__sort_merge_horizon(Pm_d2_result_type1* list)
{
    return sortMerge<0>(list);
}

Pm_d2_result_type1* d2_result__clip_to_box(const Pm_d2_result_type1* list, const Pm_d2_result_type1* box)
{
    Pm_d2_result_type1* head = nullptr;
    Pm_d2_result_type1** tail = &head;
    for (const Pm_d2_result_type1* n = list; n != nullptr; n = n->next) {
        if (n->xmax < box->xmin || n->xmin > box->xmax || n->ymax < box->ymin || n->ymin > box->ymax)
            continue;
        auto* c = static_cast<Pm_d2_result_type1*>(std::malloc(sizeof(Pm_d2_result_type1)));
        if (c == nullptr)
            return head;
        c->next = nullptr;
        c->xmin = std::max(n->xmin, box->xmin);
        c->ymin = std::max(n->ymin, box->ymin);
        c->xmax = std::min(n->xmax, box->xmax);
        c->ymax = std::min(n->ymax, box->ymax);
        *tail = c;
        tail = &c->next;
    }
    return head;
}

void node_list__free(Pm_d2_result_type1* list)
{
    while (list != nullptr) {
        Pm_d2_result_type1* next = list->next;
        std::free(list);
        list = next;
    }
}

Pm_d2_result_type1* d2_result__from_crossings(PmCrossingNode* nodes)
{
    Pm_d2_result_type1* head = nullptr;
    Pm_d2_result_type1** tail = &head;
    while (nodes != nullptr) {
        PmCrossingNode* next = nodes->next;
        auto* c = static_cast<Pm_d2_result_type1*>(std::malloc(sizeof(Pm_d2_result_type1)));
        if (c != nullptr) {
            c->next = nullptr;
            c->xmin = nodes->box[0];
            c->ymin = nodes->box[1];
            c->xmax = nodes->box[2];
            c->ymax = nodes->box[3];
            *tail = c;
            tail = &c->next;
        }
        std::free(nodes);
        nodes = next;
    }
    return head;
}
