/*
 * An intrusive doubly linked list. Each node's mList points to the list holding it; Contains and
 * CanInsert test this, so insertions take only unlisted nodes and removals only member nodes. The
 * list keeps a current node that Append, Add and Remove update. Clear and the destructor delete
 * every node.
 */
#include "voskan/CDLList.h"

#include "voskan/TraceLog.h"

CDLList::~CDLList() {
    Clear();
}

void CDLList::Dump(CLog* log) {
    trace_log(0, "mHead(%p),mTail(%p),mCurNode(%p),mNodeCnt(%d)", static_cast<const void*>(mHead),
              static_cast<const void*>(mTail), static_cast<const void*>(mCurNode), mNodeCnt);
    trace_log(0, "Node list:");
    for (CNode* n = mHead; n; n = n->mNext)
        n->Dump(log);
}

void CDLList::SetCurNode(CNode* node) {
    // A node from another list is ignored, so the current node stays unchanged.
    if (!node || Contains(node))
        mCurNode = node;
}

void CDLList::Append(CNode* node) {
    if (!CanInsert(node))
        return;
    node->mList = this;
    node->mNext = nullptr;
    node->mPrev = mTail;
    if (mTail)
        mTail->mNext = node;
    else
        mHead = mCurNode = node;
    mTail = node;
    ++mNodeCnt;
}

// No checks here; callers pass an unlisted node and a non-null member as next.
void CDLList::InsertBefore(CNode* node, CNode* next) {
    node->mList = this;
    node->mNext = next;
    node->mPrev = next->mPrev;
    if (next->mPrev)
        next->mPrev->mNext = node;
    else
        mHead = node;
    next->mPrev = node;
    ++mNodeCnt;
}

void CDLList::Add(CNode* node) {
    if (!CanInsert(node))
        return;
    if (!mCurNode || mCurNode == mTail)
        Append(node);
    else
        InsertBefore(node, mCurNode->mNext);
    mCurNode = node;
}

void CDLList::InsertAt(CNode* node, SInt16 index) {
    if (!CanInsert(node))
        return;
    // An index beyond the end or below 1 finds no node, so the node is appended; in a 3-node list,
    // index 5 appends.
    CNode* at = GetNode(index);
    if (at)
        InsertBefore(node, at);
    else
        Append(node);
}

CNode* CDLList::GetNode(SInt16 index) const {
    if (index < 1)
        return nullptr;
    CNode* n = mHead;
    for (SInt16 i = 1; n && i < index; ++i)
        n = n->mNext;
    return n;
}

SInt16 CDLList::GetNodeIdx(const CNode* node) const {
    if (!Contains(node))
        return 0;
    SInt16 i = 1;
    for (const CNode* n = mHead; n; n = n->mNext, ++i) {
        if (n == node)
            return i;
    }
    return 0;
}

void CDLList::Remove(CNode* node) {
    if (!Contains(node))
        return;
    if (node == mCurNode)
        mCurNode = node->mPrev ? node->mPrev : node->mNext;
    if (node->mPrev)
        node->mPrev->mNext = node->mNext;
    else
        mHead = node->mNext;
    if (node->mNext)
        node->mNext->mPrev = node->mPrev;
    else
        mTail = node->mPrev;
    node->mPrev = node->mNext = nullptr;
    node->mList = nullptr;
    --mNodeCnt;
}

void CDLList::Delete(CNode** node) {
    if (!node || !Contains(*node))
        return;
    Remove(*node);
    delete *node;
    *node = nullptr;
}

void CDLList::Clear() {
    CNode* n = mHead;
    // The list is emptied before any node is deleted, and each node is unlisted first.
    mHead = mTail = mCurNode = nullptr;
    mNodeCnt = 0;
    while (n) {
        CNode* next = n->mNext;
        n->mList = nullptr;
        delete n;
        n = next;
    }
}
