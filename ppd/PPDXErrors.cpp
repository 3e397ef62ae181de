/*
 * Keeps parse errors in the order they were added and walks them with one shared cursor. Null
 * errors are never added, and Next returns null until First has set the cursor.
 */
#include "ppd/PPDXErrors.h"

void PPDXErrors::Add(PPDXErrorObj* error) {
    if (error != nullptr)
        mList.PushBack(error);
}

PPDXErrorObj* PPDXErrors::First() {
    mCurrent = mList.Begin();
    return static_cast<PPDXErrorObj*>(*mCurrent);
}

PPDXErrorObj* PPDXErrors::Next() {
    if (mCurrent.Node() == nullptr || mCurrent == mList.End())
        return nullptr;
    ++mCurrent;
    return static_cast<PPDXErrorObj*>(*mCurrent);
}
