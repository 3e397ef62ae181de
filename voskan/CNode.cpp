#include "voskan/CNode.h"

#include "voskan/CDLList.h"
#include "voskan/TraceLog.h"

CNode::~CNode() {
    // A node deleted while still linked leaves its list first, so the list never holds a
    // dangling pointer.
    if (mList)
        mList->Remove(this);
}

void CNode::Dump(CLog*) {
    trace_log(0, "");
    trace_log(0, "this(%p),mPrev(%p),mNext(%p)", static_cast<const void*>(this),
              static_cast<const void*>(mPrev), static_cast<const void*>(mNext));
}
