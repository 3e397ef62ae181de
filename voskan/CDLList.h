// An intrusive doubly linked list of CNode objects with a current position. The list owns its
// nodes: Delete, Clear and the destructor delete them through their virtual destructors.
//
// Operations given a node that is not in this list (or a node already in a list, for the
// inserting ones) change nothing, so a stray pointer cannot corrupt the links or the count.
#pragma once

#include "platform/cf/MacTypes.h"
#include "voskan/CNode.h"

class CDLList {
public:
    CDLList() = default;
    CDLList(const CDLList&) = delete;
    CDLList& operator=(const CDLList&) = delete;
    virtual ~CDLList();

    // Logs the list's ends, current node and count, then each node's Dump, through trace_log.
    virtual void Dump(CLog* log);

    CNode* GetHead() const { return mHead; }
    CNode* GetTail() const { return mTail; }
    CNode* GetCurNode() const { return mCurNode; }
    // Makes node (a member, or null) the current node.
    void SetCurNode(CNode* node);
    SInt16 GetCount() const { return mNodeCnt; }
    bool IsEmpty() const { return mNodeCnt == 0; }
    CNode* GetNext(const CNode* node) const { return node ? node->mNext : nullptr; }
    CNode* GetPrev(const CNode* node) const { return node ? node->mPrev : nullptr; }

    // Adds at the tail; into an empty list the node becomes head, tail and current.
    void Append(CNode* node);
    // Inserts right after the current node (appends when the list is empty, the current node is
    // the tail or there is none); the new node becomes current.
    void Add(CNode* node);
    // Inserts before the index-th node (1-based); without such a node, appends.
    void InsertAt(CNode* node, SInt16 index);

    // The index-th node (1-based), null when there is none.
    CNode* GetNode(SInt16 index) const;
    // The node's 1-based position, 0 when it is not in this list.
    SInt16 GetNodeIdx(const CNode* node) const;
    bool Contains(const CNode* node) const { return node && node->mList == this; }

    // Unlinks the node without deleting it. A removed current node makes its predecessor
    // current, or its successor when it has none.
    void Remove(CNode* node);
    // Removes the node, deletes it and clears the caller's pointer.
    void Delete(CNode** node);
    // Deletes every node.
    void Clear();

private:
    bool CanInsert(const CNode* node) const { return node && !node->mList; }
    void InsertBefore(CNode* node, CNode* next);

    CNode* mHead = nullptr;
    CNode* mTail = nullptr;
    CNode* mCurNode = nullptr;
    SInt16 mNodeCnt = 0;
};
