// The intrusive doubly linked list.
#include "pdeutils/PtrLinkList.h"

// Starts on the list's first element, or on null for an empty list.
LinkElementDualIterator::LinkElementDualIterator(const PtrLinkList& list)
    : mCurrent(list.first()) {}

LinkElementDualIterator& LinkElementDualIterator::operator++() {
    // Null stays null, so stepping past either end never wraps around.
    if (mCurrent != nullptr) {
        mCurrent = mCurrent->next();
    }
    return *this;
}

LinkElementDualIterator LinkElementDualIterator::operator++(int) {
    // Post-increment returns a copy taken at the old position.
    LinkElementDualIterator before = *this;
    ++*this;
    return before;
}

LinkElementDualIterator& LinkElementDualIterator::operator--() {
    if (mCurrent != nullptr) {
        mCurrent = mCurrent->prev();
    }
    return *this;
}

LinkElementDualIterator LinkElementDualIterator::operator--(int) {
    LinkElementDualIterator before = *this;
    --*this;
    return before;
}

PtrLinkList::PtrLinkList(LinkElement_Dual* first) {
    // mValid is false only when add refuses a non-null first; the iterator is built after add so
    // that it starts on that element.
    mValid = first == nullptr || add(first);
    mIterator = LinkElementDualIterator(*this);
}

PtrLinkList::~PtrLinkList() {
    deleteAll();
}

void PtrLinkList::deleteAll() {
    LinkElement_Dual* e = mFirst;
    while (e != nullptr) {
        // The next link is saved before the element's virtual destructor frees it.
        LinkElement_Dual* next = e->mNext;
        delete e;
        e = next;
    }
    mFirst = mLast = nullptr;
    mCount = 0;
    // Resets the iterator, which would otherwise still point at a deleted element.
    mIterator = LinkElementDualIterator(*this);
}

bool PtrLinkList::add(LinkElement_Dual* element) {
    // Non-null links mean the element is linked already; the mFirst test catches the sole element
    // of this list, whose links are both null.
    if (element == nullptr || element->mNext != nullptr || element->mPrev != nullptr ||
        element == mFirst) {
        return false;
    }
    element->mPrev = mLast;
    element->mNext = nullptr;
    if (mLast != nullptr) {
        mLast->mNext = element;
    } else {
        mFirst = element;
    }
    mLast = element;
    ++mCount;
    return true;
}

// Walks from the head in O(i): index(2) follows mNext twice.
LinkElement_Dual* PtrLinkList::index(UInt32 i) const {
    if (i >= mCount) {
        return nullptr;
    }
    LinkElement_Dual* e = mFirst;
    while (i-- > 0 && e != nullptr) {
        e = e->mNext;
    }
    return e;
}
