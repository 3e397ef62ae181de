// PointerList: a doubly linked list of untyped pointers between two sentinel nodes. The list
// owns its nodes, never the pointed-to data: owners delete what they stored themselves.
#pragma once

#include <cstdint>
#include <type_traits>

class PointerList;

class PNode {
public:
    explicit PNode(void* data = nullptr) : mData(data) {}
    virtual ~PNode();
    PNode(const PNode&) = delete;
    PNode& operator=(const PNode&) = delete;

    void* mData;
    PNode* mPrev = nullptr;
    PNode* mNext = nullptr;
};

// Iterator over the nodes; dereferencing yields the data pointer, null for no node and for
// the sentinels. DataT is void for the mutable form and const void for the read-only form.
template <typename DataT> class BasicPointerListItr {
public:
    BasicPointerListItr(PNode* node = nullptr) : mNode(node) {}
    // A read-only iterator is made from a mutable one.
    template <typename OtherT>
    requires(std::is_const_v<DataT> && !std::is_same_v<OtherT, DataT>)
        BasicPointerListItr(const BasicPointerListItr<OtherT>& other)
        : mNode(other.Node()) {}

    DataT* operator*() const { return mNode != nullptr ? mNode->mData : nullptr; }
    BasicPointerListItr& operator++() {
        if (mNode != nullptr)
            mNode = mNode->mNext;
        return *this;
    }
    BasicPointerListItr operator++(int) {
        BasicPointerListItr old = *this;
        ++*this;
        return old;
    }
    BasicPointerListItr& operator--() {
        if (mNode != nullptr)
            mNode = mNode->mPrev;
        return *this;
    }
    BasicPointerListItr operator--(int) {
        BasicPointerListItr old = *this;
        --*this;
        return old;
    }
    bool operator==(const BasicPointerListItr& other) const { return mNode == other.mNode; }
    bool operator!=(const BasicPointerListItr& other) const { return mNode != other.mNode; }

    PNode* Node() const { return mNode; }

private:
    friend class PointerList;
    PNode* mNode;
};

using PointerListItr = BasicPointerListItr<void>;
using ConstPointerListItr = BasicPointerListItr<const void>;

class PointerList {
public:
    PointerList();
    PointerList(const PointerList& other);
    PointerList& operator=(const PointerList& other);
    virtual ~PointerList();

    PointerListItr Begin() { return PointerListItr(mHead.mNext); }
    PointerListItr End() { return PointerListItr(&mTail); }
    ConstPointerListItr Begin() const { return ConstPointerListItr(mHead.mNext); }
    ConstPointerListItr End() const { return ConstPointerListItr(const_cast<PNode*>(&mTail)); }

    uint32_t Size() const { return mCount; }
    bool Empty() const { return mCount == 0; }

    void* Front() const { return mCount != 0 ? mHead.mNext->mData : nullptr; }
    void* Back() const { return mCount != 0 ? mTail.mPrev->mData : nullptr; }

    // Links a new node before the iterator's node and returns an iterator on it; an iterator
    // without node, on the head sentinel, or a node that cannot be made gives an iterator
    // without node and nothing is counted.
    PointerListItr InsertBefore(PointerListItr where, const void* data);
    PointerListItr PushBack(const void* data) { return InsertBefore(End(), data); }
    PointerListItr PushFront(const void* data) { return InsertBefore(Begin(), data); }

    // Unlinks and deletes the iterator's node, clears the iterator and returns an iterator on
    // the following node. An iterator without node gives Begin(); a sentinel is never erased
    // (the iterator is returned unchanged).
    PointerListItr Erase(PointerListItr& where);
    PointerListItr Erase(PointerListItr&& where) { return Erase(where); }
    // Erases from first up to, not including, last; returns last.
    PointerListItr Erase(PointerListItr first, PointerListItr last);

    void PopFront();
    void PopBack();
    void MakeEmpty();

private:
    bool IsSentinel(const PNode* node) const { return node == &mHead || node == &mTail; }
    void CopyFrom(const PointerList& other);

    PNode mHead;
    PNode mTail;
    uint32_t mCount = 0;
};
