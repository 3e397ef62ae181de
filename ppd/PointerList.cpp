/*
 * Keeps untyped pointers in heap nodes linked between two embedded sentinels, mHead and mTail,
 * that are never erased. Every insertion goes through InsertBefore and every removal through the
 * single-iterator Erase, which keep mCount in step with the links. Copying appends the other
 * list's pointers in order, and emptying pops from the front until the count is zero.
 */
#include "ppd/PointerList.h"

#include <new>

PNode::~PNode() {
    mPrev = nullptr;
    mNext = nullptr;
}

PointerList::PointerList() {
    mHead.mNext = &mTail;
    mTail.mPrev = &mHead;
}

// Delegating to the default constructor links the sentinels before CopyFrom appends to them.
PointerList::PointerList(const PointerList& other) : PointerList() {
    CopyFrom(other);
}

PointerList& PointerList::operator=(const PointerList& other) {
    if (&other != this) {
        // The old nodes go first; the pointed-to data is not deleted.
        MakeEmpty();
        CopyFrom(other);
    }
    return *this;
}

PointerList::~PointerList() {
    MakeEmpty();
}

void PointerList::CopyFrom(const PointerList& other) {
    for (ConstPointerListItr it = other.Begin(); it != other.End(); ++it)
        PushBack(*it);
}

PointerListItr PointerList::InsertBefore(PointerListItr where, const void* data) {
    PNode* next = where.mNode;
    // A node whose mPrev is null is not linked into a list; the head sentinel has nothing before
    // it to link to.
    if (next == nullptr || next == &mHead || next->mPrev == nullptr)
        return PointerListItr();
    PNode* node = new (std::nothrow) PNode(const_cast<void*>(data));
    if (node == nullptr)
        return PointerListItr();
    // The new node's links are set before the neighbours are rewired, while next->mPrev still
    // names the old predecessor.
    node->mPrev = next->mPrev;
    node->mNext = next;
    next->mPrev->mNext = node;
    next->mPrev = node;
    ++mCount;
    return PointerListItr(node);
}

PointerListItr PointerList::Erase(PointerListItr& where) {
    PNode* node = where.mNode;
    if (node == nullptr)
        return Begin();
    if (IsSentinel(node) || node->mPrev == nullptr || node->mNext == nullptr)
        return where;
    PNode* next = node->mNext;
    node->mPrev->mNext = next;
    next->mPrev = node->mPrev;
    delete node;
    --mCount;
    where.mNode = nullptr;
    return PointerListItr(next);
}

PointerListItr PointerList::Erase(PointerListItr first, PointerListItr last) {
    // A null or sentinel node ends the loop, so a last that is never reached stops at End().
    while (first != last && first.mNode != nullptr && !IsSentinel(first.mNode))
        first = Erase(first);
    return last;
}

void PointerList::PopFront() {
    if (mCount != 0)
        Erase(Begin());
}

void PointerList::PopBack() {
    // The tail's predecessor is the last real node whenever mCount is not zero.
    if (mCount != 0)
        Erase(PointerListItr(mTail.mPrev));
}

void PointerList::MakeEmpty() {
    while (mCount != 0)
        PopFront();
}
