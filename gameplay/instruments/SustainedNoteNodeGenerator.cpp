#include "gameplay/instruments/SustainedNoteNodeGenerator.h"

void SustainedNoteNodeGenerator::Free(SustainedNoteNode* node) {
    // Iterative, last node first: a long trail never deepens the stack.
    while (node != nullptr) {
        SustainedNoteNode* last = node;
        SustainedNoteNode* beforeLast = nullptr;
        while (SustainedNoteNode* next = last->GetChildNode()) {
            beforeLast = last;
            last = next;
        }
        if (beforeLast != nullptr) {
            beforeLast->Reset();
            // beforeLast lost its link; its meshes go back with it later.
        }
        last->Reset();
        mPool.Release(last);
        if (last == node) {
            return;
        }
    }
}
