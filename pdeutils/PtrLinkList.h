// An intrusive doubly linked list. Elements derive from LinkElement_Dual; the list owns them and
// deletes each through its virtual destructor when it is destroyed.
#pragma once

#include "platform/cf/MacTypes.h"

class PtrLinkList;

class LinkElement_Dual {
public:
    LinkElement_Dual() = default;
    virtual ~LinkElement_Dual() = default;
    LinkElement_Dual(const LinkElement_Dual&) = delete;
    LinkElement_Dual& operator=(const LinkElement_Dual&) = delete;

    LinkElement_Dual* next() const { return mNext; }
    LinkElement_Dual* prev() const { return mPrev; }

private:
    friend class PtrLinkList;
    LinkElement_Dual* mNext = nullptr;
    LinkElement_Dual* mPrev = nullptr;
};

class LinkElementDualIterator {
public:
    LinkElementDualIterator() = default;
    explicit LinkElementDualIterator(const PtrLinkList& list);

    LinkElement_Dual* current() const { return mCurrent; }
    LinkElement_Dual* operator*() const { return mCurrent; }
    // Moving past either end leaves the iterator on null.
    LinkElementDualIterator& operator++();
    LinkElementDualIterator operator++(int);
    LinkElementDualIterator& operator--();
    LinkElementDualIterator operator--(int);
    bool operator==(const LinkElementDualIterator& other) const {
        return mCurrent == other.mCurrent;
    }
    bool operator!=(const LinkElementDualIterator& other) const { return !(*this == other); }

private:
    LinkElement_Dual* mCurrent = nullptr;
};

class PtrLinkList {
public:
    // An empty list, or one holding `first` when it is given.
    explicit PtrLinkList(LinkElement_Dual* first = nullptr);
    virtual ~PtrLinkList();
    PtrLinkList(const PtrLinkList&) = delete;
    PtrLinkList& operator=(const PtrLinkList&) = delete;

    virtual void dumpEntireList() {}

    // Appends at the tail and takes ownership; false for null or an element already linked.
    bool add(LinkElement_Dual* element);
    // Deletes every element; the list is empty afterwards.
    void deleteAll();
    LinkElement_Dual* first() const { return mFirst; }
    LinkElement_Dual* last() const { return mLast; }
    UInt32 count() const { return mCount; }
    // The element at position i counted from 0; null for i >= count().
    LinkElement_Dual* index(UInt32 i) const;
    bool isValid() const { return mValid; }
    LinkElementDualIterator& iterator() { return mIterator; }

private:
    LinkElementDualIterator mIterator;
    LinkElement_Dual* mFirst = nullptr;
    LinkElement_Dual* mLast = nullptr;
    UInt32 mCount = 0;
    bool mValid = false;
};
